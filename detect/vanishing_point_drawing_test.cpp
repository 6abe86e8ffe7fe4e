// Tests of the vanishing point picture: line colours and order, crosses of finite points, rays
// toward points at infinity, odd records and argument checks.
#include "detect/vanishing_point_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/status.h"
#include "detect/line_drawing.h"
#include "testing/vanishing_test_scenes.h"

namespace vorn {
namespace {

using testing::lineThrough;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

constexpr Rgb BACKGROUND{10, 20, 30};
constexpr Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 128, 255};

// A picture and the records to draw on it; by default every point is finite and far away,
// which leaves no mark.
struct Drawing {
  std::uint32_t width, height;
  std::vector<std::uint8_t> source, output;
  VanishingPoint points[3];
  std::uint8_t infinite[3] = {0, 0, 0};
  VpLineClusters clusters;

  Drawing(std::uint32_t w, std::uint32_t h) : width(w), height(h) {
    for (std::uint32_t k = 0; k < w * h; ++k) {
      source.insert(source.end(), {BACKGROUND.r, BACKGROUND.g, BACKGROUND.b});
    }
    output.assign(source.size(), 0);
    for (VanishingPoint& point : points) point = VanishingPoint{0, 0, 1e7f, 1e7f};
  }
  bool draw() {
    return drawVanishingPoints(output.data(), source.data(), width, height, points, infinite,
                               clusters);
  }
  Rgb at(int x, int y) const {
    const std::uint8_t* p = &output[(std::size_t(y) * width + std::size_t(x)) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
  // Pixels of one colour.
  std::vector<std::pair<int, int>> pixelsOf(Rgb colour) const {
    std::vector<std::pair<int, int>> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        if (at(int(x), int(y)) == colour) pixels.emplace_back(int(x), int(y));
      }
    }
    return pixels;
  }
};

TEST(DrawVanishingPoints, DrawsTheListsInOrderInTheirColours) {
  Drawing drawing(120, 90);
  // Each list has a horizontal, a vertical and an oblique line; they cross each other.
  for (std::size_t list = 0; list < 4; ++list) {
    const double k = 10.0 + 20.0 * list;
    drawing.clusters[list] = {lineThrough(0, k, 1, k), lineThrough(k + 5, 0, k + 5, 1),
                              lineThrough(k, 0, k + 60, 89)};
  }
  ASSERT_TRUE(drawing.draw());
  // The same picture drawn line by line with the main lines' clipping.
  std::vector<std::uint8_t> expected = drawing.source;
  const Rgb colours[4] = {{96, 0, 0}, {0, 96, 0}, {0, 0, 96}, {192, 192, 192}};
  for (std::size_t list = 0; list < 4; ++list) {
    for (const MainLine& line : drawing.clusters[list]) {
      int x0, y0, x1, y1;
      lineChord(line, 120, 90, x0, y0, x1, y1);
      drawSegment(expected.data(), 120, 90, x0, y0, x1, y1, colours[list].r, colours[list].g,
                  colours[list].b);
    }
  }
  EXPECT_EQ(drawing.output, expected);
  // Where the vertical line of the unassigned lines crosses the horizontal one of point 2.
  EXPECT_EQ(drawing.at(75, 50), (Rgb{192, 192, 192}));
  EXPECT_EQ(drawing.at(119, 89), BACKGROUND);
}

TEST(DrawVanishingPoints, FinitePointIsACrossOfTwo201PixelArms) {
  Drawing drawing(300, 250);
  drawing.points[1] = VanishingPoint{0, 0, 150.7f, 20.2f};
  ASSERT_TRUE(drawing.draw());
  std::vector<std::pair<int, int>> expected;
  for (std::uint32_t y = 0; y < 250; ++y) {
    for (int x = 0; x < 300; ++x) {
      if ((y == 20 && x >= 50 && x <= 250) || (x == 150 && y <= 120)) expected.emplace_back(x, y);
    }
  }
  EXPECT_EQ(drawing.pixelsOf(GREEN), expected);
}

TEST(DrawVanishingPoints, FinitePointOutsideShowsWhatReachesIn) {
  Drawing drawing(300, 250);
  drawing.points[0] = VanishingPoint{0, 0, -50.0f, 100.5f};  // 50 pixels left of the picture
  drawing.points[2] = VanishingPoint{0, 0, 320.0f, -101.0f};  // 101 above: nothing reaches in
  ASSERT_TRUE(drawing.draw());
  std::vector<std::pair<int, int>> expected;
  for (int x = 0; x <= 50; ++x) expected.emplace_back(x, 100);
  EXPECT_EQ(drawing.pixelsOf(RED), expected);
  EXPECT_TRUE(drawing.pixelsOf(BLUE).empty());
}

TEST(DrawVanishingPoints, InfinitePointIsARayFromTheCentreToTheBorder) {
  Drawing drawing(200, 100);  // principal point (99.75, 49.75)
  drawing.infinite[0] = 1;
  drawing.points[0] = VanishingPoint{0, 1.5707964f, 1.0f, -0.0f};
  ASSERT_TRUE(drawing.draw());
  std::vector<std::pair<int, int>> expected;
  for (int x = 99; x < 200; ++x) expected.emplace_back(x, 49);
  EXPECT_EQ(drawing.pixelsOf(RED), expected);
}

TEST(DrawVanishingPoints, RayRunsAlongTheLinesOfItsPointOnThePicture) {
  // A family running at 30 degrees on the picture (y down) has its point at phi = 30 degrees;
  // its record keeps the direction with y up, (cos 30, -sin 30). The ray goes down to the
  // right like the family, not up.
  Drawing drawing(200, 160);
  const float phi = 0.5235988f;
  drawing.infinite[2] = 1;
  drawing.points[2] = VanishingPoint{phi, 1.5707964f, std::cos(phi), -std::sin(phi)};
  drawing.clusters[2] = {lineThrough(20, 10, 20 + std::cos(phi), 10 + std::sin(phi))};
  ASSERT_TRUE(drawing.draw());
  const std::vector<std::pair<int, int>> ray = drawing.pixelsOf(BLUE);
  ASSERT_GT(ray.size(), 60u);
  for (const auto& [x, y] : ray) {
    EXPECT_GE(x, 99);
    EXPECT_GE(y, 79);
    // On the line through the centre at 30 degrees, within a pixel.
    EXPECT_LE(std::fabs((x - 99.75) * std::sin(phi) - (y - 79.75) * std::cos(phi)), 1.5)
        << x << ", " << y;
  }
  EXPECT_EQ(ray.back().first, 198);  // to the right border (a segment's end is not written)
}

TEST(DrawVanishingPoints, OddRecordsAndTinyPicturesLeaveNoStrayMark) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [w, h] : {std::pair{1u, 1u}, {1u, 7u}, {9u, 1u}, {64u, 48u}}) {
    Drawing drawing(w, h);
    drawing.points[0] = VanishingPoint{0, 0, nan, 3.0f};
    drawing.points[1] = VanishingPoint{0, 0, -inf, inf};
    drawing.infinite[2] = 1;
    drawing.points[2] = VanishingPoint{0, 0, -1.0f, 0.0f};
    drawing.clusters[3] = {MainLine{nan, nan, nan, nan}, MainLine{0, 0, 0, 0}};
    ASSERT_TRUE(drawing.draw()) << w << " x " << h;
    EXPECT_TRUE(drawing.pixelsOf(RED).empty());
    EXPECT_TRUE(drawing.pixelsOf(GREEN).empty());
    // The ray toward the left starts on the centre pixel.
    EXPECT_EQ(drawing.at(int((w / 2.0) - 0.25), int((h / 2.0) - 0.25)), BLUE) << w << " x " << h;
  }
}

TEST(DrawVanishingPoints, DrawsInPlace) {
  Drawing drawing(50, 40);
  drawing.points[0] = VanishingPoint{0, 0, 25.0f, 20.0f};
  ASSERT_TRUE(drawVanishingPoints(drawing.source.data(), drawing.source.data(), 50, 40,
                                  drawing.points, drawing.infinite, drawing.clusters));
  ASSERT_TRUE(drawing.draw());
  EXPECT_EQ(drawing.source, drawing.output);
}

TEST(DrawVanishingPoints, RejectsInvalidArguments) {
  Drawing drawing(8, 8);
  std::uint8_t* out = drawing.output.data();
  const std::uint8_t* in = drawing.source.data();
  struct Case {
    std::uint8_t* output;
    const std::uint8_t* source;
    std::uint32_t width, height;
    const VanishingPoint* points;
    const std::uint8_t* infinite;
  };
  const Case cases[] = {{nullptr, in, 8, 8, drawing.points, drawing.infinite},
                        {out, nullptr, 8, 8, drawing.points, drawing.infinite},
                        {out, in, 0, 8, drawing.points, drawing.infinite},
                        {out, in, 8, 0, drawing.points, drawing.infinite},
                        {out, in, 8, 8, nullptr, drawing.infinite},
                        {out, in, 8, 8, drawing.points, nullptr}};
  for (const Case& c : cases) {
    takeStatus();
    EXPECT_FALSE(drawVanishingPoints(c.output, c.source, c.width, c.height, c.points, c.infinite,
                                     drawing.clusters));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
  EXPECT_EQ(drawing.output, std::vector<std::uint8_t>(8 * 8 * 3, 0));
}

}  // namespace
}  // namespace vorn
