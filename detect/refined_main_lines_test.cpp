// Tests of the suppressed main lines: local maxima only, the first cell of a plateau, the half
// theta circle, the level and the argument checks.
#include "detect/refined_main_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/status.h"
#include "detect/main_lines.h"

namespace vorn {
namespace {

struct Found {
  bool ok;
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
};

// T theta rows of D cells; cells set by (row, column, value); raw counts are value + 100.
Found extract(std::uint32_t theta, std::uint32_t rho,
              const std::vector<std::array<std::uint32_t, 3>>& cells, float threshold = 0.2f) {
  std::vector<std::uint32_t> filtered(std::size_t(theta) * rho, 0), raw(filtered.size(), 0);
  std::uint32_t maximum = 0;
  for (const auto& [row, column, value] : cells) {
    filtered[row * rho + column] = value;
    raw[row * rho + column] = value + 100;
    maximum = std::max(maximum, value);
  }
  Found found;
  found.ok = extractSuppressedMainLines(found.lines, found.contributions, filtered.data(),
                                        raw.data(), theta, rho, maximum, threshold);
  return found;
}

TEST(SuppressedMainLines, LocalMaximaOfTheHalfCircle) {
  // T = 16: rows 4 .. 11 hold theta in [pi/2, 3 pi/2).
  const Found found = extract(16, 10,
                              {{5, 3, 50},     // a maximum
                               {5, 4, 40},     // its neighbour
                               {6, 2, 45},     // diagonal neighbour of the maximum
                               {8, 7, 30},     // a second maximum
                               {2, 5, 90},     // outside the half circle
                               {12, 5, 90},    // outside too
                               {4, 0, 20},     // first row of the half, on the border
                               {11, 9, 17}});  // below the level floor(0.2 x 90) = 18
  ASSERT_TRUE(found.ok);
  ASSERT_EQ(found.lines.size(), 3u);
  const std::uint32_t expected[][2] = {{4, 0}, {5, 3}, {8, 7}};
  for (std::size_t i = 0; i < 3; ++i) {
    const MainLine cell = houghCellLine(expected[i][0], expected[i][1], 16, 10);
    EXPECT_EQ(found.lines[i].px, cell.px) << i;
    EXPECT_EQ(found.lines[i].dy, cell.dy) << i;
  }
  EXPECT_EQ(found.contributions[1], 150u);
}

TEST(SuppressedMainLines, APlateauKeepsItsFirstCellInScanOrder) {
  // Equal neighbours: the earlier one must be strictly smaller, the later ones not larger.
  const Found row = extract(8, 6, {{3, 2, 9}, {3, 3, 9}});
  ASSERT_EQ(row.lines.size(), 1u);
  EXPECT_EQ(row.lines[0].px, houghCellLine(3, 2, 8, 6).px);
  const Found column = extract(8, 6, {{2, 2, 9}, {3, 1, 9}});
  ASSERT_EQ(column.lines.size(), 1u);
  EXPECT_EQ(column.lines[0].px, houghCellLine(2, 2, 8, 6).px);
  EXPECT_EQ(column.lines[0].py, houghCellLine(2, 2, 8, 6).py);
}

TEST(SuppressedMainLines, LevelAndArguments) {
  // t = 0.5 of maximum 7: level 3, a cell exactly at the level is a line.
  const Found level = extract(4, 9, {{1, 1, 3}, {2, 5, 7}, {2, 8, 2}}, 0.5f);
  EXPECT_EQ(level.lines.size(), 2u);
  std::vector<MainLine> lines(1);
  std::vector<std::uint32_t> contributions(1);
  const std::uint32_t cells[4] = {1, 1, 1, 1};
  EXPECT_FALSE(extractSuppressedMainLines(lines, contributions, cells, cells, 2, 2, 1, 1.0f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(extractSuppressedMainLines(lines, contributions, nullptr, cells, 2, 2, 1, 0.5f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(extractSuppressedMainLines(lines, contributions, cells, cells, 2, 2, 0, 0.5f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lines.size(), 1u);  // untouched
}

}  // namespace
}  // namespace vorn
