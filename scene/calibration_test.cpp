#include "scene/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/settings.h"
#include "core/status.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

constexpr std::uint32_t W = 640, H = 480;
constexpr std::uint8_t F = 0, I = 1;
constexpr float SENTINEL = -7.0f;

// A finite point at normalised image coordinates (x, y): the image height spans -1..1, y up.
VanishingPoint finiteAt(double x, double y) {
  return {0.0f, 0.0f, float((x * H + W) / 2.0), float((H - y * H) / 2.0)};
}
VanishingPoint direction(float dx, float dy) { return {0.0f, 1.5707964f, dx, dy}; }

struct Output {
  float focalLength = SENTINEL;
  float fov = SENTINEL;
  float rotation[9] = {SENTINEL, SENTINEL, SENTINEL, SENTINEL, SENTINEL,
                       SENTINEL, SENTINEL, SENTINEL, SENTINEL};

  bool untouched() const {
    return focalLength == SENTINEL && fov == SENTINEL &&
           std::all_of(rotation, rotation + 9, [](float r) { return r == SENTINEL; });
  }
  // Column c of the rotation.
  std::array<double, 3> column(int c) const {
    return {rotation[c], rotation[3 + c], rotation[6 + c]};
  }
};

class Calibration : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = currentSettings();
    takeStatus();
  }
  void TearDown() override { setSettings(saved_); }

  bool calibrate(const std::array<VanishingPoint, 3>& points,
                 const std::array<std::uint8_t, 3>& flags, std::uint32_t width = W,
                 std::uint32_t height = H) {
    return calibrateCamera(&out.focalLength, &out.fov, out.rotation, points.data(), flags.data(),
                           width, height);
  }

  Output out;

 private:
  Settings saved_;
};

// Every successful calibration must give a finite, orthonormal, right-handed frame.
void expectValidFrame(const Output& out) {
  ASSERT_TRUE(std::isfinite(out.focalLength));
  ASSERT_TRUE(std::isfinite(out.fov));
  EXPECT_GE(out.focalLength, 0.0f);
  for (float r : out.rotation) ASSERT_TRUE(std::isfinite(r));
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const auto ca = out.column(a), cb = out.column(b);
      const double d = ca[0] * cb[0] + ca[1] * cb[1] + ca[2] * cb[2];
      EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-5) << "columns " << a << ", " << b;
    }
  }
  const auto c0 = out.column(0), c1 = out.column(1), c2 = out.column(2);
  const double handedness = (c0[1] * c1[2] - c0[2] * c1[1]) * c2[0] +
                            (c0[2] * c1[0] - c0[0] * c1[2]) * c2[1] +
                            (c0[0] * c1[1] - c0[1] * c1[0]) * c2[2];
  EXPECT_NEAR(handedness, 1.0, 1e-5);
  EXPECT_GE(c1[1], 0.0) << "the up axis points down";
}

void expectRotation(const Output& out, const std::array<double, 9>& expected) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out.rotation[i], expected[i], 1e-6) << i;
}

TEST_F(Calibration, CentredFinitePointWithUprightDirectionsGivesTheIdentity) {
  setFieldOfView(48.0f);
  for (float vertical : {1.0f, -1.0f}) {  // a downward vertical direction is turned up first
    ASSERT_TRUE(calibrate({finiteAt(0, 0), direction(1, 0), direction(0, vertical)}, {F, I, I}));
    EXPECT_NEAR(out.focalLength, 2.2460368f, 1e-6);
    EXPECT_EQ(out.fov, 48.0f);
    expectRotation(out, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  }
}

TEST_F(Calibration, OnlyTheSecondFlagDecidesForOneFinitePoint) {
  setFieldOfView(48.0f);
  // (finite, infinite, finite) is the one-finite case: the third record is read as a direction.
  ASSERT_TRUE(calibrate({finiteAt(0, 0), direction(1, 0), direction(0, 1)}, {F, I, F}));
  EXPECT_EQ(out.fov, 48.0f);
  expectRotation(out, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST_F(Calibration, TwoPointsOnTheHorizonEitherWayRound) {
  const double a = 0.5, s = std::sqrt(0.5);
  for (double sign : {1.0, -1.0}) {
    ASSERT_TRUE(
        calibrate({finiteAt(-sign * a, 0), finiteAt(sign * a, 0), direction(0, 1)}, {F, F, I}));
    EXPECT_FLOAT_EQ(out.focalLength, 0.5f);
    EXPECT_FLOAT_EQ(out.fov, float(2.0 * std::atan(2.0) * DEGREES_PER_RADIAN));
    // c0 = (1, 0, -1)/sqrt 2, c1 = (0, 1, 0), c2 = (1, 0, 1)/sqrt 2, as columns.
    expectRotation(out, {s, 0, s, 0, 1, 0, -s, 0, s});
  }
}

TEST_F(Calibration, FirstPointInfiniteFailsWithoutTouchingTheOutputs) {
  for (const auto& flags : {std::array<std::uint8_t, 3>{I, F, F}, {I, I, I}, {I, F, I}}) {
    EXPECT_FALSE(calibrate({finiteAt(0, 0), finiteAt(1, 0), finiteAt(0, 1)}, flags));
    EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
    EXPECT_TRUE(out.untouched());
  }
}

TEST_F(Calibration, MissingArgumentsAndZeroSizesAreInvalid) {
  const std::array<VanishingPoint, 3> points = {finiteAt(0, 0), direction(1, 0), direction(0, 1)};
  const std::array<std::uint8_t, 3> flags = {F, I, I};
  float f = SENTINEL, fov = SENTINEL, r[9] = {};
  EXPECT_FALSE(calibrateCamera(nullptr, &fov, r, points.data(), flags.data(), W, H));
  EXPECT_FALSE(calibrateCamera(&f, nullptr, r, points.data(), flags.data(), W, H));
  EXPECT_FALSE(calibrateCamera(&f, &fov, nullptr, points.data(), flags.data(), W, H));
  EXPECT_FALSE(calibrateCamera(&f, &fov, r, nullptr, flags.data(), W, H));
  EXPECT_FALSE(calibrateCamera(&f, &fov, r, points.data(), nullptr, W, H));
  EXPECT_FALSE(calibrateCamera(&f, &fov, r, points.data(), flags.data(), 0, H));
  EXPECT_FALSE(calibrateCamera(&f, &fov, r, points.data(), flags.data(), W, 0));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(f, SENTINEL);
  EXPECT_EQ(fov, SENTINEL);
}

// The three cases against a known camera: its true vanishing points, in every order the search
// could deliver them, give back its focal length and (up to a quarter turn of the box about the
// vertical) its rotation. The records hold pixel positions in single precision, a few hundredths
// of a pixel at most for the far points, which bounds the error to about 1e-5 relative and
// thousandths of a degree.
struct KnownCamera {
  const char* name;
  double pan, tilt, roll, fov;
  int finiteCount;
};
void PrintTo(const KnownCamera& camera, std::ostream* out) { *out << camera.name; }

class CalibrationOfKnownCamera : public Calibration,
                                 public ::testing::WithParamInterface<KnownCamera> {};

TEST_P(CalibrationOfKnownCamera, RecoversFocalLengthAndRotation) {
  const KnownCamera& known = GetParam();
  testing::SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(known.fov);
  camera.rotation = testing::cameraRotation(known.pan, known.tilt, known.roll);
  setFieldOfView(float(known.fov));
  const testing::TrueVanishingPoints truth = testing::trueVanishingPoints(camera);
  ASSERT_EQ(truth.finiteCount, known.finiteCount);

  std::array<int, 3> order = {0, 1, 2};
  do {
    // Finite points come first from the search, each type in any order.
    if (*std::max_element(order.begin(), order.begin() + known.finiteCount) >= known.finiteCount)
      continue;
    std::array<VanishingPoint, 3> points;
    std::array<std::uint8_t, 3> flags;
    for (int i = 0; i < 3; ++i)
      points[i] = truth.points[order[i]], flags[i] = truth.infinite[order[i]];
    ASSERT_TRUE(calibrate(points, flags)) << takeStatus();
    expectValidFrame(out);
    EXPECT_NEAR(out.focalLength, camera.focalLength, 1e-5 * camera.focalLength);
    EXPECT_NEAR(out.fov, known.fov, 1e-3);
    EXPECT_LT(testing::rotationErrorDegrees(out.rotation, camera), 2e-3)
        << "order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationOfKnownCamera,
                         ::testing::Values(KnownCamera{"OneFiniteRolled", 0, 0, 12, 48, 1},
                                           KnownCamera{"OneFiniteWide", 0, 0, -30, 75, 1},
                                           KnownCamera{"TwoFinitePannedLeft", 25, 0, 0, 60, 2},
                                           KnownCamera{"TwoFinitePannedRight", -35, 0, 0, 40, 2},
                                           KnownCamera{"ThreeFinite", 30, 12, 5, 55, 3},
                                           KnownCamera{"ThreeFiniteLookingDown", -20, -25, -8, 65,
                                                       3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calibration, ThreePointsWithoutARealFocalPairFail) {
  // All on one side of the centre: every product of positions is positive.
  EXPECT_FALSE(calibrate({finiteAt(0.5, 0), finiteAt(1, 0.1), finiteAt(2, -0.1)}, {F, F, F}));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_TRUE(out.untouched());
  // Three coinciding points.
  EXPECT_FALSE(calibrate({finiteAt(0.4, 0.3), finiteAt(0.4, 0.3), finiteAt(0.4, 0.3)}, {F, F, F}));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_TRUE(out.untouched());
}

TEST_F(Calibration, ThreePointsUseOnlyPairsWithARealFocalLength) {
  // Pair (0, 1) has a positive product, two coincide, or one point sits at the centre: the pair
  // is passed over and a usable one chosen.
  const std::array<VanishingPoint, 3> cases[] = {
      {finiteAt(1, 0), finiteAt(2, 0), finiteAt(-1, 0.5)},
      {finiteAt(0.5, 0.2), finiteAt(0.5, 0.2), finiteAt(-0.4, -0.3)},
      {finiteAt(0, 0), finiteAt(-1.5, 0.1), finiteAt(1.2, 0.2)},
  };
  for (const auto& points : cases) {
    ASSERT_TRUE(calibrate(points, {F, F, F})) << takeStatus();
    expectValidFrame(out);
    EXPECT_GT(out.focalLength, 0.0f);
    EXPECT_GE(out.rotation[8], 0.0f);
  }
}

TEST_F(Calibration, TwoPointsOnTheSameSideGiveAnOrthonormalFrame) {
  const std::array<VanishingPoint, 3> points = {finiteAt(0.5, 0.1), finiteAt(1.2, -0.05),
                                                direction(0, 1)};
  ASSERT_TRUE(calibrate(points, {F, F, I}));
  expectValidFrame(out);
  const double f = std::sqrt(0.5 * 1.2 - 0.1 * 0.05);
  EXPECT_FLOAT_EQ(out.focalLength, float(f));
  // One of the two points keeps its own direction as the x axis or as minus the z axis.
  const double len = std::sqrt(0.25 + 0.01 + f * f);
  const std::array<double, 3> toPoint0 = {0.5 / len, 0.1 / len, -f / len};
  const auto c0 = out.column(0), c2 = out.column(2);
  const bool asX = std::fabs(c0[0] - toPoint0[0]) < 1e-6 && std::fabs(c0[2] - toPoint0[2]) < 1e-6;
  const bool asZ = std::fabs(c2[0] + toPoint0[0]) < 1e-6 && std::fabs(c2[2] + toPoint0[2]) < 1e-6;
  EXPECT_TRUE(asX || asZ);
}

TEST_F(Calibration, TwoPointsWithAZeroProductGiveFocalLengthZero) {
  // Perpendicular positions (refused later for f = 0), and a point at the centre.
  for (const auto& points :
       {std::array<VanishingPoint, 3>{finiteAt(0.5, 0), finiteAt(0, 0.7), direction(0, 1)},
        {finiteAt(0, 0), finiteAt(0.8, 0.3), direction(0, 1)}}) {
    ASSERT_TRUE(calibrate(points, {F, F, I}));
    EXPECT_EQ(out.focalLength, 0.0f);
    EXPECT_EQ(out.fov, 180.0f);
    expectValidFrame(out);
  }
}

TEST_F(Calibration, TwoCoincidingPointsFail) {
  EXPECT_FALSE(calibrate({finiteAt(0.5, 0.1), finiteAt(0.5, 0.1), direction(0, 1)}, {F, F, I}));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_TRUE(out.untouched());
}

TEST_F(Calibration, OneFinitePointNeedsAFieldOfViewAndADirection) {
  const std::array<VanishingPoint, 3> points = {finiteAt(0.3, 0.1), direction(1, 0),
                                                direction(0, 1)};
  for (float fov : {0.0f, 180.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
    setFieldOfView(fov);
    EXPECT_FALSE(calibrate(points, {F, I, I}));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT) << fov;
    EXPECT_TRUE(out.untouched());
  }
  setFieldOfView(48.0f);
  // A zero direction: the other infinite point serves, and with neither nothing can.
  ASSERT_TRUE(calibrate({points[0], direction(0, 0), direction(1, 0)}, {F, I, I}));
  expectValidFrame(out);
  EXPECT_NEAR(out.rotation[1], 1.0, 0.01);
  out = Output();
  EXPECT_FALSE(calibrate({points[0], direction(0, 0), direction(0, 0)}, {F, I, I}));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_TRUE(out.untouched());
  // A finite point far outside the image still gives a frame.
  ASSERT_TRUE(calibrate({VanishingPoint{0, 0, 1e30f, -1e30f}, direction(1, 0), direction(0, 1)},
                        {F, I, I}));
  expectValidFrame(out);
}

TEST_F(Calibration, NonFiniteCoordinatesAreInvalid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(
      calibrate({VanishingPoint{0, 0, nan, 10}, direction(1, 0), direction(0, 1)}, {F, I, I}));
  EXPECT_FALSE(
      calibrate({finiteAt(0.2, 0), VanishingPoint{0, 0, 5, inf}, direction(0, 1)}, {F, F, I}));
  EXPECT_FALSE(
      calibrate({finiteAt(0.2, 0), finiteAt(-1, 0), VanishingPoint{0, 0, nan, 1}}, {F, F, F}));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_TRUE(out.untouched());
  // Two finite points never read the infinite record.
  EXPECT_TRUE(
      calibrate({finiteAt(0.2, 0), finiteAt(-1, 0), VanishingPoint{0, 0, nan, 1}}, {F, F, I}));
}

TEST_F(Calibration, AFocalLengthBeyondSinglePrecisionFails) {
  const VanishingPoint far{0, 0, 3e38f, 0.5f};
  EXPECT_FALSE(calibrate({far, far, direction(0, 1)}, {F, F, I}, 1, 1));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_FALSE(
      calibrate({far, VanishingPoint{0, 0, 2.9e38f, 0.4f}, direction(0, 1)}, {F, F, I}, 1, 1));
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  EXPECT_TRUE(out.untouched());
}

// Whatever the points, a calibration either fails with a code of the table and leaves the
// outputs alone, or gives a finite, orthonormal, right-handed frame.
TEST_F(Calibration, NoInputGivesANonFiniteOrSkewFrame) {
  setFieldOfView(48.0f);
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> spread(-3.0f * W, 4.0f * W);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int trial = 0; trial < 4000; ++trial) {
    std::array<VanishingPoint, 3> points;
    for (auto& point : points) {
      switch (pick(random)) {
        case 0:
          point = finiteAt(0, 0);
          break;  // the image centre
        case 1:
          point = {0, 0, 1.0f, 0.0f};
          break;  // a unit direction
        case 2:
          point = {0, 0, 0.0f, 0.0f};
          break;  // a zero direction / the corner
        default:
          point = {0, 0, spread(random), spread(random)};
      }
    }
    if (pick(random) == 0) points[1] = points[0];  // coinciding points
    const int pattern = trial % 4;
    const std::array<std::uint8_t, 3> flags = {F, std::uint8_t(pattern == 1 ? I : F),
                                               std::uint8_t(pattern >= 2 ? I : F)};
    out = Output();
    if (calibrate(points, flags)) {
      expectValidFrame(out);
      if (::testing::Test::HasFailure()) FAIL() << "trial " << trial;
    } else {
      const StatusCode status = takeStatus();
      EXPECT_TRUE(status == STATUS_NO_FINITE_VP || status == STATUS_INVALID_ARGUMENT) << status;
      EXPECT_TRUE(out.untouched());
    }
  }
}

TEST_F(Calibration, SceneOverloadWritesTheCalibrationFields) {
  setFieldOfView(48.0f);
  TipScene scene;
  const std::array<VanishingPoint, 3> points = {finiteAt(0, 0), direction(1, 0), direction(0, 1)};
  const std::array<std::uint8_t, 3> flags = {F, I, I};
  ASSERT_TRUE(calibrateCamera(scene, points.data(), flags.data(), W, H));
  EXPECT_NEAR(scene.focalLength, 2.2460368f, 1e-6);
  EXPECT_EQ(scene.detectedFov, 48.0f);
  EXPECT_EQ(scene.rotation[0], 1.0f);
  EXPECT_EQ(scene.rotation[8], 1.0f);
}

}  // namespace
}  // namespace vorn
