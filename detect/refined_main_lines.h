// The main lines of the refined detection: local maxima of the high-pass filtered polar
// accumulator above a relative level, each image line taken once (theta in [pi/2, 3 pi/2)).
#pragma once

#include <cstdint>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// A cell (i, j) of the filtered accumulator (T x D, row-major) is a line when its value F is at
// least L = floor(threshold * filteredMaximum) (the product in single precision) and above 0,
// when it is strictly greater than the neighbours of its 3 x 3 window met earlier in row-major
// order and at least as large as the later ones (outside the accumulator counts as -1), and
// when its theta 2 pi i / T lies in [pi/2, 3 pi/2) (T <= 4 i < 3 T): the full circle holds
// every line twice, this half once. Lines come in scan order with houghCellLine's geometry and
// the raw accumulator's count as contribution; `lines` and `contributions` are replaced.
// Status 5 (outputs untouched) as extractMainLines: a null accumulator, T or D of 0, a maximum
// of 0, or a threshold not strictly between 0 and 1.
[[nodiscard]] bool extractSuppressedMainLines(std::vector<MainLine>& lines,
                                              std::vector<std::uint32_t>& contributions,
                                const std::uint32_t* filtered, const std::uint32_t* accumulator,
                                              std::uint32_t thetaCells, std::uint32_t rhoCells,
                                              std::uint32_t filteredMaximum, float threshold);

}  // namespace vorn
