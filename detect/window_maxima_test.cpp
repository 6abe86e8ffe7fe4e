#include "detect/window_maxima.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "detect/vanishing_point_search.h"

namespace vorn {
namespace {

// The same window as the search's box filter, on accumulators full of ties (few distinct
// values), on all-zero ones and with a single peak, for several layouts and window sizes.
TEST(WindowMaxima, FindsTheWindowOfTheBoxFilter) {
  struct Layout {
    std::int32_t rowLength, rowCount, window;
  };
  const Layout layouts[] = {{5, 5, 5}, {9, 7, 3}, {31, 17, 5}, {64, 40, 7}, {23, 50, 9}};
  std::mt19937 random(7);
  std::vector<std::uint32_t> work;
  for (const Layout& layout : layouts) {
    const std::size_t cells = std::size_t(layout.rowLength) * std::size_t(layout.rowCount);
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<std::uint32_t> accumulator(cells, 0);
      const int kind = trial % 4;  // 0 empty, 1 one peak, 2 ties, 3 spread values
      if (kind == 1) accumulator[random() % cells] = 9;
      if (kind >= 2) {
        for (auto& cell : accumulator) cell = kind == 2 ? random() % 2 : random() % 1000;
      }
      std::vector<std::uint32_t> filtered(cells);
      std::uint32_t expectedMaximum = 0, maximum = 1;
      std::int32_t expectedColumn = -1, expectedRow = -1, column = -2, row = -2;
      ASSERT_TRUE(boxFilterMaximum(filtered.data(), accumulator.data(), layout.rowLength,
                                   layout.rowCount, layout.window, expectedMaximum,
                                   expectedColumn, expectedRow));
      largestWindowSum(accumulator.data(), layout.rowLength, layout.rowCount, layout.window,
                       maximum, column, row, work);
      EXPECT_EQ(maximum, expectedMaximum) << layout.rowLength << " " << trial;
      EXPECT_EQ(column, expectedColumn) << layout.rowLength << " " << trial;
      EXPECT_EQ(row, expectedRow) << layout.rowLength << " " << trial;
    }
  }
}

}  // namespace
}  // namespace vorn
