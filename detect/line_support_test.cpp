// Tests of the line support: refit onto a step edge, the gradient gate, runs and their gaps,
// length and density, duplicates, argument checks.
#include "detect/line_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/status.h"
#include "detect/angles.h"
#include "testing/refined_test_lines.h"
#include "testing/vanishing_test_scenes.h"

namespace vorn {
namespace {

// A gray picture and its edge map, made by hand.
struct Picture {
  std::uint32_t width, height;
  std::vector<std::uint8_t> gray, edges;
  Picture(std::uint32_t w, std::uint32_t h) : width(w), height(h), gray(w * h, 0), edges(w * h, 0) {}
  SupportPicture view() const { return {edges.data(), gray.data(), width, height}; }
};

// A step from 40 to 200 across the line through (x0, y0) at `degrees`, edge pixels within a
// pixel of the line (two pixels across, as the zero crossings of a laplacian mark a step).
Picture stepEdge(std::uint32_t w, std::uint32_t h, double x0, double y0, double degrees) {
  Picture p(w, h);
  const double nx = -std::sin(degrees * DEGREE), ny = std::cos(degrees * DEGREE);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const double distance = (x - x0) * nx + (y - y0) * ny;
      p.gray[y * w + x] = distance < 0 ? 40 : 200;
      p.edges[y * w + x] = std::fabs(distance) <= 1.0 && x > 0 && y > 0 && x + 1 < w && y + 1 < h;
    }
  }
  return p;
}

TEST(LineSupport, RefitsAnOffsetLineOntoTheEdge) {
  const Picture p = stepEdge(320, 240, 160, 120, 20);
  // The line 1.2 pixels off and turned by 0.4 degrees.
  const double a = 20.4 * DEGREE;
  const MainLine start = testing::lineThrough(160 + 1.2 * std::sin(a), 120 - 1.2 * std::cos(a),
                                              160 + 1.2 * std::sin(a) + std::cos(a),
                                              120 - 1.2 * std::cos(a) + std::sin(a));
  SupportedLine found{};
  ASSERT_TRUE(supportLine(start, p.view(), found));
  EXPECT_NEAR(std::atan2(found.line.dy, found.line.dx) / DEGREE, 20.0, 0.1);
  // The true line passes through (160, 120): its distance to the refitted one.
  const double distance =
      std::fabs((160 - found.line.px) * found.line.dy - (120 - found.line.py) * found.line.dx);
  EXPECT_LT(distance, 0.3);
  // The chord across 320 x 240 at 20 degrees is about 340 pixels long; nearly all of it is
  // supported.
  EXPECT_GT(found.support, 300u);
  EXPECT_NEAR(found.midX, 160.0, 3.0);
  EXPECT_NEAR(found.midY, 120.0, 3.0);
  EXPECT_NEAR(std::hypot(found.endX - found.startX, found.endY - found.startY), 340.0, 10.0);
  EXPECT_GT((found.endX - found.startX) * found.line.dx, 0.0f);  // in the line's direction
}

TEST(LineSupport, GradientsAlongTheLineDoNotSupportIt) {
  // Edge pixels on the row y = 60, but the gray level ramps along the row: the gradient is
  // parallel to the line.
  Picture p(200, 120);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) p.gray[y * p.width + x] = std::uint8_t(x);
  }
  for (std::uint32_t x = 1; x + 1 < p.width; ++x) p.edges[60 * p.width + x] = 1;
  SupportedLine found{};
  EXPECT_FALSE(supportLine(testing::lineThrough(0, 60, 10, 60), p.view(), found));
  // The same edge pixels over a step across the row support it.
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) p.gray[y * p.width + x] = y < 60 ? 40 : 200;
  }
  EXPECT_TRUE(supportLine(testing::lineThrough(0, 60, 10, 60), p.view(), found));
}

TEST(LineSupport, RunsBridgeShortGapsAndNeedLengthAndDensity) {
  struct Case {
    const char* pattern;  // repeated pieces: '#' an edge pixel, '.' none, from x = 10
    bool kept;
    std::uint32_t support;
  };
  const Case cases[] = {
      {"##############################...##############################", true, 60},
      {"##############################....##############################", true, 60},
      {"####################.....####################", false, 0},  // two runs of 20
      {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.", false, 0},  // 50 %
      {"###.###.###.###.###.###.###.###.###.###.", true, 30},  // 75 %: one run of 39
      {"#######################", false, 0},  // 23 samples
      {"########################", true, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    Picture p(200, 40);
    for (std::uint32_t y = 0; y < p.height; ++y) {
      for (std::uint32_t x = 0; x < p.width; ++x) p.gray[y * p.width + x] = y < 20 ? 40 : 200;
    }
    const std::string pattern = c.pattern;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      p.edges[20 * p.width + 10 + i] = pattern[i] == '#';
    }
    SupportedLine found{};
    ASSERT_EQ(supportLine(testing::lineThrough(0, 20, 10, 20), p.view(), found), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(found.support, c.support);
    EXPECT_NEAR(found.line.py, 20.0f, 1e-4f);
    EXPECT_NEAR(found.startX, 10.0f, 1e-4f);
    EXPECT_NEAR(found.endX, float(10 + pattern.find_last_of('#')), 1e-4f);
  }
}

TEST(LineSupport, DuplicatesGiveWayToTheStrongerLine) {
  std::vector<SupportedLine> lines = {
      testing::segmentLine(10, 50, 210, 52, 80),    // weaker copy of the next one
      testing::segmentLine(20, 50.5, 220, 52.5, 120),
      testing::segmentLine(20, 54, 220, 56, 100),    // parallel, 3.5 pixels away
      testing::segmentLine(240, 52.7, 400, 54.3, 90),  // collinear, but no overlap
      testing::segmentLine(20, 50.5, 220, 57.5, 70),   // 2 degrees off
  };
  mergeDuplicateLines(lines);
  ASSERT_EQ(lines.size(), 4u);
  const std::uint32_t kept[] = {120, 100, 90, 70};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].support, kept[i]);
}

TEST(LineSupport, MeasuresEveryLineAndChecksItsArguments) {
  const Picture p = stepEdge(160, 120, 80, 60, -35);
  const double a = -35 * DEGREE;
  const std::vector<MainLine> lines = {
      testing::lineThrough(80, 60, 80 + std::cos(a), 60 + std::sin(a)),
      testing::lineThrough(80, 60.4, 80 + std::cos(a), 60.4 + std::sin(a)),  // the same edge
      testing::lineThrough(0, 5, 10, 5),                                      // no edge there
  };
  std::vector<SupportedLine> supported;
  ASSERT_TRUE(measureLineSupport(supported, lines.data(), lines.size(), p.view()));
  EXPECT_EQ(supported.size(), 1u);
  EXPECT_EQ(supportedMainLines(supported).size(), 1u);
  EXPECT_EQ(supportCounts(supported)[0], supported[0].support);

  EXPECT_TRUE(measureLineSupport(supported, nullptr, 0, p.view()));
  EXPECT_TRUE(supported.empty());
  EXPECT_FALSE(measureLineSupport(supported, nullptr, 1, p.view()));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  SupportPicture tiny = p.view();
  tiny.width = 2;
  EXPECT_FALSE(measureLineSupport(supported, lines.data(), lines.size(), tiny));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  SupportPicture none = p.view();
  none.gray = nullptr;
  EXPECT_FALSE(measureLineSupport(supported, lines.data(), lines.size(), none));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace vorn
