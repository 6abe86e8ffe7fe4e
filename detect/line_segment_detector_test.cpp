// Tests of the line segment detector on pictures drawn here: the sides of a rectangle, bars at
// many angles, an anti-aliased slanted edge (positions, orientations, polarity), noise and flat
// pictures (nothing), tiny pictures, bad arguments, and a corridor photograph.
#include "detect/line_segment_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "core/image.h"
#include "core/image_limits.h"
#include "core/status.h"
#include "testing/photos.h"

namespace vorn {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Picture {
  std::uint32_t width, height;
  std::vector<std::uint8_t> gray;
};

// A picture of `background` with `foreground` where `inside` holds, each pixel the mean of 8 x 8
// samples over its square (pixel centres at integer coordinates): anti-aliased shapes.
Picture draw(std::uint32_t width, std::uint32_t height, double background, double foreground,
             const std::function<bool(double, double)>& inside) {
  constexpr int SAMPLES = 8;
  Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      int covered = 0;
      for (int j = 0; j < SAMPLES; ++j) {
        for (int i = 0; i < SAMPLES; ++i) {
          covered += inside(x - 0.5 + (i + 0.5) / SAMPLES, y - 0.5 + (j + 0.5) / SAMPLES);
        }
      }
      const double share = double(covered) / (SAMPLES * SAMPLES);
      picture.gray[std::size_t(y) * width + x] =
          std::uint8_t(std::lround(background + share * (foreground - background)));
    }
  }
  return picture;
}

std::vector<LineSegment> detect(const Picture& picture, const LineSegmentOptions& options = {}) {
  std::vector<LineSegment> segments;
  EXPECT_TRUE(
      detectLineSegments(segments, picture.gray.data(), picture.width, picture.height, options));
  return segments;
}

// Angle between two undirected directions, in degrees.
double undirectedAngle(double ax, double ay, double bx, double by) {
  const double a = std::abs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * 180.0 / PI;
  return std::min(a, 180.0 - a);
}

// The segment whose ends lie closest to the two points (in either order), and that distance.
struct Match {
  const LineSegment* segment = nullptr;
  double endError = 1e30;
  bool reversed = false;
};

Match closest(const std::vector<LineSegment>& segments, double x0, double y0, double x1,
              double y1) {
  Match best;
  for (const LineSegment& s : segments) {
    const double forward =
        std::max(std::hypot(s.x0 - x0, s.y0 - y0), std::hypot(s.x1 - x1, s.y1 - y1));
    const double backward =
        std::max(std::hypot(s.x0 - x1, s.y0 - y1), std::hypot(s.x1 - x0, s.y1 - y0));
    const double error = std::min(forward, backward);
    if (error < best.endError) best = Match{&s, error, backward < forward};
  }
  return best;
}

TEST(LineSegmentDetector, FindsTheFourSidesOfARectangleAtEachScale) {
  // Bright pixels 80..239 x 60..179 on dark: the sides lie half a pixel outside them.
  const Picture picture = draw(320, 240, 50, 200, [](double x, double y) {
    return x >= 79.5 && x < 239.5 && y >= 59.5 && y < 179.5;
  });
  const double l = 79.5, r = 239.5, t = 59.5, b = 179.5;
  // Each side walked with the bright inside on its left (picture shown y down).
  const double sides[4][4] = {{r, t, l, t}, {l, t, l, b}, {l, b, r, b}, {r, b, r, t}};
  for (const double scale : {0.8, 1.0, 0.5}) {
    LineSegmentOptions options;
    options.scale = scale;
    const std::vector<LineSegment> segments = detect(picture, options);
    EXPECT_EQ(segments.size(), 4u) << "scale " << scale;
    for (const auto& side : sides) {
      const Match m = closest(segments, side[0], side[1], side[2], side[3]);
      ASSERT_NE(m.segment, nullptr);
      const LineSegment& s = *m.segment;
      EXPECT_LT(m.endError, scale == 0.5 ? 2.5 : 1.5)
          << "scale " << scale << " side " << side[0] << "," << side[1] << " found " << s.x0 << ","
          << s.y0 << " " << s.x1 << "," << s.y1;
      EXPECT_FALSE(m.reversed) << "polarity, scale " << scale;
      EXPECT_LT(undirectedAngle(s.x1 - s.x0, s.y1 - s.y0, side[2] - side[0], side[3] - side[1]),
                0.5);
      // Across the side (the ends lie on its line, to a tenth of a pixel whatever the scale).
      const bool horizontal = side[1] == side[3];
      for (const float across : horizontal ? std::vector{s.y0, s.y1} : std::vector{s.x0, s.x1}) {
        EXPECT_NEAR(across, horizontal ? side[1] : side[0], 0.1) << "scale " << scale;
      }
      EXPECT_GT(s.logNfa, 0.0f);
      EXPECT_GT(s.width, 0.0f);
    }
  }
}

TEST(LineSegmentDetector, BarsAtManyAnglesGiveTheirTwoSides) {
  // A bar 8 pixels wide and 180 long through the centre: two sides parallel to it, 4 pixels
  // either side of its axis, both as long as the bar.
  constexpr double HALF_WIDTH = 4.0, HALF_LENGTH = 90.0, CX = 150.3, CY = 140.6;
  for (const double degrees : {0.0, 7.0, 15.0, 30.0, 45.0, 60.0, 83.0, 90.0, 112.0, 135.0, 171.0}) {
    const double dx = std::cos(degrees * PI / 180.0), dy = std::sin(degrees * PI / 180.0);
    const Picture picture = draw(300, 280, 30, 220, [&](double x, double y) {
      const double along = (x - CX) * dx + (y - CY) * dy, across = (y - CY) * dx - (x - CX) * dy;
      return std::abs(along) <= HALF_LENGTH && std::abs(across) <= HALF_WIDTH;
    });
    const std::vector<LineSegment> segments = detect(picture);
    for (const double side : {-1.0, 1.0}) {
      const double ox = -dy * side * HALF_WIDTH, oy = dx * side * HALF_WIDTH;
      const Match m = closest(segments, CX + ox - HALF_LENGTH * dx, CY + oy - HALF_LENGTH * dy,
                              CX + ox + HALF_LENGTH * dx, CY + oy + HALF_LENGTH * dy);
      ASSERT_NE(m.segment, nullptr) << degrees;
      const LineSegment& s = *m.segment;
      EXPECT_LT(m.endError, 2.0) << degrees << " degrees, side " << side;
      EXPECT_LT(undirectedAngle(s.x1 - s.x0, s.y1 - s.y0, dx, dy), 0.5) << degrees;
      // Distance of the segment's midpoint from the side's line.
      const double mx = 0.5 * (s.x0 + s.x1) - CX - ox, my = 0.5 * (s.y0 + s.y1) - CY - oy;
      EXPECT_LT(std::abs(my * dx - mx * dy), 0.3) << degrees << " degrees, side " << side;
    }
    // Nothing else long: the ends of the bar are 8 pixels wide.
    for (const LineSegment& s : segments) {
      const double length = s.length();
      EXPECT_TRUE(length > 170.0 || length < 12.0) << degrees << ": " << length;
    }
  }
}

TEST(LineSegmentDetector, AntiAliasedSlantedEdgeToATenthOfAPixel) {
  // A half-plane edge at 5 degrees from the horizontal, through (200.2, 150.7).
  const double angle = 5.0 * PI / 180.0, dx = std::cos(angle), dy = std::sin(angle);
  const double px = 200.2, py = 150.7;
  const Picture picture = draw(
      400, 300, 40, 180, [&](double x, double y) { return (y - py) * dx - (x - px) * dy > 0.0; });
  const std::vector<LineSegment> segments = detect(picture);
  ASSERT_FALSE(segments.empty());
  const LineSegment& s = segments.front();
  EXPECT_GT(s.length(), 380.0f);
  EXPECT_LT(undirectedAngle(s.x1 - s.x0, s.y1 - s.y0, dx, dy), 0.1);
  for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
    EXPECT_LT(std::abs((y - py) * dx - (x - px) * dy), 0.1) << x << "," << y;
  }
  // Bright below: walking with it on the left goes toward -x.
  EXPECT_LT(s.x1, s.x0);
}

TEST(LineSegmentDetector, EndsStayInsideThePicture) {
  // A wide ramp (15 levels a pixel across) running off the picture at a slant: its rectangle's
  // centre line would leave the picture by more than a pixel near the borders.
  constexpr std::uint32_t W = 97, H = 55;
  Picture ramp{W, H, std::vector<std::uint8_t>(W * H)};
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      const double across = (x - (0.3 * W + 3.0 * (y - 0.5 * H))) / std::sqrt(10.0);
      ramp.gray[y * W + x] = std::uint8_t(std::clamp(128.0 + 15.0 * across, 5.0, 250.0));
    }
  }
  for (const double scale : {0.5, 0.8, 1.0}) {
    LineSegmentOptions options;
    options.scale = scale;
    const std::vector<LineSegment> segments = detect(ramp, options);
    EXPECT_FALSE(segments.empty()) << "scale " << scale;
    for (const LineSegment& s : segments) {
      for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
        EXPECT_TRUE(x >= -0.5f && x <= W - 0.5f && y >= -0.5f && y <= H - 0.5f)
            << "scale " << scale << ": " << x << ", " << y;
      }
    }
  }
}

TEST(LineSegmentDetector, NoiseAndFlatPicturesHaveNoSegment) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> level(0, 255);
  Picture noise{640, 480, std::vector<std::uint8_t>(640 * 480)};
  for (std::uint8_t& g : noise.gray) g = std::uint8_t(level(random));
  for (const double scale : {0.8, 1.0}) {
    LineSegmentOptions options;
    options.scale = scale;
    const std::vector<LineSegment> segments = detect(noise, options);
    // Epsilon 1: at most about one false alarm in a picture of noise, and never a long one.
    EXPECT_LE(segments.size(), 1u) << "scale " << scale;
    for (const LineSegment& s : segments) EXPECT_LT(s.length(), 8.0f);
  }
  const Picture flat{200, 100, std::vector<std::uint8_t>(200 * 100, 117)};
  EXPECT_TRUE(detect(flat).empty());
  // A gentle ramp (one level a pixel) stays under the gradient threshold.
  Picture ramp{200, 100, std::vector<std::uint8_t>(200 * 100)};
  for (std::size_t i = 0; i < ramp.gray.size(); ++i) ramp.gray[i] = std::uint8_t(i % 200);
  EXPECT_TRUE(detect(ramp).empty());
}

TEST(LineSegmentDetector, TinyPicturesHaveNoSegment) {
  for (const auto& [width, height] : {std::pair{1u, 50u}, std::pair{50u, 1u}, std::pair{1u, 1u},
                                      std::pair{2u, 2u}, std::pair{3u, 3u}, std::pair{2u, 40u}}) {
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    // A checkerboard: the 2 x 2 differences cancel, whatever the size.
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        picture.gray[std::size_t(y) * width + x] = (x + y) % 2 ? 255 : 0;
    for (const double scale : {0.8, 1.0}) {
      LineSegmentOptions options;
      options.scale = scale;
      std::vector<LineSegment> segments(3);
      EXPECT_TRUE(detectLineSegments(segments, picture.gray.data(), width, height, options));
      EXPECT_TRUE(segments.empty()) << width << " x " << height;
    }
  }
}

TEST(LineSegmentDetector, LongestFirstAndShortOnesDropped) {
  // Two rectangles: a large one and a small one.
  const Picture picture = draw(320, 240, 60, 190, [](double x, double y) {
    return (x >= 20 && x < 220 && y >= 30 && y < 200) || (x >= 250 && x < 290 && y >= 40 && y < 70);
  });
  const std::vector<LineSegment> all = detect(picture);
  ASSERT_GE(all.size(), 8u);
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1].length(), all[i].length());
  LineSegmentOptions options;
  options.minLength = 100.0f;
  const std::vector<LineSegment> longOnes = detect(picture, options);
  EXPECT_EQ(longOnes.size(), 4u);
  for (const LineSegment& s : longOnes) EXPECT_GE(s.length(), 100.0f);
}

TEST(LineSegmentDetector, BadArgumentsAreRefusedAndChangeNothing) {
  const std::vector<std::uint8_t> gray(100, 0);
  const LineSegment marker{1, 2, 3, 4, 5, 6};
  auto refused = [&](const std::uint8_t* data, std::uint32_t w, std::uint32_t h,
                     const LineSegmentOptions& options) {
    std::vector<LineSegment> segments{marker};
    const bool ok = detectLineSegments(segments, data, w, h, options);
    const bool unchanged = segments.size() == 1 && segments[0].x0 == marker.x0;
    return !ok && takeStatus() == STATUS_INVALID_ARGUMENT && unchanged;
  };
  EXPECT_TRUE(refused(nullptr, 10, 10, {}));
  EXPECT_TRUE(refused(gray.data(), 0, 10, {}));
  EXPECT_TRUE(refused(gray.data(), 10, 0, {}));
  // Sizes beyond the largest picture are refused before a pixel is read.
  EXPECT_TRUE(refused(gray.data(), MAX_IMAGE_SIDE + 1, 1, {}));
  EXPECT_TRUE(refused(gray.data(), 1u << 14, 1u << 14, {}));
  const std::vector<std::function<void(LineSegmentOptions&)>> badOptions = {
      [](LineSegmentOptions& o) { o.scale = 0.0; },
      [](LineSegmentOptions& o) { o.scale = 1.5; },
      [](LineSegmentOptions& o) { o.scale = std::nan(""); },
      [](LineSegmentOptions& o) { o.sigmaScale = 0.0; },
      [](LineSegmentOptions& o) { o.sigmaScale = 1e9; },
      [](LineSegmentOptions& o) { o.quantization = -1.0; },
      [](LineSegmentOptions& o) { o.angleTolerance = 0.0; },
      [](LineSegmentOptions& o) { o.angleTolerance = 90.0; },
      [](LineSegmentOptions& o) { o.densityThreshold = 1.5; },
      [](LineSegmentOptions& o) { o.bins = 0; },
      [](LineSegmentOptions& o) { o.logEpsilon = INFINITY; },
  };
  for (std::size_t i = 0; i < badOptions.size(); ++i) {
    LineSegmentOptions options;
    badOptions[i](options);
    EXPECT_TRUE(refused(gray.data(), 10, 10, options)) << "option case " << i;
  }
}

TEST(LineSegmentDetector, ReductionOfLargePictures) {
  EXPECT_EQ(segmentDetectionScale(640, 480), LSD_DEFAULT_SCALE);
  EXPECT_EQ(segmentDetectionScale(1, 1), LSD_DEFAULT_SCALE);
  for (const auto& [w, h] :
       {std::pair{4000u, 3000u}, std::pair{8000u, 6000u}, std::pair{20000u, 200u}}) {
    const double scale = segmentDetectionScale(w, h);
    EXPECT_LT(scale, LSD_DEFAULT_SCALE);
    // The working copy has as many pixels as the largest picture worked at the default scale.
    EXPECT_NEAR(scale * scale * w * h,
                LSD_DEFAULT_SCALE * LSD_DEFAULT_SCALE * LSD_FULL_SCALE_PIXELS, 1.0);
  }
}

TEST(LineSegmentDetectorOnAPhotograph, ACorridorHasManyLongSegments) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  const std::string path = testing::photoPath("P1020833.jpg");
  Image photo(1, 1, 8);
  ASSERT_TRUE(photo.loadImage(path.c_str()));
  photo.convertToRgb24();
  Picture picture{photo.width, photo.height,
                  std::vector<std::uint8_t>(std::size_t(photo.width) * photo.height)};
  for (std::uint32_t y = 0; y < photo.height; ++y) {
    for (std::uint32_t x = 0; x < photo.width; ++x) {
      const std::uint8_t* p = photo.rows[y] + 3 * x;
      picture.gray[std::size_t(y) * photo.width + x] =
          std::uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
    }
  }
  const std::vector<LineSegment> segments = detect(picture);
  std::size_t longOnes = 0;
  for (const LineSegment& s : segments) {
    longOnes += s.length() >= 20.0f;
    EXPECT_GT(s.logNfa, 0.0f);
    for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
      EXPECT_TRUE(x >= -0.5f && x <= photo.width - 0.5f && y >= -0.5f && y <= photo.height - 0.5f);
    }
  }
  EXPECT_GT(segments.size(), 150u);
  EXPECT_GT(longOnes, 100u);
  EXPECT_GT(segments.front().length(), 150.0f);
}

}  // namespace
}  // namespace vorn
