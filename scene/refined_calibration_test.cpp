// Tests of the refined calibration: rotation and focal length of a known camera from its line
// segments, the box roles, the records of the axes, reassignment of lines, degenerate frames.
#include "scene/refined_calibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/settings.h"
#include "core/status.h"
#include "detect/angles.h"
#include "testing/refined_test_lines.h"

namespace vorn {
namespace {

constexpr std::uint32_t WIDTH = 640, HEIGHT = 480;
// The axes of a camera turned by yaw about y, pitch about x and roll about z (pixels frame).
std::array<Vector3, 3> axes(double yawDegrees, double pitchDegrees, double rollDegrees) {
  const double y = yawDegrees * DEGREE, p = pitchDegrees * DEGREE, r = rollDegrees * DEGREE;
  const auto turn = [&](Vector3 v) {
    v = {std::cos(y) * v[0] + std::sin(y) * v[2], v[1], -std::sin(y) * v[0] + std::cos(y) * v[2]};
    v = {v[0], std::cos(p) * v[1] - std::sin(p) * v[2], std::sin(p) * v[1] + std::cos(p) * v[2]};
    return Vector3{std::cos(r) * v[0] - std::sin(r) * v[1], std::sin(r) * v[0] + std::cos(r) * v[1],
                   v[2]};
  };
  return {turn({1, 0, 0}), turn({0, 1, 0}), turn({0, 0, 1})};
}

// The direction a true axis has on the f0 hemisphere, turned by `errorDegrees` about the
// optical axis's normal to it (as a searched point is a little off).
Vector3 onHemisphere(const Vector3& axis, double f0, double focal, double errorDegrees) {
  Vector3 a = normalised({axis[0] * focal, axis[1] * focal, axis[2] * f0});
  if (a[2] < 0) a = {-a[0], -a[1], -a[2]};
  const Vector3 side = normalised(cross(a, {0.3, 0.5, 0.8}));
  const double e = errorDegrees * DEGREE;
  return normalised({a[0] + e * side[0], a[1] + e * side[1], a[2] + e * side[2]});
}

struct Scene {
  std::vector<SupportedLine> lines;
  RefinedVanishingPoints frame;
};

// 20 segments per axis (the first `clustered` of them in the frame's clusters), clutter
// segments in no cluster, and a frame a degree or two off with a focal length 8 % off.
Scene sceneOf(const std::array<Vector3, 3>& truth, double focal, int axisCount, int clustered,
              int clutter) {
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  const PixelCamera camera{hemisphere.cx, hemisphere.cy, focal};
  Scene scene;
  for (int k = 0; k < 3; ++k) {
    if (k < axisCount) {
      const auto family = testing::segmentsToward(truth[std::size_t(k)], camera, WIDTH, HEIGHT,
                                                  20, 0.05, unsigned(21 + k));
      for (int i = 0; i < int(family.size()); ++i) {
        if (i < clustered) {
          scene.frame.frame[std::size_t(k)].lines.push_back(std::uint32_t(scene.lines.size()));
        }
        scene.lines.push_back(family[std::size_t(i)]);
      }
    }
    scene.frame.frame[std::size_t(k)].direction =
        onHemisphere(truth[std::size_t(k)], hemisphere.focal, focal, 1.5 - k);
  }
  const auto noise = testing::clutterSegments(WIDTH, HEIGHT, clutter, 9);
  scene.lines.insert(scene.lines.end(), noise.begin(), noise.end());
  scene.frame.focal = focal * 1.08;
  scene.frame.triple = axisCount == 3;
  return scene;
}

Vector3 rotationColumn(const RefinedCalibration& c, int k) {
  return {c.rotation[k], c.rotation[3 + k], c.rotation[6 + k]};
}

double angleDegrees(const Vector3& a, const Vector3& b) {
  return std::acos(std::min(1.0, dot(normalised(a), normalised(b)))) / DEGREE;
}

// The calibrated columns against the true axes in the scene's camera frame (y up, looking along
// -z), c1 the true vertical pointing up, c2 `front` toward the viewer.
void expectRoles(const RefinedCalibration& c, const std::array<Vector3, 3>& truth, int front,
                 double toleranceDegrees) {
  const auto camera = [](const Vector3& v) { return Vector3{v[0], -v[1], -v[2]}; };
  Vector3 up = camera(truth[1]), toward = camera(truth[std::size_t(front)]);
  if (up[1] < 0) up = {-up[0], -up[1], -up[2]};
  if (toward[2] < 0) toward = {-toward[0], -toward[1], -toward[2]};
  EXPECT_LT(angleDegrees(rotationColumn(c, 1), up), toleranceDegrees);
  EXPECT_LT(angleDegrees(rotationColumn(c, 2), toward), toleranceDegrees);
  EXPECT_LT(angleDegrees(rotationColumn(c, 0), cross(up, toward)), toleranceDegrees);
  // Orthonormal and right-handed.
  const Vector3 c0 = rotationColumn(c, 0), c1 = rotationColumn(c, 1), c2 = rotationColumn(c, 2);
  EXPECT_NEAR(dot(cross(c0, c1), c2), 1.0, 1e-5);
}

TEST(RefinedCalibration, RecoversTheCameraOfItsLines) {
  struct Case {
    const char* name;
    double yaw, pitch, roll, focal;
    int axisCount, front;
  };
  const Case cases[] = {{"three finite", 35, 12, 5, 560, 3, 2},
                        {"facing the x axis", 62, -10, 0, 620, 3, 0},
                        {"a pair and its cross product", 30, 0, 3, 520, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<Vector3, 3> truth = axes(c.yaw, c.pitch, c.roll);
    // The pair: the x and z axes; the vertical comes from their cross product.
    const std::array<Vector3, 3> ordered =
        c.axisCount == 3 ? truth : std::array<Vector3, 3>{truth[0], truth[2], truth[1]};
    const Scene scene = sceneOf(ordered, c.focal, c.axisCount, 20, 30);
    RefinedCalibration result;
    ASSERT_TRUE(calibrateRefined(result, scene.frame, scene.lines, WIDTH, HEIGHT, 1.525f));
    // The lines are off by up to 0.05 degrees and the prior pulls toward the selection's focal
    // length, 8 % off.
    EXPECT_NEAR(result.focalLength, c.focal / 240.0, c.focal / 240.0 * 0.01);
    EXPECT_NEAR(result.detectedFov, 2 * std::atan(240.0 / c.focal) / DEGREE, 0.4);
    expectRoles(result, truth, c.front, 0.25);
  }
}

TEST(RefinedCalibration, LinesLeftOutOfTheClustersAreReassigned) {
  const std::array<Vector3, 3> truth = axes(35, 12, 0);
  // Only 8 of the 20 lines of each axis in the clusters.
  const Scene scene = sceneOf(truth, 560, 3, 8, 30);
  RefinedCalibration result;
  ASSERT_TRUE(calibrateRefined(result, scene.frame, scene.lines, WIDTH, HEIGHT, 1.525f));
  std::size_t explained = 0;
  for (int k = 0; k < 3; ++k) explained += result.lines[std::size_t(k)].size();
  EXPECT_GE(explained, 57u);       // nearly all 60 lines of the axes
  EXPECT_LE(explained, 60u + 3u);  // and hardly any clutter
  EXPECT_EQ(explained + result.lines[3].size(), scene.lines.size());
  expectRoles(result, truth, 2, 0.25);
}

TEST(RefinedCalibration, RecordsOfTheAxesFiniteFirst) {
  // Level camera: the vertical is at infinity.
  const std::array<Vector3, 3> truth = axes(30, 0, 0);
  const Scene scene = sceneOf(truth, 560, 3, 20, 0);
  RefinedCalibration result;
  ASSERT_TRUE(calibrateRefined(result, scene.frame, scene.lines, WIDTH, HEIGHT, 1.525f));
  EXPECT_EQ(result.infinite[0], 0);
  EXPECT_EQ(result.infinite[1], 0);
  EXPECT_EQ(result.infinite[2], 1);
  // The vertical's direction, y up on the picture.
  EXPECT_NEAR(std::fabs(result.points[2].y), 1.0, 1e-4);
  // The finite ones where the true axes image: x (role 0) then z (role 2).
  const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
  for (int i = 0; i < 2; ++i) {
    const Vector3& axis = truth[std::size_t(i == 0 ? 0 : 2)];
    EXPECT_NEAR(result.points[i].x, hemisphere.cx + 560 * axis[0] / axis[2], 4.0);
    EXPECT_NEAR(result.points[i].y, hemisphere.cy + 560 * axis[1] / axis[2], 4.0);
    EXPECT_LT(result.points[i].theta, 1.525f);
  }
  // Each record's lines are those of its axis.
  EXPECT_EQ(result.lines[0].size(), 20u);
  EXPECT_EQ(result.lines[0].front(), 0u);
  EXPECT_EQ(result.lines[1].front(), 40u);
  EXPECT_EQ(result.lines[2].front(), 20u);
}

// A corridor seen straight on: lines toward the centre, verticals and horizontals. The frame is
// the pair of infinite axes, as the search finds it, with the depth axis their cross product.
// Nothing in the lines tells the focal length: it stays the field of view setting's, and the
// finite point stays where the depth axis images.
TEST(RefinedCalibration, OnePointViewsKeepTheFieldOfViewSetting) {
  struct Case {
    double yaw, focal, settingFov;
  };
  for (const Case& c : {Case{0, 560, 48}, Case{1, 400, 60}, Case{-0.5, 700, 35}}) {
    SCOPED_TRACE(c.focal);
    const std::array<Vector3, 3> truth = axes(c.yaw, 0, 0);
    // x and y at infinity (for the small yaws, x so far out that it makes no difference), z
    // finite.
    Scene scene = sceneOf(truth, c.focal, 3, 20, 20);
    scene.frame.triple = false;
    scene.frame.frame[2].lines.clear();
    setFieldOfView(float(c.settingFov));
    RefinedCalibration result;
    ASSERT_TRUE(calibrateRefined(result, scene.frame, scene.lines, WIDTH, HEIGHT, 1.525f));
    EXPECT_EQ(result.focalSource, FocalSource::ASSUMED);
    EXPECT_EQ(result.detectedFov, float(c.settingFov));
    EXPECT_FLOAT_EQ(result.focalLength, float(1 / std::tan(c.settingFov / 2 * DEGREE)));
    ASSERT_EQ(result.infinite[0], 0);
    const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
    const Vector3& depth = truth[2];
    EXPECT_NEAR(result.points[0].x, hemisphere.cx + c.focal * depth[0] / depth[2], 1.0);
    EXPECT_NEAR(result.points[0].y, hemisphere.cy + c.focal * depth[1] / depth[2], 1.0);
  }
  setFieldOfView(Settings{}.fieldOfView);
}

// The prior a photograph brings: in a one-point view the focal length is the prior's whatever
// its source, and the finite point stays where the depth axis images at it; in a view of three
// finite points a given focal length is kept as it is, an EXIF one pulls the fit toward it.
TEST(RefinedCalibration, TheFocalPriorOfThePhotograph) {
  struct Case {
    const char* name;
    double yaw, pitch, focal;  // the true camera
    int axisCount;
    FocalSource source;
    double priorFocal;
    double expectedFocal, tolerance;  // pixels
    FocalSource expectedSource;
  };
  const Case cases[] = {
      {"one point, exif", 0, 0, 560, 1, FocalSource::EXIF, 800, 800, 1e-3, FocalSource::EXIF},
      {"one point, given", 1, 0, 400, 1, FocalSource::GIVEN, 450, 450, 1e-3, FocalSource::GIVEN},
      // The setting's own field of view (48 degrees by default).
      {"one point, setting", 0, 0, 560, 1, FocalSource::ASSUMED, 539.05, 539.05, 0.01,
       FocalSource::ASSUMED},
      // The lines measure 560 well; the given focal length stays.
      {"three points, given", 30, 15, 560, 3, FocalSource::GIVEN, 600, 600, 1e-3,
       FocalSource::GIVEN},
      // An EXIF prior at the true focal length against a selection 8 % off.
      {"three points, exif", 30, 15, 560, 3, FocalSource::EXIF, 560, 560, 3.0,
       FocalSource::EXIF},
      {"three points, setting", 30, 15, 560, 3, FocalSource::ASSUMED, 700, 560, 6.0,
       FocalSource::MEASURED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<Vector3, 3> truth = axes(c.yaw, c.pitch, 0);
    Scene scene = sceneOf(truth, c.focal, 3, 20, 20);
    if (c.axisCount == 1) {
      scene.frame.triple = false;
      scene.frame.frame[2].lines.clear();
    }
    FocalPrior prior;
    prior.pixels = c.priorFocal;
    prior.source = c.source;
    RefinedCalibration result;
    ASSERT_TRUE(
        calibrateRefined(result, scene.frame, scene.lines, WIDTH, HEIGHT, 1.525f, &prior));
    EXPECT_EQ(result.focalSource, c.expectedSource);
    EXPECT_NEAR(result.focalLength * HEIGHT / 2.0, c.expectedFocal, c.tolerance);
    if (c.axisCount == 1) {
      ASSERT_EQ(result.infinite[0], 0);
      const PixelCamera hemisphere = hemispherePixelCamera(WIDTH, HEIGHT);
      const Vector3& depth = truth[2];
      EXPECT_NEAR(result.points[0].x, hemisphere.cx + c.focal * depth[0] / depth[2], 1.0);
      EXPECT_NEAR(result.points[0].y, hemisphere.cy + c.focal * depth[1] / depth[2], 1.0);
    }
  }
}

TEST(RefinedCalibration, DegenerateFramesStillGiveARotation) {
  RefinedVanishingPoints frame;
  for (auto& point : frame.frame) point.direction = {0.2, 0.1, 0.97};
  frame.focal = 0;  // no selection
  RefinedCalibration result;
  ASSERT_TRUE(calibrateRefined(result, frame, {}, WIDTH, HEIGHT, 1.525f));
  EXPECT_TRUE(std::isfinite(result.focalLength));
  EXPECT_GT(result.focalLength, 0.0f);
  const Vector3 c0 = rotationColumn(result, 0), c1 = rotationColumn(result, 1),
                c2 = rotationColumn(result, 2);
  EXPECT_NEAR(dot(cross(c0, c1), c2), 1.0, 1e-5);
  EXPECT_GE(c1[1], 0.0);
  EXPECT_GE(c2[2], 0.0);
}

TEST(RefinedCalibration, InvalidArguments) {
  RefinedVanishingPoints frame;
  frame.frame[1].lines = {3};
  RefinedCalibration result;
  result.focalLength = 7;
  const std::vector<SupportedLine> lines(2, testing::segmentLine(0, 0, 50, 50, 60));
  EXPECT_FALSE(calibrateRefined(result, frame, lines, WIDTH, HEIGHT, 1.525f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  frame.frame[1].lines.clear();
  EXPECT_FALSE(calibrateRefined(result, frame, lines, 0, HEIGHT, 1.525f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(result.focalLength, 7.0f);
}

}  // namespace
}  // namespace vorn
