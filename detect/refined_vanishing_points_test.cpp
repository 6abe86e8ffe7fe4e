// Tests of the refined search: the orthogonal frame of synthetic segments from a known camera,
// with and without clutter, the pair and its cross product, and the failures.
#include "detect/refined_vanishing_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/settings.h"
#include "core/status.h"
#include "detect/angles.h"
#include "detect/hemisphere_hough.h"
#include "testing/refined_test_lines.h"

namespace vorn {
namespace {

// Shared by search and every test, so the cameras, the segments and the vote all refer to one
// picture size.
constexpr std::uint32_t WIDTH = 640, HEIGHT = 480;
// The fabs makes a direction and its opposite the same axis, so the result lies between 0 and 90.
// The min keeps a dot product that rounds to just above 1 from turning acos into NaN.
double angleDegrees(const Vector3& a, const Vector3& b) {
  return std::acos(std::min(1.0, std::fabs(dot(normalised(a), normalised(b))))) / DEGREE;
}

// The axes of a camera turned by yaw about y and pitch about x (pixels frame).
std::array<Vector3, 3> axes(double yawDegrees, double pitchDegrees) {
  // Yaw is applied first, then pitch. The second axis becomes (0, cos p, sin p): with pitch 0 its
  // z is 0 and its image point lies at infinity, while pitch 12 gives z = 0.21 and a finite point.
  const double y = yawDegrees * DEGREE, p = pitchDegrees * DEGREE;
  const auto turn = [&](Vector3 v) {
    // The braced value is complete before v is assigned, so the third component still reads the
    // old v[0].
    v = {std::cos(y) * v[0] + std::sin(y) * v[2], v[1], -std::sin(y) * v[0] + std::cos(y) * v[2]};
    return Vector3{v[0], std::cos(p) * v[1] - std::sin(p) * v[2],
                   std::sin(p) * v[1] + std::cos(p) * v[2]};
  };
  return {turn({1, 0, 0}), turn({0, 1, 0}), turn({0, 0, 1})};
}

struct Search {
  bool ok;
  StatusCode status;
  RefinedVanishingPoints result;
};

// Runs both stages as one: the main lines vote into the hemisphere, then the refined search reads
// those votes together with the supported lines. The cell counts, window and picture size must be
// the same in both calls, as the second reads the grid that the first laid out.
Search search(const std::vector<SupportedLine>& lines) {
  const Settings s;
  const std::vector<MainLine> main = supportedMainLines(lines);
  std::unique_ptr<std::uint32_t[]> hemisphere;
  std::uint32_t maximum = 0;
  // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; a failed
  // vote is recorded and the search still runs.
  EXPECT_TRUE(hemisphereHough(hemisphere, maximum, main.data(), nullptr,
                              std::uint32_t(main.size()), s.elevationCells, s.azimuthCells,
                              s.filterWindowSize, WIDTH, HEIGHT));
  Search out;
  out.ok = findRefinedVanishingPoints(out.result, hemisphere.get(), lines, nullptr,
                                      s.elevationCells, s.azimuthCells, s.filterWindowSize,
                                      WIDTH, HEIGHT, s.maxDistanceFromFiniteVp,
                                      s.infiniteVpAngle);
  // Taken straight after the search, so that it is the status of this call.
  out.status = takeStatus();
  return out;
}

// Only the first axisCount directions get segments. The families are appended in the order of the
// directions and the clutter last, so a line's index tells its origin; the duplicate test relies
// on this when it counts indices below 25 as the first family.
std::vector<SupportedLine> families(const std::array<Vector3, 3>& directions, int axisCount,
                                    const PixelCamera& camera, int clutter) {
  std::vector<SupportedLine> lines;
  for (int k = 0; k < axisCount; ++k) {
    const auto family = testing::segmentsToward(directions[std::size_t(k)], camera, WIDTH,
                                                HEIGHT, 25, 0.3, unsigned(11 + k));
    lines.insert(lines.end(), family.begin(), family.end());
  }
  const auto noise = testing::clutterSegments(WIDTH, HEIGHT, clutter, 5);
  lines.insert(lines.end(), noise.begin(), noise.end());
  return lines;
}

TEST(RefinedVanishingPoints, FindsTheOrthogonalFrameOfACameraWithClutter) {
  struct Case {
    const char* name;
    double yaw, pitch, focal;
    int clutter;
  };
  // Pitch 0 in the third case puts the vertical at infinity; the other cases have a pitch and a
  // yaw, which keep all three axes finite.
  const Case cases[] = {{"three finite", 35, 12, 560, 0},
                        {"three finite, clutter", 35, 12, 560, 40},
                        {"vertical at infinity, clutter", -28, 0, 700, 40},
                        {"wide, clutter", 20, -18, 420, 40}};
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<Vector3, 3> truth = axes(c.yaw, c.pitch);
    // Shares the principal point of the hemisphere camera but has its own focal length, which the
    // search has to recover.
    const PixelCamera camera{hemisphere.cx, hemisphere.cy, c.focal};
    const Search found = search(families(truth, 3, camera, c.clutter));
    ASSERT_TRUE(found.ok) << statusMessage(found.status);
    EXPECT_TRUE(found.result.triple);
    // A lower bound only, since clutter may add points beyond the three of the frame.
    EXPECT_GE(found.result.pointsFound, 3);
    // The focal grid has steps of 4 %.
    EXPECT_NEAR(found.result.focal / c.focal, 1.0, 0.05);
    // Each true axis is compared with all three points, so the order of the frame does not matter.
    // 90 is the largest value angleDegrees can return, hence the start of the minimum.
    for (const Vector3& axis : truth) {
      double nearest = 90;
      for (const DirectionCluster& point : found.result.frame) {
        // Frame directions are on the hemisphere of the nominal focal f0. They have to be
        // converted with the focal found before they can be compared with the axes of the camera.
        const Vector3 t = trueDirection(point.direction, hemisphere.focal, found.result.focal);
        nearest = std::min(nearest, angleDegrees(t, axis));
      }
      EXPECT_LT(nearest, 2.0);
    }
    for (const DirectionCluster& point : found.result.frame) {
      EXPECT_GE(point.lines.size(), 20u);
    }
  }
}

// A second family 5 degrees from a stronger one is a duplicate: it joins the stronger one,
// whose direction is refitted and its lines taken again around it; it never becomes a point
// of its own.
TEST(RefinedVanishingPoints, ADuplicateJoinsTheEarlierPoint) {
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  const std::array<Vector3, 3> truth = axes(35, 12);
  const PixelCamera camera{hemisphere.cx, hemisphere.cy, 560};
  // No clutter here, so the count of exactly three points below is a fair test.
  std::vector<SupportedLine> lines = families(truth, 3, camera, 0);
  // Turned by 5 degrees on the f0 hemisphere, about the vertical.
  const Vector3 strong = normalised({truth[0][0] * 560, truth[0][1] * 560, truth[0][2] * hemisphere.focal});
  const double a = 5 * DEGREE;
  const Vector3 near = {std::cos(a) * strong[0] + std::sin(a) * strong[2], strong[1],
                        -std::sin(a) * strong[0] + std::cos(a) * strong[2]};
  // The direction is already expressed on the f0 hemisphere, so its segments are made with that
  // camera and not with the one of focal 560. Added last, they leave the indices of the strong
  // family at 0 to 24.
  const auto weak = testing::segmentsToward(near, hemisphere, WIDTH, HEIGHT, 8, 0.2, 31);
  lines.insert(lines.end(), weak.begin(), weak.end());
  const Search found = search(lines);
  ASSERT_TRUE(found.ok) << statusMessage(found.status);
  ASSERT_TRUE(found.result.triple);
  // The weak family found on its own would make a fourth point.
  EXPECT_EQ(found.result.pointsFound, 3);
  int nearStrong = 0;
  for (const DirectionCluster& point : found.result.frame) {
    EXPECT_GT(angleDegrees(point.direction, near), 1.0);
    if (angleDegrees(point.direction, strong) < 1.0) {
      ++nearStrong;
      // All 25 lines of the strong family are its own.
      int own = 0;
      // Counts the strong family only; lines of the weak one may be in the list too without
      // changing the result.
      for (const std::uint32_t i : point.lines) own += i < 25 ? 1 : 0;
      EXPECT_EQ(own, 25);
    }
  }
  EXPECT_EQ(nearStrong, 1);
}

TEST(RefinedVanishingPoints, TwoFamiliesGiveAPairAndItsCrossProduct) {
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  const std::array<Vector3, 3> truth = axes(40, 0);
  const PixelCamera camera{hemisphere.cx, hemisphere.cy, 500};
  // The left and right families only.
  const std::array<Vector3, 3> horizontal = {truth[0], truth[2], truth[1]};
  // The vertical is third in the list and the axis count is 2, so no segment points to it and the
  // search must derive it.
  const Search found = search(families(horizontal, 2, camera, 10));
  ASSERT_TRUE(found.ok) << statusMessage(found.status);
  EXPECT_FALSE(found.result.triple);
  const auto& frame = found.result.frame;
  EXPECT_TRUE(frame[2].lines.empty());
  const Vector3 a = trueDirection(frame[0].direction, hemisphere.focal, found.result.focal);
  const Vector3 b = trueDirection(frame[1].direction, hemisphere.focal, found.result.focal);
  const Vector3 c = trueDirection(frame[2].direction, hemisphere.focal, found.result.focal);
  // The pair is measured from segments, hence 5 degrees of tolerance; the third direction is
  // computed from the pair, so its right angles hold to rounding.
  EXPECT_NEAR(angleDegrees(a, b), 90.0, 5.0);
  EXPECT_NEAR(angleDegrees(a, c), 90.0, 1e-6);
  EXPECT_NEAR(angleDegrees(b, c), 90.0, 1e-6);
  EXPECT_LT(angleDegrees(c, truth[1]), 3.0);  // the third is the vertical
  EXPECT_GE(frame[2].direction[2], 0.0);
}

TEST(RefinedVanishingPoints, OneFamilyOrNoLinesFail) {
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  const PixelCamera camera{hemisphere.cx, hemisphere.cy, 500};
  const Search one = search(testing::segmentsToward(axes(30, 10)[0], camera, WIDTH, HEIGHT, 30,
                                                    0.2, 3));
  EXPECT_FALSE(one.ok);
  EXPECT_EQ(one.status, STATUS_NO_THREE_VPS);

  RefinedVanishingPoints result;
  // The pointer is not null and the settings are those of search, which leaves the empty list of
  // lines as the reason for the refusal.
  std::uint32_t cell = 0;
  const Settings s;
  EXPECT_FALSE(findRefinedVanishingPoints(result, &cell, {}, nullptr, s.elevationCells,
                                          s.azimuthCells, s.filterWindowSize, WIDTH, HEIGHT,
                                          s.maxDistanceFromFiniteVp, s.infiniteVpAngle));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

TEST(RefinedVanishingPoints, FitDirectionMeetsTheLinesAndNominalFocal) {
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  const Vector3 v = normalised({0.6, -0.2, 0.5});
  const std::vector<SupportedLine> lines =
      testing::segmentsToward(v, hemisphere, WIDTH, HEIGHT, 12, 0.0, 4);
  std::vector<std::uint32_t> all(lines.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  // The direction passed in, (0, 0, 1), is about 52 degrees from v, so a result within 0.01 can
  // only come from the lines.
  EXPECT_LT(angleDegrees(fitDirection(lines, all, hemisphere, {0, 0, 1}), v), 0.01);
  // One line alone keeps the direction given.
  const Vector3 kept = fitDirection(lines, {0}, hemisphere, {0, 0, 1});
  EXPECT_EQ(kept[2], 1.0);
  EXPECT_NEAR(nominalFocal(480), 240.0 / std::tan(24 * DEGREE), 1e-9);
}

}  // namespace
}  // namespace vorn
