// Tests of the shared accumulator row operations, at lengths around the vector width and with
// values that need the unsigned comparison and the wrapping sums.
#include "detect/accumulator_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vorn {
namespace {

TEST(AccumulatorRows, SlideRowAddsTheEnteringAndTakesTheLeavingRow) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> any;
  for (const std::size_t length : {0u, 1u, 3u, 4u, 5u, 8u, 13u}) {
    std::vector<std::uint32_t> sums(length), in(length), out(length);
    for (std::size_t c = 0; c < length; ++c) {
      sums[c] = any(random), in[c] = any(random), out[c] = any(random);
    }
    std::vector<std::uint32_t> expected = sums;
    for (std::size_t c = 0; c < length; ++c) expected[c] = expected[c] + in[c] - out[c];
    slideRow(sums.data(), in.data(), out.data(), length);
    EXPECT_EQ(sums, expected) << length;
  }
}

TEST(AccumulatorRows, LargestValueComparesUnsigned) {
  EXPECT_EQ(largestValue(nullptr, 0), 0u);
  for (const std::size_t length : {1u, 3u, 4u, 7u, 9u}) {
    for (std::size_t at = 0; at < length; ++at) {
      std::vector<std::uint32_t> values(length, 5);
      values[at] = 0x80000001u;  // negative as a signed number
      EXPECT_EQ(largestValue(values.data(), length), 0x80000001u) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace vorn
