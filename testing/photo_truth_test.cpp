// Tests of the shared ground truth: its rows, the horizon a calibration implies and the errors
// of the true camera's own calibration.
#include "testing/photo_truth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/photos.h"

namespace vorn::testing {
namespace {

TEST(PhotoTruth, RowsOfTheSharedPhotographs) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  const std::vector<PhotoTruth> truths = readPhotoTruths();
  ASSERT_EQ(truths.size(), 6u);
  for (const PhotoTruth& truth : truths) {
    EXPECT_EQ(truth.width, 640u);
    EXPECT_EQ(truth.height, 480u);
    EXPECT_GT(truth.focal, 600.0);
    const auto& v = truth.vertical;
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-6) << truth.image;
    EXPECT_GT(std::fabs(v[1]), 0.9) << truth.image;
  }
}

TEST(PhotoTruth, ALevelCameraHasItsHorizonThroughTheCentre) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double left = 0, right = 0;
  ASSERT_TRUE(impliedHorizon(identity, 2.0f, 640, 480, left, right));
  EXPECT_DOUBLE_EQ(left, 239.5);
  EXPECT_DOUBLE_EQ(right, 239.5);
  // Looking 10 degrees down: the horizon rises by f tan 10 degrees (f = 480 pixels).
  const double a = 10 * 3.14159265358979 / 180;
  const float down[9] = {1, 0, 0, 0, float(std::cos(a)), float(-std::sin(a)),
                         0, float(std::sin(a)), float(std::cos(a))};
  ASSERT_TRUE(impliedHorizon(down, 2.0f, 640, 480, left, right));
  EXPECT_NEAR(left, 239.5 - 480 * std::tan(a), 1e-3);
  EXPECT_NEAR(right, left, 1e-9);
  const float vertical[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  EXPECT_FALSE(impliedHorizon(vertical, 2.0f, 640, 480, left, right));
}

// A calibration whose up axis is `up` (the truth's frame, y down): the horizon needs no more.
struct UpOnly {
  float rotation[9];
  explicit UpOnly(std::array<double, 3> up) : rotation{1, 0, 0, 0, 0, 0, 0, 0, 1} {
    if (up[1] > 0) up = {-up[0], -up[1], -up[2]};
    rotation[1] = float(up[0]), rotation[4] = float(-up[1]), rotation[7] = float(-up[2]);
  }
};

TEST(PhotoTruth, TheTrueCameraIsOffOnlyByItsPrincipalPoint) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  for (const PhotoTruth& truth : readPhotoTruths()) {
    SCOPED_TRACE(truth.image);
    const float focal = float(truth.focal / (truth.height / 2.0));
    // Up perpendicular to both horizontal directions: the true horizon, seen from the centre
    // of the picture rather than from the true principal point (about 11 pixels away).
    const auto& a = truth.horizontals[0];
    const auto& b = truth.horizontals[1];
    const UpOnly horizontal({a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]});
    EXPECT_LT(horizonError(horizontal.rotation, focal, truth), 0.03);
    // The true vertical: its vanishing point, seen from the centre.
    EXPECT_LT(verticalErrorDegrees(UpOnly(truth.vertical).rotation, focal, truth), 0.5);
  }
}

}  // namespace
}  // namespace vorn::testing
