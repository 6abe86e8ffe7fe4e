// Tests of the five thresholdings: hand-made magnitude profiles for the levels, the hysteresis
// rules and the point order, and random images against the rules written out plainly.
#include "detect/edge_thresholding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "core/status.h"
#include "detect/frei_chen.h"

namespace vorn {
namespace {

using Points = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// What one call left behind, copied into plain vectors that compare with ==. After a refused call
// `map` and `points` stay empty, so a test looks at `ok` before the other two.
struct Result {
  bool ok = false;
  std::vector<std::uint8_t> map;
  Points points;
};

// Runs one thresholding with a point array of the full capacity.
using Call = std::function<bool(std::unique_ptr<std::uint8_t[]>&, EdgePoint*, std::size_t&)>;

// The hysteresis thresholdings of zero crossings, in their array form.
using ArrayHysteresis = bool (*)(std::unique_ptr<std::uint8_t[]>&, EdgePoint*, std::size_t&,
                                 const std::uint8_t*, const float*, std::uint32_t, std::uint32_t,
                                 float, float);
// The threshold names are overloaded. The element type ArrayHysteresis picks the array forms here,
// since the list forms take a vector where this signature has a pointer and a count.
const ArrayHysteresis CROSSING_HYSTERESES[] = {thresholdHysteresis,
                                               thresholdHysteresisAllNeighbours};

// Gives the call an empty map and an array with room for width x height points, then copies out
// the map and the first `count` points. The points become pairs so that they can be compared
// directly with a literal list in the expected order.
Result run(std::uint32_t width, std::uint32_t height, const Call& call) {
  std::unique_ptr<std::uint8_t[]> map;
  std::vector<EdgePoint> points(std::size_t(width) * height);
  std::size_t count = 0;
  Result result;
  result.ok = call(map, points.data(), count);
  if (result.ok) {
    // `points` keeps its full size of width x height whatever `count` says, so its size is also
    // the byte length of the map. A unique_ptr to an array does not know its own length.
    result.map.assign(map.get(), map.get() + points.size());
    for (std::size_t i = 0; i < count; ++i) result.points.push_back({points[i].x, points[i].y});
  }
  return result;
}

// Builds the map expected for a list of points, row by row: in an image 8 wide, (3, 1) sets byte 1
// * 8 + 3 = 11. The coordinates are not checked against the size.
std::vector<std::uint8_t> mapOf(std::uint32_t width, std::uint32_t height, const Points& points) {
  std::vector<std::uint8_t> map(std::size_t(width) * height, 0);
  for (const auto& [x, y] : points) map[std::size_t(y) * width + x] = 1;
  return map;
}

// A gray image whose rows all have the increments d[x] = g[x + 1] - g[x]: the Frei-Chen
// magnitude at column x is then (2c + e) |d[x-1] + d[x]| = 0.99999 |d[x-1] + d[x]|.
std::vector<float> profile(const std::vector<float>& increments, std::uint32_t height) {
  // n increments join n + 1 columns, so the nine increments used below give the width of 10 that
  // those tests write out as W.
  const std::size_t width = increments.size() + 1;
  std::vector<float> gray(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    // Starting each row from the same value makes the rows identical, so there is no vertical
    // gradient and the magnitude comes from the increments alone. With {0, 0, 0, 30, -20, ...} the
    // row runs 100, 100, 100, 100, 130, 110, ...
    float g = 100.0f;
    for (std::size_t x = 0; x < width; ++x) {
      gray[y * width + x] = g;
      // The last column has no increment after it; without the test this would read past the end
      // of `increments`.
      if (x < increments.size()) g += increments[x];
    }
  }
  return gray;
}

// Column 3 is both strong and a crossing and is kept. Column 4 is strong but no crossing, and
// column 6 is an interior crossing of magnitude 0, so each fails one of the two conditions.
TEST(ThresholdSimple, KeepsStrongInteriorCrossingsOnly) {
  // Step between columns 3 and 4: magnitude 254.997 at columns 3 and 4, 0 elsewhere.
  constexpr std::uint32_t W = 8, H = 5;
  std::vector<float> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 4 ? 255.0f : 0.0f;
  std::vector<std::uint8_t> crossings(W * H, 0);
  // The crossings run through rows 0 and 4 as well, so the expected points, rows 1 to 3, also show
  // that the border rows are left out.
  for (std::size_t y = 0; y < H; ++y) crossings[y * W + 3] = crossings[y * W + 6] = 1;
  const Result r = run(W, H, [&](auto& map, EdgePoint* p, std::size_t& n) {
    return thresholdSimple(map, p, n, crossings.data(), gray.data(), W, H, 20.0f);
  });
  ASSERT_TRUE(r.ok);
  const Points expected = {{3, 1}, {3, 2}, {3, 3}};
  EXPECT_EQ(r.points, expected);
  EXPECT_EQ(r.map, mapOf(W, H, expected));
}

TEST(ThresholdSimple, ComparisonsAreStrict) {
  // With Y = 0 the magnitude is |X| exactly, so a level equal to it is not passed. One pixel is
  // in the 16-pixel steps, one in the rest of the row.
  constexpr std::uint32_t W = 40, H = 3;
  std::vector<float> gx(W * H, 0.0f), gy(W * H, 0.0f);
  // Row 1 is the only interior row of the three. The opposite signs check that the magnitude and
  // not the signed X is compared with the level.
  gx[W + 5] = 33.25f, gx[W + 35] = -33.25f;
  // The second level is the next float below 33.25, the closest one that the magnitude still
  // passes. The first pair fixes the element type, and the second pair of braces converts to it.
  for (const auto& [level, kept] :
       {std::pair{33.25f, false}, {std::nextafter(33.25f, 0.0f), true}}) {
    // `level = level` makes a copy under the same name, because a C++17 lambda cannot capture a
    // structured binding directly.
    const Result r = run(W, H, [&, level = level](auto& map, EdgePoint* p, std::size_t& n) {
      return thresholdGradientsSimple(map, p, n, gx.data(), gy.data(), W, H, level);
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.points, kept ? (Points{{5, 1}, {35, 1}}) : Points{}) << level;
  }

  // The same with the magnitude of a gray step (columns 7 and 8) at the crossings.
  std::vector<float> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 8 ? 90.0f : 0.0f;
  // Every pixel is a crossing, so the level alone decides which interior pixels are kept.
  const std::vector<std::uint8_t> crossings(W * H, 1);
  // At columns 7 and 8 the two sides differ by 90 in all three rows of the neighbourhood: twice
  // with the corner weight, hence 180, and once with the edge weight. The level has to be this
  // exact float, so the next assertion checks that freiChenMagnitude returns the same value before
  // the strict comparison is tried.
  const float step = std::fabs(FREI_CHEN_CORNER * -180.0f + FREI_CHEN_EDGE * -90.0f);
  ASSERT_EQ(freiChenMagnitude(gray.data(), W, H, 7, 1), double(step));
  for (const auto& [level, kept] : {std::pair{step, false}, {std::nextafter(step, 0.0f), true}}) {
    const Result r = run(W, H, [&, level = level](auto& map, EdgePoint* p, std::size_t& n) {
      return thresholdSimple(map, p, n, crossings.data(), gray.data(), W, H, level);
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.points, kept ? (Points{{7, 1}, {8, 1}}) : Points{}) << level;
  }
}

TEST(ThresholdHysteresis, StrongWeakWeakKeepsTheFirstWeakOnly) {
  // Magnitudes 30 (strong), 10 (weak), 10 (weak) at columns 3, 4, 5 of crossings in row 3.
  constexpr std::uint32_t H = 7;
  // The sums of adjacent increments give the magnitudes: column 3 has 0 + 30, column 4 has 30 -
  // 20, column 5 has -20 + 30, and columns 6 to 8 have 0. Pixel (5, 3) therefore touches the weak
  // (4, 3) but no strong pixel, and both variants must drop it.
  const std::vector<float> gray = profile({0, 0, 0, 30, -20, 30, -30, 30, -30}, H);
  const std::uint32_t W = 10;
  std::vector<std::uint8_t> crossings(W * H, 0);
  for (std::size_t x : {3, 4, 5}) crossings[3 * W + x] = 1;
  for (ArrayHysteresis threshold : CROSSING_HYSTERESES) {
    const Result r = run(W, H, [&](auto& map, EdgePoint* p, std::size_t& n) {
      return threshold(map, p, n, crossings.data(), gray.data(), W, H, 5.0f, 20.0f);
    });
    ASSERT_TRUE(r.ok);
    const Points expected = {{3, 3}, {4, 3}};
    EXPECT_EQ(r.points, expected);
    EXPECT_EQ(r.map, mapOf(W, H, expected));
  }
}

TEST(ThresholdHysteresis, OnlyAllNeighboursCountsAStrongPixelThatIsNoCrossing) {
  // Column 3 strong (30) everywhere but no crossing; the weak crossing (4, 3) beside it.
  constexpr std::uint32_t H = 7;
  // Here column 5 has -20 + 20 = 0, which leaves column 4 with 10 as the only weak column, beside
  // the strong column 3.
  const std::vector<float> gray = profile({0, 0, 0, 30, -20, 20, -20, 20, -20}, H);
  const std::uint32_t W = 10;
  std::vector<std::uint8_t> crossings(W * H, 0);
  crossings[3 * W + 4] = 1;
  // The single crossing has magnitude 10, below the high level of 20, so this variant finds no
  // strong pixel at all and keeps nothing. The other variant finds (3, 2), (3, 3) and (3, 4)
  // strong, which keeps (4, 3) but not the strong pixels themselves, as they are no crossings.
  const Result plain = run(W, H, [&](auto& map, EdgePoint* p, std::size_t& n) {
    return thresholdHysteresis(map, p, n, crossings.data(), gray.data(), W, H, 5.0f, 20.0f);
  });
  const Result all = run(W, H, [&](auto& map, EdgePoint* p, std::size_t& n) {
    return thresholdHysteresisAllNeighbours(map, p, n, crossings.data(), gray.data(), W, H, 5.0f,
                                            20.0f);
  });
  ASSERT_TRUE(plain.ok && all.ok);
  EXPECT_EQ(plain.points, Points{});
  EXPECT_EQ(all.points, (Points{{4, 3}}));
  EXPECT_EQ(all.map, mapOf(W, H, {{4, 3}}));
}

TEST(ThresholdGradientsHysteresis, PassOrderBordersAndTheMapOfStrongPixels) {
  // Magnitudes as X with Y = 0, low 5, high 20.
  constexpr std::uint32_t W = 9, H = 8;
  std::vector<float> gx(W * H, 0.0f), gy(W * H, 0.0f);
  auto set = [&](std::uint32_t x, std::uint32_t y, float m) { gx[y * W + x] = m; };
  set(5, 5, 30), set(4, 4, 10);  // weak before the strong one in row order
  set(2, 2, -25), set(1, 2, 10), set(2, 1, 10), set(3, 3, 20);  // second row and column never
  set(6, 2, 12), set(7, 2, 12);                                 // weak next to weak only
  // Pass 1 appends (2, 2) and (5, 5), pass 2 then (3, 3) and (4, 4), so (5, 5) comes before points
  // of earlier rows. Pass 2 covers columns 2 to 6 and rows 2 to 5, which leaves out (1, 2) and (2,
  // 1) although both touch the strong (2, 2).
  const Result r = run(W, H, [&](auto& map, EdgePoint* p, std::size_t& n) {
    return thresholdGradientsHysteresis(map, p, n, gx.data(), gy.data(), W, H, 5.0f, 20.0f);
  });
  ASSERT_TRUE(r.ok);
  // (3, 3) is exactly 20, so weak, and beside the strong (2, 2).
  EXPECT_EQ(r.points, (Points{{2, 2}, {5, 5}, {3, 3}, {4, 4}}));
  EXPECT_EQ(r.map, mapOf(W, H, {{2, 2}, {5, 5}}));
}

TEST(Thresholds, LevelsAndArgumentsAreChecked) {
  constexpr std::uint32_t W = 6, H = 6;
  // A flat image has magnitude 0 everywhere, which does not pass even level 0. Accepted calls keep
  // no crossing, and the checks concern only the result and the status.
  const std::vector<float> gray(W * H, 1.0f);
  const std::vector<std::uint8_t> crossings(W * H, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [level, ok] :
       {std::pair{-1.0f, false}, {360.7f, false}, {nan, false}, {0.0f, true}, {360.624f, true}}) {
    // The status is taken and dropped before the call, so that the one compared afterwards belongs
    // to this call and not to an earlier one.
    takeStatus();
    const Result r = run(W, H, [&, level = level](auto& map, EdgePoint* p, std::size_t& n) {
      return thresholdSimple(map, p, n, crossings.data(), gray.data(), W, H, level);
    });
    EXPECT_EQ(r.ok, ok) << level;
    EXPECT_EQ(takeStatus(), ok ? STATUS_OK : STATUS_INVALID_ARGUMENT) << level;
  }
  // Each refused pair breaks the rule low < high or one end of the range, or has a not-a-number
  // level. The last pair is the widest range allowed, with both ends included.
  for (const auto& [low, high, ok] : {std::tuple{-1.0f, 20.0f, false},
                                      {20.0f, 20.0f, false},
                                      {21.0f, 20.0f, false},
                                      {5.0f, 361.0f, false},
                                      {nan, 20.0f, false},
                                      {5.0f, nan, false},
                                      {0.0f, 360.624f, true}}) {
    for (ArrayHysteresis threshold : CROSSING_HYSTERESES) {
      takeStatus();
      const Result r = run(W, H, [&, low = low, high = high](auto& map, EdgePoint* p,
                                                             std::size_t& n) {
        return threshold(map, p, n, crossings.data(), gray.data(), W, H, low, high);
      });
      EXPECT_EQ(r.ok, ok) << low << " " << high;
      EXPECT_EQ(takeStatus(), ok ? STATUS_OK : STATUS_INVALID_ARGUMENT);
    }
    takeStatus();
    // The flat image serves as both the X and the Y gradient, as only the check of the levels
    // matters here.
    const Result r = run(W, H, [&, low = low, high = high](auto& map, EdgePoint* p,
                                                           std::size_t& n) {
      return thresholdGradientsHysteresis(map, p, n, gray.data(), gray.data(), W, H, low, high);
    });
    EXPECT_EQ(r.ok, ok);
    EXPECT_EQ(takeStatus(), ok ? STATUS_OK : STATUS_INVALID_ARGUMENT);
  }

  // Null inputs and zero sizes leave the map, the points and the count as they were.
  std::unique_ptr<std::uint8_t[]> map(new std::uint8_t[1]{42});
  EdgePoint point{7, 7};
  std::size_t count = 3;
  const float* g = gray.data();
  // Each call has exactly one bad argument, a null pointer or a zero size, and valid levels, so a
  // refusal can only come from that argument.
  const std::function<bool()> refused[] = {
      [&] { return thresholdSimple(map, nullptr, count, crossings.data(), g, W, H, 5.0f); },
      [&] { return thresholdSimple(map, &point, count, nullptr, g, W, H, 5.0f); },
      [&] { return thresholdSimple(map, &point, count, crossings.data(), nullptr, W, H, 5.0f); },
      [&] { return thresholdHysteresis(map, &point, count, crossings.data(), g, 0, H, 1, 5); },
      [&] { return thresholdHysteresisAllNeighbours(map, &point, count, nullptr, g, W, H, 1, 5); },
      [&] { return thresholdGradientsSimple(map, &point, count, g, nullptr, W, H, 5.0f); },
      [&] { return thresholdGradientsSimple(map, &point, count, g, g, W, 0, 5.0f); },
      [&] { return thresholdGradientsHysteresis(map, &point, count, nullptr, g, W, H, 1, 5); },
  };
  for (const auto& call : refused) {
    takeStatus();
    EXPECT_FALSE(call());
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
  EXPECT_EQ(map[0], 42);
  EXPECT_EQ(point.x, 7u);
  EXPECT_EQ(count, 3u);
}

TEST(Thresholds, TheInputMayBeThePreviousMap) {
  constexpr std::uint32_t W = 8, H = 5;
  std::vector<float> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 4 ? 255.0f : 0.0f;
  // The trailing () zeroes the bytes, so column 4, set next, holds the only crossings.
  std::unique_ptr<std::uint8_t[]> map(new std::uint8_t[W * H]());
  for (std::size_t y = 0; y < H; ++y) map[y * W + 4] = 1;
  std::vector<EdgePoint> points(W * H);
  std::size_t count = 0;
  // The crossings are read through a raw pointer into the array that `map` owns. Releasing or
  // overwriting that array before the last read would break this call; afterwards `map` owns the
  // new array and the old pointer is dead. The step makes column 4 strong, so rows 1 to 3 are
  // kept.
  ASSERT_TRUE(thresholdSimple(map, points.data(), count, map.get(), gray.data(), W, H, 20.0f));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(map[2 * W + 4], 1);
}

// --- Random images against the rules written out plainly. ---

struct Magnitudes {
  std::uint32_t width, height;
  std::vector<double> m;  // 0 on the border
  // There is no range check; callers must test the coordinates first, as `strong` below does.
  double at(std::uint32_t x, std::uint32_t y) const { return m[std::size_t(y) * width + x]; }
};

// One reference for three thresholdings. Crossings with `true` give thresholdHysteresis, crossings
// with `false` give thresholdHysteresisAllNeighbours, and a null `crossings`, which makes every
// pixel a candidate, gives thresholdGradientsHysteresis. Strength is worked out anew from the
// magnitudes at each question, so a weak-kept pixel can never count as strong for a later one.
Points referenceHysteresis(const Magnitudes& g, const std::vector<std::uint8_t>* crossings,
                           bool strongAtCrossingsOnly, double low, double high) {
  const std::uint32_t w = g.width, h = g.height;
  auto crossing = [&](std::uint32_t x, std::uint32_t y) {
    return crossings == nullptr || (*crossings)[std::size_t(y) * w + x] != 0;
  };
  auto strong = [&](std::uint32_t x, std::uint32_t y) {
    // The order matters: the coordinate tests come first and stop the evaluation before `at` could
    // read outside the image.
    return x >= 1 && y >= 1 && x + 1 < w && y + 1 < h && g.at(x, y) > high &&
           (!strongAtCrossingsOnly || crossing(x, y));
  };
  Points points;
  // Written as y + 1 < h because h - 1 would wrap around for an unsigned zero.
  for (std::uint32_t y = 1; y + 1 < h; ++y) {
    for (std::uint32_t x = 1; x + 1 < w; ++x) {
      // The second test matters when `strongAtCrossingsOnly` is false: a strong pixel that is no
      // crossing may then support its neighbours but is not kept itself.
      if (strong(x, y) && crossing(x, y)) points.push_back({x, y});
    }
  }
  // A width of 3 gives this pass no column and a width of 5 gives it column 2 alone. Starting at 2
  // also keeps x + dx and y + dy at 1 or more.
  for (std::uint32_t y = 2; y + 2 < h; ++y) {
    for (std::uint32_t x = 2; x + 2 < w; ++x) {
      if (strong(x, y) || !crossing(x, y) || !(g.at(x, y) > low)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        // The pixel itself, at dx = dy = 0, is tested too, without effect: strong pixels were
        // skipped above.
        for (int dx = -1; dx <= 1; ++dx) near = near || strong(x + dx, y + dy);
      }
      if (near) points.push_back({x, y});
    }
  }
  return points;
}

TEST(Thresholds, RandomImagesFollowTheRules) {
  // The fixed seed repeats the same images on every run with the same standard library.
  std::mt19937 random(17);
  std::uniform_int_distribution<int> level(0, 40), coin(0, 2);
  // The interior rows are 1, 3, 4, 15, 16, 19 and 35 pixels long: below, equal to and above one
  // 16-pixel step, with and without a rest.
  for (std::uint32_t width : {3u, 5u, 6u, 17u, 18u, 21u, 37u}) {
    const std::uint32_t height = 9;
    const std::size_t n = std::size_t(width) * height;
    std::vector<float> gray(n);
    std::vector<std::uint8_t> crossings(n);
    for (std::size_t i = 0; i < n; ++i) {
      gray[i] = float(level(random));
      // About a third of the pixels are no crossing; the others get 1, 2 or 3, since any non-zero
      // value must count as a crossing while the result map holds 1.
      crossings[i] = std::uint8_t(coin(random) == 0 ? 0 : coin(random) + 1);
    }
    std::vector<float> gx(n), gy(n);
    // The gray levels are whole numbers from 0 to 40, so the conversion to bytes loses nothing.
    // The gradients and freiChenMagnitude thus describe the same image, and one table of
    // magnitudes serves as reference for all five operations.
    std::vector<std::uint8_t> bytes(gray.begin(), gray.end());
    ASSERT_TRUE(freiChenGradients(gx.data(), gy.data(), bytes.data(), width, height));
    Magnitudes g{width, height, std::vector<double>(n)};
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        g.m[y * width + x] = freiChenMagnitude(gray.data(), width, height, x, y);
      }
    }
    // Levels with the float pre-test of the magnitude, and a low level of 0, which always
    // takes the double.
    for (const auto& [low, high] : {std::pair{4.0f, 14.0f}, {0.0f, 9.0f}}) {
      Points simple, gradients;
      for (std::uint32_t y = 1; y + 1 < height; ++y) {
        for (std::uint32_t x = 1; x + 1 < width; ++x) {
          if (g.at(x, y) > high && crossings[y * width + x] != 0) simple.push_back({x, y});
          if (g.at(x, y) > high) gradients.push_back({x, y});
        }
      }
      // Both forms: into an array of every pixel and into a list of the points alone.
      auto expect = [&](const auto& call, const Points& points, const Points& inMap) {
        const Result r = run(width, height, [&](auto& map, EdgePoint* array, std::size_t& count) {
          return call(map, array, count);
        });
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.points, points) << width;
        EXPECT_EQ(r.map, mapOf(width, height, inMap)) << width;
        std::unique_ptr<std::uint8_t[]> map;
        // The list starts with a stale point, which would show up in the comparison if the list
        // form appended instead of replacing.
        std::vector<EdgePoint> list{{9, 9}};
        ASSERT_TRUE(call(map, list));
        Points listed;
        for (const EdgePoint& q : list) listed.push_back({q.x, q.y});
        EXPECT_EQ(listed, points) << width;
        EXPECT_TRUE(std::equal(r.map.begin(), r.map.end(), map.get())) << width;
      };
      expect(
          [&, high = high](auto& map, auto&... p) {
            return thresholdSimple(map, p..., crossings.data(), gray.data(), width, height, high);
          },
          simple, simple);
      expect(
          [&, high = high](auto& map, auto&... p) {
            return thresholdGradientsSimple(map, p..., gx.data(), gy.data(), width, height, high);
          },
          gradients, gradients);
      const Points plain = referenceHysteresis(g, &crossings, true, low, high);
      expect(
          [&, low = low, high = high](auto& map, auto&... p) {
            return thresholdHysteresis(map, p..., crossings.data(), gray.data(), width, height, low,
                                       high);
          },
          plain, plain);
      const Points all = referenceHysteresis(g, &crossings, false, low, high);
      expect(
          [&, low = low, high = high](auto& map, auto&... p) {
            return thresholdHysteresisAllNeighbours(map, p..., crossings.data(), gray.data(), width,
                                                    height, low, high);
          },
          all, all);
      const Points every = referenceHysteresis(g, nullptr, false, low, high);
      Points strongOnly;
      // `every` holds strong and weak-kept points together; those above the high level are the
      // ones the map must show.
      for (const auto& [x, y] : every) {
        if (g.at(x, y) > high) strongOnly.push_back({x, y});
      }
      // Guards against a comparison that passes without any weak-kept pixel. Narrower images are
      // exempt, as they may have none: at width 3 the second pass has no pixel to visit.
      if (width >= 17) {
        EXPECT_GT(every.size(), strongOnly.size()) << "no weak-kept pixel to check";
      }
      expect(
          [&, low = low, high = high](auto& map, auto&... p) {
            return thresholdGradientsHysteresis(map, p..., gx.data(), gy.data(), width, height, low,
                                                high);
          },
          every, strongOnly);
    }
  }
}

}  // namespace
}  // namespace vorn
