// End-to-end: the refined detection of the shared photographs against their measured ground
// truth, at each computing speed: the horizon at the borders and the vertical direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"
#include "testing/photo_truth.h"
#include "testing/photos.h"

namespace vorn {
namespace {

struct PhotoResult {
  bool detected = false;
  double horizon = 1.0;    // fraction of the height
  double vertical = 90.0;  // degrees
  double focal = 0.0;      // pixels
};

PhotoResult detectPhoto(const testing::PhotoTruth& truth) {
  imageList().clear();
  EXPECT_TRUE(imageList().add(testing::photoPath(truth.image + ".jpg").c_str()));
  TipScene scene;
  PhotoResult result;
  result.detected = processScene(scene, PROCESS_DETECT);
  EXPECT_TRUE(result.detected) << truth.image << ": " << statusMessage(takeStatus());
  if (result.detected) {
    result.horizon = testing::horizonError(scene.rotation, scene.focalLength, truth);
    result.vertical = testing::verticalErrorDegrees(scene.rotation, scene.focalLength, truth);
    result.focal = scene.focalLength * truth.height / 2.0;
  }
  return result;
}

class RefinedPhotos : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { resetProcessingContext(); }
  void TearDown() override { resetProcessingContext(); }
};

// At every speed (the segments come from the photograph itself) the horizon is within 3 % of
// the height and the vertical within 2.5 degrees on all six photographs (measured: horizon at
// most 1.8 %, vertical at most 2.25 degrees, on P1020887). There the vertical vanishing point of
// the segments on their own lies within 0.75 degrees of the true one; the rest comes from the
// frame being orthogonal while the true directions are not: on P1020887 the true vertical is
// 2.9 and 1.7 degrees from perpendicular to the two horizontal directions (pairwise the three
// imply focal lengths of 673, 739 and 753 pixels). The fit keeps the horizontal points and
// moves the vertical one, some 2200 pixels below the picture, along its way to the centre, which
// turns its lines little. Giving the vertical more say moves the error onto the horizon.
TEST_P(RefinedPhotos, HorizonAndVerticalAgainstTheGroundTruth) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  const std::vector<testing::PhotoTruth> truths = testing::readPhotoTruths();
  ASSERT_EQ(truths.size(), 6u);
  const int speed = GetParam();
  setComputingSpeed(ComputingSpeed(speed));
  int goodHorizons = 0, goodVerticals = 0;
  std::vector<double> horizons;
  for (const testing::PhotoTruth& truth : truths) {
    const PhotoResult result = detectPhoto(truth);
    std::printf("%s at speed %d: horizon %.2f %%, vertical %.2f degrees, focal %.0f (true %.0f)\n",
                truth.image.c_str(), speed, result.horizon * 100, result.vertical, result.focal,
                truth.focal);
    horizons.push_back(result.horizon);
    goodHorizons += result.horizon < 0.03 ? 1 : 0;
    goodVerticals += result.vertical <= 2.5 ? 1 : 0;
  }
  std::sort(horizons.begin(), horizons.end());
  std::printf("speed %d: horizon below 3 %% on %d of 6 (median %.2f %%), vertical within 2.5 "
              "degrees on %d of 6\n",
              speed, goodHorizons, (horizons[2] + horizons[3]) * 50, goodVerticals);
  EXPECT_EQ(goodHorizons, 6);
  EXPECT_EQ(goodVerticals, 6);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RefinedPhotos, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace vorn
