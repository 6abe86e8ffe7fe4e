// Tests of the main lines: the line of a cell, the relative level, the empty cells of a small
// maximum, and the drawing in gray levels of the contributions.
#include "detect/main_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

#include "core/image.h"
#include "core/status.h"
#include "detect/edge_thresholding.h"
#include "detect/laplacian.h"
#include "detect/line_drawing.h"
#include "detect/polar_hough.h"
#include "testing/photos.h"

namespace vorn {
namespace {

TEST(HoughCellLine, HorizontalLineAtDistance100) {
  // 640 x 480: D = 800, T = 640; theta = pi/2 is row 160, rho = (900 - 800) 65536 / 65535.
  const MainLine line = houghCellLine(160, 450, 640, 800);
  EXPECT_NEAR(line.px, 0.0f, 1e-4f);
  EXPECT_NEAR(line.py, 100.0015f, 1e-4f);
  EXPECT_NEAR(line.dx, -1.0f, 1e-6f);
  EXPECT_NEAR(line.dy, 0.0f, 1e-6f);
  // Its twin half a turn further, at rho = -100.
  const MainLine twin = houghCellLine(480, 350, 640, 800);
  EXPECT_NEAR(twin.px, 0.0f, 1e-4f);
  EXPECT_NEAR(twin.py, 100.0015f, 1e-4f);
  EXPECT_NEAR(twin.dx, 1.0f, 1e-6f);
  // Row 0 is the vertical line x = rho, direction (0, 1).
  const MainLine vertical = houghCellLine(0, 10, 8, 15);
  EXPECT_EQ(vertical.px, float(5.0 * 65536.0 / 65535.0));
  EXPECT_EQ(vertical.py, 0.0f);
  EXPECT_NEAR(vertical.dy, 1.0f, 1e-6f);
}

TEST(HoughCellLine, EachValueIsItsExactNumberRoundedOnceToFloat) {
  // The angles theta = 2 pi i / T (6.28318530718) and theta + 1.5707963268 as doubles, and rho =
  // (2j - D) 65536 / 65535; their cosines, sines and products evaluated in long double and
  // rounded to float once. Rounding theta, rho or theta + pi/2 to float first left the
  // directions a few ulps off. (Near a zero of the cosine the double angle's own rounding
  // shows, relatively, so the reference starts from the same doubles.)
  for (const std::uint32_t t : {320u, 640u, 1000u}) {
    const std::uint32_t d = 800;
    for (std::uint32_t i = 0; i < t; ++i) {
      const double theta = 6.28318530718 * i / t, turned = theta + 1.5707963268;
      for (const std::uint32_t j : {0u, 3u, 399u, 400u, 401u, 650u, 799u}) {
        const long double rho = (2.0L * j - d) * 65536.0L / 65535.0L;
        const MainLine line = houghCellLine(i, j, t, d);
        ASSERT_EQ(line.px, float(rho * std::cos((long double)theta))) << t << " " << i << " " << j;
        ASSERT_EQ(line.py, float(rho * std::sin((long double)theta))) << t << " " << i << " " << j;
        ASSERT_EQ(line.dx, float(std::cos((long double)turned))) << t << " " << i;
        ASSERT_EQ(line.dy, float(std::sin((long double)turned))) << t << " " << i;
      }
    }
  }
}

struct Lines {
  bool ok = false;
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
};

Lines extract(const std::vector<std::uint32_t>& filtered, const std::vector<std::uint32_t>& raw,
              std::uint32_t theta, std::uint32_t rho, std::uint32_t maximum, float threshold) {
  Lines l;
  l.ok = extractMainLines(l.lines, l.contributions, filtered.data(), raw.data(), theta, rho,
                          maximum, threshold);
  return l;
}

TEST(ExtractMainLines, CellsAtOrAboveTheLevelInScanOrder) {
  // t = 0.5 of maximum 7: level 3; the cell exactly at 3 is a line.
  const std::vector<std::uint32_t> filtered = {0, 3, 2, 7,  //
                                               4, 0, 1, 3};
  const std::vector<std::uint32_t> raw = {10, 11, 12, 13, 14, 15, 16, 17};
  const Lines l = extract(filtered, raw, 2, 4, 7, 0.5f);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.contributions, (std::vector<std::uint32_t>{11, 13, 14, 17}));
  ASSERT_EQ(l.lines.size(), 4u);
  const MainLine expected[] = {houghCellLine(0, 1, 2, 4), houghCellLine(0, 3, 2, 4),
                               houghCellLine(1, 0, 2, 4), houghCellLine(1, 3, 2, 4)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(l.lines[k].px, expected[k].px);
    EXPECT_EQ(l.lines[k].dy, expected[k].dy);
  }
  // The level is floor(t * maximum) in single precision: 0.7f * 10 rounds to 7.
  const Lines high = extract(filtered, raw, 2, 4, 10, 0.7f);
  ASSERT_TRUE(high.ok);
  EXPECT_EQ(high.contributions, (std::vector<std::uint32_t>{13}));
}

TEST(ExtractMainLines, EmptyCellsNeverBecomeLines) {
  // Maximum 4 with t = 0.2: floor(0.8) = 0 would take every cell; only non-zero ones count.
  const std::vector<std::uint32_t> filtered = {0, 0, 1, 0, 4, 0};
  const std::vector<std::uint32_t> raw(6, 2);
  std::vector<MainLine> lines(50);
  std::vector<std::uint32_t> contributions(50);
  ASSERT_TRUE(extractMainLines(lines, contributions, filtered.data(), raw.data(), 2, 3, 4, 0.2f));
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(contributions, (std::vector<std::uint32_t>{2, 2}));
}

TEST(ExtractMainLines, BadArgumentsAreRefused) {
  const std::vector<std::uint32_t> cells(6, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const std::uint32_t* filtered;
    const std::uint32_t* raw;
    std::uint32_t theta, rho, maximum;
    float threshold;
  } cases[] = {
      {nullptr, cells.data(), 2, 3, 1, 0.2f},      {cells.data(), nullptr, 2, 3, 1, 0.2f},
      {cells.data(), cells.data(), 0, 3, 1, 0.2f}, {cells.data(), cells.data(), 2, 0, 1, 0.2f},
      {cells.data(), cells.data(), 2, 3, 0, 0.2f}, {cells.data(), cells.data(), 2, 3, 1, 0.0f},
      {cells.data(), cells.data(), 2, 3, 1, 1.0f}, {cells.data(), cells.data(), 2, 3, 1, nan}};
  for (const Case& c : cases) {
    std::vector<MainLine> lines(3);
    std::vector<std::uint32_t> contributions(3, 8);
    takeStatus();
    EXPECT_FALSE(extractMainLines(lines, contributions, c.filtered, c.raw, c.theta, c.rho,
                                  c.maximum, c.threshold));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(contributions, std::vector<std::uint32_t>(3, 8));
  }
}

TEST(ExtractHighPassMainLines, TheLinesOfTheFullFilter) {
  // Random accumulators, the smallest with theta rows that filter to 0 only, against
  // extractMainLines over houghHighPass.
  std::uint32_t seed = 11;
  for (const auto& [theta, rho] : {std::pair{2u, 6u}, {3u, 3u}, {7u, 9u}, {64u, 50u}}) {
    std::vector<std::uint32_t> raw(std::size_t(theta) * rho);
    for (std::uint32_t& v : raw) v = (seed = seed * 1103515245u + 12345u) >> 25;
    std::vector<std::uint32_t> filtered(raw.size());
    std::uint32_t maximum = 0;
    ASSERT_TRUE(houghHighPass(filtered.data(), raw.data(), rho, theta, maximum));
    const std::uint32_t largest = std::max(maximum, 1u);
    for (const float threshold : {0.2f, 0.5f, 0.9f}) {
      const Lines full = extract(filtered, raw, theta, rho, largest, threshold);
      Lines rows;
      rows.ok = extractHighPassMainLines(rows.lines, rows.contributions, raw.data(), theta, rho,
                                         largest, threshold);
      ASSERT_TRUE(full.ok && rows.ok);
      EXPECT_EQ(rows.contributions, full.contributions) << theta << " x " << rho;
      ASSERT_EQ(rows.lines.size(), full.lines.size());
      for (std::size_t k = 0; k < full.lines.size(); ++k) {
        EXPECT_EQ(rows.lines[k].px, full.lines[k].px);
        EXPECT_EQ(rows.lines[k].py, full.lines[k].py);
      }
    }
  }
  // The arguments extractMainLines refuses, with the outputs untouched.
  const std::uint32_t cells[6] = {1, 1, 1, 1, 1, 1};
  for (const auto& [raw, maximum, threshold] :
       {std::tuple{(const std::uint32_t*)nullptr, 1u, 0.2f}, {cells, 0u, 0.2f},
        {cells, 1u, 1.0f}}) {
    std::vector<MainLine> lines(3);
    std::vector<std::uint32_t> contributions(3, 8);
    takeStatus();
    EXPECT_FALSE(extractHighPassMainLines(lines, contributions, raw, 2, 3, maximum, threshold));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lines.size(), 3u);
  }
}

TEST(DrawMainLines, GrayOfTheContributionOverACopyOfTheSource) {
  constexpr std::uint32_t W = 20, H = 12;
  std::vector<std::uint8_t> source(W * H * 3);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i % 7);
  std::vector<std::uint8_t> output(source.size(), 0);
  // y = 3 with direction (-1, 0) and x = 15 with direction (0, 1).
  const MainLine lines[] = {{0.0f, 3.0f, -1.0f, 0.0f}, {15.0f, 0.0f, 0.0f, 1.0f}};
  const std::uint32_t contributions[] = {40, 20};
  ASSERT_TRUE(drawMainLines(output.data(), source.data(), W, H, lines, contributions, 40, 2));
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      const std::size_t p = (std::size_t(y) * W + x) * 3;
      // The vertical line is drawn second: 20 * 255 / 40 = 127.
      const int expected = x == 15 ? 127 : y == 3 ? 255 : -1;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(output[p + k], expected < 0 ? source[p + k] : expected) << x << "," << y;
      }
    }
  }

  // In place, and the checks.
  ASSERT_TRUE(drawMainLines(source.data(), source.data(), W, H, lines, contributions, 40, 1));
  EXPECT_EQ(source[(3 * W + 5) * 3], 255);
  takeStatus();
  EXPECT_FALSE(drawMainLines(output.data(), source.data(), W, H, lines, contributions, 0, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(drawMainLines(output.data(), source.data(), W, H, lines, contributions, 40, 0));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(drawMainLines(output.data(), nullptr, W, H, lines, contributions, 40, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(drawMainLines(output.data(), source.data(), W, 0, lines, contributions, 40, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(drawMainLines(output.data(), source.data(), W, H, nullptr, contributions, 40, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

// The fraction of the pixels of a line's drawn chord that have a kept edge pixel among their
// 3 x 3 neighbours.
double nearEdges(const MainLine& line, const std::uint8_t* edges, std::uint32_t width,
                 std::uint32_t height) {
  std::vector<std::uint8_t> chord(std::size_t(width) * height * 3, 0);
  int x0, y0, x1, y1;
  lineChord(line, width, height, x0, y0, x1, y1);
  drawSegment(chord.data(), width, height, x0, y0, x1, y1, 1, 1, 1);
  std::size_t drawn = 0, near = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (chord[(std::size_t(y) * width + x) * 3] == 0) continue;
      ++drawn;
      bool edge = false;
      for (std::uint32_t v = y ? y - 1 : 0; v <= std::min(y + 1, height - 1); ++v) {
        for (std::uint32_t u = x ? x - 1 : 0; u <= std::min(x + 1, width - 1); ++u) {
          edge = edge || edges[std::size_t(v) * width + u] != 0;
        }
      }
      near += edge;
    }
  }
  return drawn == 0 ? 0.0 : double(near) / double(drawn);
}

TEST(MainLinesOfAPhotograph, FollowItsStrongStraightEdges) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  // A corridor: gray levels, simple laplacian, simple threshold at 20, polar Hough with as many
  // angles as columns, high-pass filter, main lines at 0.2.
  Image photo(1, 1, 8);
  ASSERT_TRUE(photo.loadImage(testing::photoPath("P1020833.jpg").c_str()));
  photo.convertToRgb24();
  const std::uint32_t w = photo.width, h = photo.height;
  const std::size_t n = std::size_t(w) * h;
  std::vector<std::uint8_t> gray(n);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = photo.rows[y] + 3 * x;
      gray[std::size_t(y) * w + x] = std::uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
    }
  }
  const std::vector<float> grayFloats(gray.begin(), gray.end());
  std::vector<std::uint8_t> crossings(n);
  ASSERT_TRUE(simpleLaplacian(crossings.data(), gray.data(), w, h));
  std::unique_ptr<std::uint8_t[]> edges;
  std::vector<EdgePoint> points(n);
  std::size_t count = 0;
  ASSERT_TRUE(thresholdSimple(edges, points.data(), count, crossings.data(), grayFloats.data(), w,
                              h, 20.0f));
  ASSERT_GT(count, 1000u);
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t rhoCells = 0, maximum = 0, filteredMaximum = 0;
  ASSERT_TRUE(polarHough(accumulator, rhoCells, maximum, points.data(), count, w, h, w));
  std::vector<std::uint32_t> filtered(std::size_t(w) * rhoCells);
  ASSERT_TRUE(houghHighPass(filtered.data(), accumulator.get(), rhoCells, w, filteredMaximum));
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  ASSERT_TRUE(extractMainLines(lines, contributions, filtered.data(), accumulator.get(), w,
                               rhoCells, filteredMaximum, 0.2f));
  ASSERT_GE(lines.size(), 4u);

  // The ten strongest lines run along edges, and far more so than the same lines moved 5
  // pixels aside.
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return contributions[a] > contributions[b];
  });
  double on = 0, aside = 0;
  for (std::size_t k = 0; k < 10; ++k) {
    const MainLine& line = lines[order[k]];
    EXPECT_NEAR(std::hypot(line.dx, line.dy), 1.0, 1e-5);
    on += nearEdges(line, edges.get(), w, h) / 10;
    for (float shift : {-5.0f, 5.0f}) {
      const MainLine moved{line.px + shift * line.dy, line.py - shift * line.dx, line.dx, line.dy};
      aside += nearEdges(moved, edges.get(), w, h) / 20;
    }
  }
  EXPECT_GT(on, 0.5) << "aside: " << aside;
  EXPECT_GT(on, 2.5 * aside) << "on: " << on;
}

}  // namespace
}  // namespace vorn
