// The largest w x w window sum of an accumulator and the cell it is centred on, as the
// vanishing point search looks for it, without keeping the window sums.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

// The window boxFilterMaximum finds on an accumulator of rowCount rows of rowLength cells (the
// same sums, the same tie-break: the first window on the serpentine path, row h left to right,
// row h + 1 right to left, ...; all windows empty: the first one), summed by bands of rows side
// by side, each keeping one row of column sums. w odd, at least 3, at most rowLength and rowCount (the caller
// checks). `work` is reused between calls.
void largestWindowSum(const std::uint32_t* accumulator, std::int32_t rowLength,
                      std::int32_t rowCount, std::int32_t windowSize, std::uint32_t& maximum,
                      std::int32_t& column, std::int32_t& row, std::vector<std::uint32_t>& work);

}  // namespace vorn
