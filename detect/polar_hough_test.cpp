// Tests of the polar Hough transform and its high-pass filter: single points, a line at a known
// angle and distance, the 64-bit votes of very wide images, and the filter's borders.
#include "detect/polar_hough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "core/status.h"

namespace vorn {
namespace {

struct Hough {
  bool ok = false;
  std::unique_ptr<std::uint32_t[]> cells;
  std::uint32_t rhoCells = 0, maximum = 0;
  std::uint32_t at(std::uint32_t i, std::uint32_t j) const {
    return cells[std::size_t(i) * rhoCells + j];
  }
};

Hough hough(const std::vector<EdgePoint>& points, std::uint32_t width, std::uint32_t height,
            std::uint32_t thetaCells) {
  Hough h;
  h.ok = polarHough(h.cells, h.rhoCells, h.maximum, points.data(), points.size(), width, height,
                    thetaCells);
  return h;
}

// The cell of a vote, literally: r = (x C + y S) >> 16 and j = (D + r) >> 1 in 64 bits.
std::int64_t literalCell(const EdgePoint& p, std::int64_t c, std::int64_t s, std::int64_t d) {
  const std::int64_t r = (std::int64_t(p.x) * c + std::int64_t(p.y) * s) >> 16;
  return (d + r) >> 1;
}

TEST(HoughTables, EveryEntryIsTheFloorOfTheExactAngle) {
  // Each entry against a long double evaluation of floor(65535 cos(2 pi i / T)), 2 pi being
  // 6.28318530718. Rounding theta to float first moved entries by one: at T = 320, C_183 and
  // C_265 came out -58965 and 30893.
  for (const std::uint32_t t : {4u, 320u, 640u, 1000u, 4000u}) {
    std::vector<std::int32_t> c(t), s(t);
    houghTables(c.data(), s.data(), t);
    for (std::uint32_t i = 0; i < t; ++i) {
      const long double theta = 6.28318530718L * i / t;
      ASSERT_EQ(c[i], std::int32_t(std::floor(65535.0L * std::cos(theta)))) << t << " " << i;
      ASSERT_EQ(s[i], std::int32_t(std::floor(65535.0L * std::sin(theta)))) << t << " " << i;
    }
  }
  std::vector<std::int32_t> c(320), s(320);
  houghTables(c.data(), s.data(), 320);
  EXPECT_EQ(c[183], -58966);
  EXPECT_EQ(c[265], 30892);
  // The quarter turns: 6.28318530718 / 4 lies just past pi / 2 and 6.28318530718 / 2 just past
  // pi, so cos and sin there are a hair below 0 (floor -1), sin(pi/2+) rounds to 1.
  houghTables(c.data(), s.data(), 4);
  EXPECT_EQ(c[0], 65535);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(c[1], -1);
  EXPECT_EQ(s[1], 65535);
  EXPECT_EQ(c[2], -65535);
  EXPECT_EQ(s[2], -1);
  EXPECT_EQ(s[3], -65535);
  EXPECT_DOUBLE_EQ(houghTheta(1, 4), 6.28318530718 / 4);
}

TEST(PolarHough, OnePointVotesOncePerRow) {
  // Point (3, 4) of a 10 x 10 image: D = ceil(14.14) = 15. Row 0: r = floor(3 * 65535 / 65536)
  // = 2, j = 17 >> 1 = 8. Row 1: r = (-3 + 4 * 65535) >> 16 = 3, j = 9. Row 2:
  // r = (3 * -65535 - 4) >> 16 = -4, j = 11 >> 1 = 5.
  const Hough h = hough({{3, 4}}, 10, 10, 4);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.rhoCells, 15u);
  EXPECT_EQ(h.maximum, 1u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint32_t votes = 0;
    for (std::uint32_t j = 0; j < 15; ++j) votes += h.at(i, j);
    EXPECT_EQ(votes, 1u) << i;
  }
  EXPECT_EQ(h.at(0, 8), 1u);
  EXPECT_EQ(h.at(1, 9), 1u);
  EXPECT_EQ(h.at(2, 5), 1u);
}

TEST(PolarHough, HorizontalLineGathersInBothOfItsCells) {
  // y = 100 across a 640 x 480 image: D = 800. At theta = pi/2 (row 160 of 640) every point
  // gives r = floor((100 * 65535 - x) / 65536) = 99, j = 899 >> 1 = 449; at 3 pi/2 (row 480)
  // r = -100, j = 350.
  std::vector<EdgePoint> points;
  for (std::uint32_t x = 1; x <= 638; ++x) points.push_back({x, 100});
  const Hough h = hough(points, 640, 480, 640);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.rhoCells, 800u);
  EXPECT_EQ(h.maximum, 638u);
  EXPECT_EQ(h.at(160, 449), 638u);
  EXPECT_EQ(h.at(480, 350), 638u);
}

TEST(PolarHough, EveryVoteFollowsTheFormula) {
  // Covers the single-row counting, both sizes of row copies, and an image whose diagonal is
  // just below 32768 with points in its far corner.
  struct Case {
    std::uint32_t width, height, thetaCells;
    std::size_t points;
  } cases[] = {{1000, 700, 360, 100},
               {1000, 700, 360, 5000},
               {3000, 2000, 90, 8000},
               {32000, 7000, 16, 70000}};
  std::mt19937 random(1);
  for (const Case& c : cases) {
    std::uniform_int_distribution<std::uint32_t> x(0, c.width - 1), y(0, c.height - 1);
    std::vector<EdgePoint> points(c.points);
    for (EdgePoint& p : points) p = {x(random), y(random)};
    points[0] = {c.width - 1, c.height - 1};
    points[1] = {0, 0};
    const Hough h = hough(points, c.width, c.height, c.thetaCells);
    ASSERT_TRUE(h.ok);
    std::vector<std::int32_t> cosines(c.thetaCells), sines(c.thetaCells);
    houghTables(cosines.data(), sines.data(), c.thetaCells);
    std::vector<std::uint32_t> expected(std::size_t(c.thetaCells) * h.rhoCells, 0);
    for (std::uint32_t i = 0; i < c.thetaCells; ++i) {
      for (const EdgePoint& p : points) {
        const std::int64_t j = literalCell(p, cosines[i], sines[i], h.rhoCells);
        ASSERT_TRUE(j >= 0 && j < std::int64_t(h.rhoCells));
        ++expected[std::size_t(i) * h.rhoCells + std::size_t(j)];
      }
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), h.cells.get())) << c.width;
    EXPECT_EQ(h.maximum, *std::max_element(expected.begin(), expected.end()));
  }
}

TEST(PolarHough, VotesOfVeryWideImagesAreComputedIn64Bits) {
  // 50000 x 3: x C reaches 49998 * 65535 > 2^31. Row 0: r = floor(49998 * 65535 / 65536) =
  // 49997, D = 50001, j = 99998 >> 1 = 49999.
  const Hough h = hough({{49998, 1}, {2, 2}}, 50000, 3, 4);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.rhoCells, 50001u);
  EXPECT_EQ(h.at(0, 49999), 1u);
  std::int32_t c[4], s[4];
  houghTables(c, s, 4);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(h.at(i, std::uint32_t(literalCell({49998, 1}, c[i], s[i], 50001))), 1u) << i;
  }
}

TEST(PolarHough, BadArgumentsAreRefused) {
  std::unique_ptr<std::uint32_t[]> cells(new std::uint32_t[1]{5});
  std::uint32_t d = 9, maximum = 9;
  const EdgePoint inside{1, 1}, outside{10, 3};
  struct Case {
    const EdgePoint* points;
    std::size_t count;
    std::uint32_t width, height, theta;
  } cases[] = {{nullptr, 1, 10, 10, 8},
               {&inside, 0, 10, 10, 8},
               {&inside, 1, 10, 10, 0},
               {&outside, 1, 10, 10, 8},
               {&inside, 1, 0, 10, 8}};
  for (const Case& c : cases) {
    takeStatus();
    EXPECT_FALSE(polarHough(cells, d, maximum, c.points, c.count, c.width, c.height, c.theta));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
  EXPECT_EQ(cells[0], 5u);
  EXPECT_EQ(d, 9u);
}

TEST(HoughHighPass, FourNeighbourFilterWithZeroBorders) {
  // 4 theta rows x 5 rho cells.
  const std::vector<std::uint32_t> cells = {9, 9, 9, 9, 9,  //
                                            0, 1, 6, 1, 0,  //
                                            0, 2, 3, 0, 0,  //
                                            9, 9, 9, 9, 9};
  std::vector<std::uint32_t> filtered(cells.size(), 77);
  std::uint32_t maximum = 0;
  ASSERT_TRUE(houghHighPass(filtered.data(), cells.data(), 5, 4, maximum));
  // (1,1): 4 - 0 - 6 - 9 - 2 < 0; (1,2): 24 - 1 - 1 - 9 - 3 = 10; (1,3): 4 - 6 - 0 - 9 - 0 < 0;
  // (2,1): 8 - 0 - 3 - 1 - 9 < 0; (2,2): 12 - 2 - 0 - 6 - 9 < 0; (2,3): 0.
  const std::vector<std::uint32_t> expected = {0, 0, 0,  0, 0,  //
                                               0, 0, 10, 0, 0,  //
                                               0, 0, 0,  0, 0,  //
                                               0, 0, 0,  0, 0};
  EXPECT_EQ(filtered, expected);
  EXPECT_EQ(maximum, 10u);
}

TEST(HoughHighPass, NarrowAccumulatorsFilterToZero) {
  for (const auto& [rho, theta] : {std::pair{2u, 5u}, {5u, 2u}, {1u, 1u}}) {
    const std::vector<std::uint32_t> cells(rho * theta, 3);
    std::vector<std::uint32_t> filtered(cells.size(), 77);
    std::uint32_t maximum = 99;
    ASSERT_TRUE(houghHighPass(filtered.data(), cells.data(), rho, theta, maximum));
    EXPECT_EQ(filtered, std::vector<std::uint32_t>(cells.size(), 0));
    EXPECT_EQ(maximum, 0u);
  }
  std::uint32_t cell = 0, maximum = 0;
  takeStatus();
  EXPECT_FALSE(houghHighPass(nullptr, &cell, 1, 1, maximum));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(houghHighPass(&cell, nullptr, 1, 1, maximum));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(houghHighPass(&cell, &cell, 0, 1, maximum));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(houghHighPass(&cell, &cell, 1, 0, maximum));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

TEST(HoughHighPass, TheMaximumAloneIsTheFiltersMaximum) {
  // The 4 x 5 example (maximum 10), narrow accumulators (0) and a larger random one.
  std::vector<std::uint32_t> random(40 * 33);
  std::uint32_t seed = 5;
  for (std::uint32_t& v : random) v = (seed = seed * 1103515245u + 12345u) >> 26;
  const std::vector<std::uint32_t> example = {9, 9, 9, 9, 9, 0, 1, 6, 1, 0,
                                              0, 2, 3, 0, 0, 9, 9, 9, 9, 9};
  const std::vector<std::uint32_t> narrow(10, 3);
  struct Case {
    const std::vector<std::uint32_t>* cells;
    std::uint32_t rho, theta;
  } cases[] = {{&example, 5, 4}, {&narrow, 5, 2}, {&narrow, 2, 5}, {&random, 33, 40}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> filtered(c.cells->size());
    std::uint32_t full = 0, alone = 99;
    ASSERT_TRUE(houghHighPass(filtered.data(), c.cells->data(), c.rho, c.theta, full));
    ASSERT_TRUE(houghHighPassMaximum(c.cells->data(), c.rho, c.theta, alone));
    EXPECT_EQ(alone, full) << c.rho << " x " << c.theta;
  }
  std::uint32_t cell = 0, maximum = 7;
  takeStatus();
  for (const auto& [cells, rho, theta] : {std::tuple{(const std::uint32_t*)nullptr, 1u, 1u},
                                          {&cell, 0u, 1u}, {&cell, 1u, 0u}}) {
    EXPECT_FALSE(houghHighPassMaximum(cells, rho, theta, maximum));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
  EXPECT_EQ(maximum, 7u);
}

}  // namespace
}  // namespace vorn
