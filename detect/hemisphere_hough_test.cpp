// Tests of the hemisphere accumulator: runs, circles against a cell-by-cell reference, lines
// through the principal point, parallel families, weights and argument checks.
#include "detect/hemisphere_hough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "core/status.h"
#include "detect/main_lines.h"
#include "testing/vanishing_test_scenes.h"

namespace vorn {
namespace {

using testing::lineThrough;

std::vector<MainLine> randomLines(std::mt19937& random, std::size_t count, double width,
                                  double height) {
  std::uniform_real_distribution<double> x(-0.2 * width, 1.2 * width);
  std::uniform_real_distribution<double> y(-0.2 * height, 1.2 * height);
  std::vector<MainLine> lines;
  while (lines.size() < count) {
    const double x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
    if (std::hypot(x1 - x0, y1 - y0) > 1.0) lines.push_back(lineThrough(x0, y0, x1, y1));
  }
  return lines;
}

// The accumulator as the algorithm states it, circle by circle with addRun: every step
// addRun(h + e_(r-1), h + e_r) on row r - 1, the columns e_r of circleColumnsScalar (which
// ExactElevation holds to an exact evaluation).
std::vector<std::uint32_t> referenceAccumulator(const std::vector<MainLine>& lines,
                                                const std::vector<std::uint32_t>& weights,
                                                std::int32_t e, std::int32_t a,
                                                std::int32_t w, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t& maximum) {
  const HemisphereGrid grid = makeHemisphereGrid(e, a, w, width, height);
  const std::int32_t rowLength = grid.rowLength, rows = grid.rowCount;
  std::vector<std::uint32_t> cells(std::size_t(rowLength) * std::size_t(rows) + rowLength, 0);
  maximum = 0;
  std::vector<std::int32_t> column(grid.cosAzimuth.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    circleColumnsScalar(grid, lines[i], column.data());
    for (std::int32_t r = 1; r < rows; ++r) {
      addRun(column[std::size_t(r - 1)], column[std::size_t(r)],
             cells.data() + std::size_t(r - 1) * rowLength, rowLength, maximum, weights[i]);
    }
  }
  cells.resize(std::size_t(rowLength) * std::size_t(rows));
  return cells;
}

// e_r of one line in every row of the grid, evaluated exactly from the line's floats and the
// tables' floats: with f of few bits, B, C and the products B sin, C cos are exact in long
// double, so H has its true sign (0 exactly when it is 0), and the quotient is off by far less
// than the distance of any of these lines' quotients to an integer.
std::vector<std::int32_t> exactColumns(const HemisphereGrid& grid, const MainLine& line) {
  using Real = long double;
  const Real cx = grid.camera.cx, cy = grid.camera.cy, f = grid.camera.f;
  const Real cells = grid.elevationCells;
  Real v = (Real(line.px) - cx) * Real(line.dy) - (Real(line.py) - cy) * Real(line.dx);
  Real b = -f * Real(line.dx), c = f * Real(line.dy);
  if (v < 0) v = -v, b = -b, c = -c;
  std::vector<std::int32_t> columns;
  for (std::size_t r = 0; r < grid.cosAzimuth.size(); ++r) {
    const Real h = b * Real(grid.sinAzimuth[r]) + c * Real(grid.cosAzimuth[r]);
    Real q = 0;
    if (h != 0) q = v == 0 ? (h > 0 ? cells : -cells) : cells * h / std::sqrt(h * h + v * v);
    columns.push_back(std::int32_t(std::floor(q)) + grid.half);
  }
  return columns;
}

// Lines where the rounding of e_r decides: every line direction of a 640-row polar accumulator
// that falls on an azimuth row of 800 (H = 0 up to the floats' rounding), at several distances
// including through the principal point; lines exactly through the principal point (v = 0) in
// many directions; the axis directions, where H is exactly 0 in the rows of their azimuth.
std::vector<MainLine> boundaryLines(const HemisphereGrid& grid) {
  std::vector<MainLine> lines;
  for (std::uint32_t i = 0; i < 640; i += 4) {
    for (const std::uint32_t j : {0u, 200u, 399u, 400u, 401u, 555u, 799u}) {
      lines.push_back(houghCellLine(i, j, 640, 800));
    }
  }
  const float cx = grid.camera.cx, cy = grid.camera.cy;
  for (std::uint32_t i = 0; i < 640; i += 3) {
    const MainLine cell = houghCellLine(i, 0, 640, 800);
    lines.push_back({cx, cy, cell.dx, cell.dy});
  }
  for (const MainLine& axis : {MainLine{0, cy, 1, 0}, MainLine{cx, 0, 0, 1},
                               MainLine{0, 100, -1, 0}, MainLine{17, 0, 0, -1}}) {
    lines.push_back(axis);
  }
  return lines;
}

TEST(AzimuthTables, CosinesAndSinesOfTheExactAzimuthRoundedOnce) {
  // phi_r = 2 pi (r - h) / A (2 pi as 6.28318530718) as a double, its cosine and sine in long
  // double, rounded to float once. Rounding phi to float first changed most entries; at
  // 3 pi / 2 the cosine is about 1e-13, not 1.19e-8.
  for (const std::int32_t a : {800, 801, 360, 4000}) {
    const HemisphereGrid grid = makeHemisphereGrid(600, a, 5, 640, 480);
    for (std::int32_t r = 0; r < grid.rowCount; ++r) {
      const long double phi = 6.28318530718 * (r - grid.half) / a;
      ASSERT_EQ(grid.cosAzimuth[std::size_t(r)], float(std::cos(phi))) << a << " " << r;
      ASSERT_EQ(grid.sinAzimuth[std::size_t(r)], float(std::sin(phi))) << a << " " << r;
    }
  }
  const HemisphereGrid grid = makeHemisphereGrid(600, 800, 5, 640, 480);
  EXPECT_LT(std::fabs(grid.cosAzimuth[600 + 2]), 1e-12f);
}

TEST(ExactElevation, NearBoundaryLinesGetTheExactColumns) {
  for (const auto& [width, height] : {std::pair{640u, 480u}, std::pair{320u, 240u}}) {
    const HemisphereGrid grid = makeHemisphereGrid(600, 800, 5, width, height);
    std::vector<std::int32_t> vector(grid.cosAzimuth.size()), scalar(vector.size());
    for (const MainLine& line : boundaryLines(grid)) {
      const std::vector<std::int32_t> exact = exactColumns(grid, line);
      circleColumns(grid, line, vector.data());
      circleColumnsScalar(grid, line, scalar.data());
      ASSERT_EQ(scalar, exact) << line.px << " " << line.py << " " << line.dx << " " << line.dy;
      ASSERT_EQ(vector, exact) << line.px << " " << line.py << " " << line.dx << " " << line.dy;
    }
  }
}

TEST(ExactElevation, LinesThroughThePrincipalPointReachPlusOrMinusE) {
  // v = 0: the quotient is exactly +E or -E wherever H is not 0, and 0 where it is.
  const HemisphereGrid grid = makeHemisphereGrid(600, 800, 5, 640, 480);
  std::vector<std::int32_t> columns(grid.cosAzimuth.size());
  for (std::uint32_t i = 0; i < 640; ++i) {
    const MainLine cell = houghCellLine(i, 0, 640, 800);
    circleColumns(grid, {grid.camera.cx, grid.camera.cy, cell.dx, cell.dy}, columns.data());
    for (std::size_t r = 0; r < std::size_t(grid.rowCount); ++r) {
      const std::int32_t e = columns[r] - grid.half;
      ASSERT_TRUE(e == 600 || e == -600 || e == 0) << i << " " << r << " " << e;
    }
  }
}

TEST(ExactElevation, VectorAndScalarColumnsAgree) {
  std::mt19937 random(23);
  for (const auto& [e, a, w] : {std::tuple{600, 800, 5}, std::tuple{37, 53, 3},
                                std::tuple{4000, 3999, 9}}) {
    const HemisphereGrid grid = makeHemisphereGrid(e, a, w, 640, 480);
    std::vector<MainLine> lines = randomLines(random, 2000, 640, 480);
    const std::vector<MainLine> boundary = boundaryLines(grid);
    lines.insert(lines.end(), boundary.begin(), boundary.end());
    std::vector<std::int32_t> vector(grid.cosAzimuth.size()), scalar(vector.size());
    for (const MainLine& line : lines) {
      circleColumns(grid, line, vector.data());
      circleColumnsScalar(grid, line, scalar.data());
      ASSERT_EQ(vector, scalar) << line.px << " " << line.py << " " << line.dx << " " << line.dy;
    }
  }
}

TEST(AddRun, SplitsEachStepAtItsMidpointBetweenTwoRows) {
  struct Case {
    std::int32_t a, n;
    std::vector<int> current, next;  // cells written in the row and in the next one
  };
  const std::int32_t length = 10;
  const Case cases[] = {
      {2, 7, {2, 3, 4}, {5, 6}},          // m = 4: 2..4 here, 5..6 in the next row
      {7, 2, {7, 6, 5}, {4, 3}},          // m = ceil(4.5) = 5
      {4, 4, {4}, {}},                    // a flat step writes one cell
      {3, 4, {3}, {}},                    // m = 3, nothing left for the next row
      {-3, 5, {0, 1}, {2, 3, 4}},         // a clamps to 0; m = 1, then clamp(5) - clamp(2)
      {6, 14, {6, 7, 8, 9}, {}},          // m = 10 clamps to 9; clamp(14) - clamp(11) = 0
      {12, 5, {9}, {8, 7, 6}},            // a clamps to 9 = m, then clamp(8) - clamp(5)
      {-4, -1, {}, {}},                   // both below the row: nothing
      {10, 13, {}, {}},                   // both beyond it: nothing
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> cells(3 * length, 0);
    std::uint32_t maximum = 0;
    addRun(c.a, c.n, cells.data() + length, length, maximum, 2);
    std::vector<std::uint32_t> expected(3 * length, 0);
    for (int k : c.current) expected[std::size_t(length + k)] += 2;
    for (int k : c.next) expected[std::size_t(2 * length + k)] += 2;
    EXPECT_EQ(cells, expected) << "a = " << c.a << ", n = " << c.n;
    EXPECT_EQ(maximum, c.current.empty() ? 0u : 2u);
  }
}

TEST(AddRun, RaisesTheMaximumOnlyPastIt) {
  std::vector<std::uint32_t> cells(20, 0);
  cells[3] = 9;
  std::uint32_t maximum = 50;
  addRun(1, 5, cells.data(), 10, maximum, 1);
  EXPECT_EQ(maximum, 50u);
  maximum = 0;
  addRun(1, 5, cells.data(), 10, maximum, 1);
  EXPECT_EQ(maximum, 11u);  // cell 3: 9 + 1 + 1
}

TEST(RemoveRun, UndoesAddRunForAnyStep) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> column(-15, 25);
  const std::int32_t length = 12;
  std::vector<std::uint32_t> cells(2 * length, 0);
  std::uint32_t maximum = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> steps;
  for (int i = 0; i < 500; ++i) steps.emplace_back(column(random), column(random));
  for (const auto& [a, n] : steps) addRun(a, n, cells.data(), length, maximum, 3);
  EXPECT_GT(maximum, 0u);
  for (const auto& [a, n] : steps) removeRun(a, n, cells.data(), length, 3);
  EXPECT_EQ(cells, std::vector<std::uint32_t>(2 * length, 0));
}

TEST(RemoveRun, NeverTakesACellBelowZero) {
  std::vector<std::uint32_t> cells(20, 0);
  cells[2] = 1;
  removeRun(1, 6, cells.data(), 10, 5);
  EXPECT_EQ(cells, std::vector<std::uint32_t>(20, 0));
}

TEST(HemisphereHough, MatchesTheCircleByCircleReference) {
  struct Case {
    std::int32_t e, a, w;
    std::uint32_t width, height, lines;
    bool weighted;
  };
  // More lines than one chunk, odd sizes, every window size, weights on and off.
  const Case cases[] = {{600, 800, 5, 640, 480, 300, false}, {600, 800, 5, 320, 240, 40, true},
                        {37, 53, 3, 101, 77, 60, true},      {120, 61, 9, 200, 300, 270, false},
                        {4, 4, 3, 9, 5, 30, true}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    const std::vector<MainLine> lines = randomLines(random, c.lines, c.width, c.height);
    std::vector<std::uint32_t> weights(lines.size(), 1);
    if (c.weighted) {
      std::uniform_int_distribution<std::uint32_t> weight(0, 40);
      for (auto& value : weights) value = weight(random);
    }
    std::uint32_t expectedMaximum = 0;
    const std::vector<std::uint32_t> expected = referenceAccumulator(
        lines, weights, c.e, c.a, c.w, c.width, c.height, expectedMaximum);
    std::unique_ptr<std::uint32_t[]> accumulator;
    std::uint32_t maximum = 0;
    ASSERT_TRUE(hemisphereHough(accumulator, maximum, lines.data(),
                                c.weighted ? weights.data() : nullptr,
                                std::uint32_t(lines.size()), c.e, c.a, c.w, c.width, c.height));
    const std::vector<std::uint32_t> cells(accumulator.get(),
                                           accumulator.get() + expected.size());
    EXPECT_EQ(cells, expected) << "E = " << c.e << ", A = " << c.a << ", w = " << c.w;
    EXPECT_EQ(maximum, expectedMaximum);
  }
}

TEST(HemisphereHough, RemovingEveryLineLeavesZeroEverywhere) {
  std::mt19937 random(5);
  const std::vector<MainLine> lines = randomLines(random, 400, 640, 480);
  std::vector<std::uint32_t> weights(lines.size());
  std::uniform_int_distribution<std::uint32_t> weight(1, 9);
  for (auto& value : weights) value = weight(random);
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  ASSERT_TRUE(hemisphereHough(accumulator, maximum, lines.data(), weights.data(),
                              std::uint32_t(lines.size()), 600, 800, 5, 640, 480));
  ASSERT_GT(maximum, 0u);
  const HemisphereGrid grid = makeHemisphereGrid(600, 800, 5, 640, 480);
  // In two halves and in another order than they were drawn.
  const std::size_t half = lines.size() / 2;
  removeLineCircles(accumulator.get(), grid, lines.data() + half, weights.data() + half,
                    lines.size() - half);
  removeLineCircles(accumulator.get(), grid, lines.data(), weights.data(), half);
  const std::size_t cells = std::size_t(grid.rowCount) * std::size_t(grid.rowLength);
  std::size_t nonZero = 0;
  for (std::size_t k = 0; k < cells; ++k) nonZero += accumulator[k] != 0;
  EXPECT_EQ(nonZero, 0u);
}

TEST(HemisphereHough, LineThroughThePrincipalPointClimbsToTheTop) {
  // Horizontal line through (cx, cy) of a 640 x 480 image: v = 0, H = -f sin phi. The rows of
  // phi = 0 and pi have H = 0 (no value), the rows with H > 0 reach column h + E.
  const std::int32_t e = 600, a = 800, w = 5, h = 2, length = e + w - 1;
  const MainLine line{0.0f, 239.75f, 1.0f, 0.0f};
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  ASSERT_TRUE(hemisphereHough(accumulator, maximum, &line, nullptr, 1, e, a, w, 640, 480));
  for (std::int32_t k = a / 2 + 1; k < a; ++k) {
    EXPECT_EQ(accumulator[std::size_t(k + h) * length + h + e], 1u) << "k = " << k;
  }
  for (std::int32_t k = 1; k + 1 < a / 2; ++k) {  // row a / 2 - 1 holds the climb at phi = pi
    for (std::int32_t c = 0; c < length; ++c) {
      ASSERT_EQ(accumulator[std::size_t(k + h) * length + c], 0u) << k << ", " << c;
    }
  }
  EXPECT_GE(maximum, 1u);
  EXPECT_LE(maximum, 2u);
}

TEST(HemisphereHough, ParallelLinesMeetAtTheHorizonOfTheirAzimuth) {
  // Direction psi = 2 pi k / A for k = 100 of 800 (45 degrees): every line of the family
  // passes through column h in the rows of psi and psi + pi, and the family's peak is there.
  const std::int32_t e = 600, a = 800, w = 5, h = 2, length = e + w - 1, k = 100;
  const float psi = 6.28318530718f * float(k) / float(a);
  std::vector<MainLine> lines;
  for (int i = 0; i < 12; ++i) {
    const double x = 40.0 + 45.0 * i;
    lines.push_back(lineThrough(x, 0.0, x + std::cos(psi), std::sin(psi)));
  }
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  ASSERT_TRUE(hemisphereHough(accumulator, maximum, lines.data(), nullptr,
                              std::uint32_t(lines.size()), e, a, w, 640, 480));
  EXPECT_GE(accumulator[std::size_t(k + h) * length + h], 12u);
  EXPECT_GE(accumulator[std::size_t(k + a / 2 + h) * length + h], 12u);
  std::size_t best = 0;
  for (std::size_t cell = 0; cell < std::size_t(length) * (a + w - 1); ++cell) {
    if (accumulator[cell] > accumulator[best]) best = cell;
  }
  EXPECT_EQ(accumulator[best], maximum);
  EXPECT_TRUE(best / length == std::size_t(k + h) || best / length == std::size_t(k + a / 2 + h));
  EXPECT_LE(best % length, std::size_t(2 * h));
}

TEST(HemisphereHough, WeightsScaleTheVotes) {
  std::mt19937 random(3);
  const std::vector<MainLine> lines = randomLines(random, 50, 320, 240);
  const std::vector<std::uint32_t> threes(lines.size(), 3);
  std::unique_ptr<std::uint32_t[]> plain, weighted;
  std::uint32_t plainMaximum = 0, weightedMaximum = 0;
  ASSERT_TRUE(hemisphereHough(plain, plainMaximum, lines.data(), nullptr, 50, 200, 300, 3, 320,
                              240));
  ASSERT_TRUE(hemisphereHough(weighted, weightedMaximum, lines.data(), threes.data(), 50, 200,
                              300, 3, 320, 240));
  EXPECT_EQ(weightedMaximum, 3 * plainMaximum);
  for (std::size_t k = 0; k < std::size_t(302) * 202; ++k) {
    ASSERT_EQ(weighted[k], 3 * plain[k]) << k;
  }
}

TEST(HemisphereHough, RejectsInvalidArguments) {
  const MainLine line{0.0f, 100.0f, 1.0f, 0.0f};
  struct Case {
    const MainLine* lines;
    std::uint32_t count;
    std::int32_t e, a, w;
    std::uint32_t width, height;
  };
  const Case cases[] = {{nullptr, 1, 600, 800, 5, 640, 480}, {&line, 0, 600, 800, 5, 640, 480},
                        {&line, 1, 0, 800, 5, 640, 480},     {&line, 1, 600, 0, 5, 640, 480},
                        {&line, 1, -6, 800, 5, 640, 480},    {&line, 1, 600, 800, 4, 640, 480},
                        {&line, 1, 600, 800, 1, 640, 480},   {&line, 1, 600, 800, 5, 0, 480},
                        {&line, 1, 600, 800, 5, 640, 0},     {&line, 1, 1 << 30, 800, 5, 640, 480}};
  for (const Case& c : cases) {
    std::unique_ptr<std::uint32_t[]> accumulator(new std::uint32_t[4]);
    std::uint32_t maximum = 77;
    takeStatus();
    EXPECT_FALSE(hemisphereHough(accumulator, maximum, c.lines, nullptr, c.count, c.e, c.a, c.w,
                                 c.width, c.height));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_NE(accumulator, nullptr);  // nothing was touched
    EXPECT_EQ(maximum, 77u);
  }
}

}  // namespace
}  // namespace vorn
