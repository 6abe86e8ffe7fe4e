// Row operations the accumulator stages share: sliding column sums down one row, and the
// largest of a run of counts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// sums[c] += entering[c] - leaving[c] for c < length: column sums of a band of rows move one
// row down. Unsigned arithmetic wraps consistently, so the sums stay exact.
void slideRow(std::uint32_t* sums, const std::uint32_t* entering, const std::uint32_t* leaving,
              std::size_t length);

// The largest of `count` unsigned values (0 for none).
std::uint32_t largestValue(const std::uint32_t* values, std::size_t count);

}  // namespace vorn
