// End-to-end: the refined detection on the shared photographs against their measured ground
// truth (horizon at the borders, vertical direction).
#include <gtest/gtest.h>

#include <cstdio>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"
#include "testing/photo_truth.h"
#include "testing/photos.h"
#include "testing/processing_context.h"

namespace vorn {
namespace {

struct PhotoResult {
  bool ok;
  double horizon, vertical, focal;
};

PhotoResult detectPhoto(const testing::PhotoTruth& truth) {
  imageList().clear();
  EXPECT_TRUE(imageList().add(testing::photoPath(truth.image + ".jpg").c_str()));
  TipScene scene;
  const bool ok = processScene(scene, PROCESS_DETECT);
  const StatusCode status = takeStatus();
  imageList().clear();
  if (!ok) {
    std::printf("%s: %s\n", truth.image.c_str(), statusMessage(status));
    return {false, 1.0, 90.0, 0.0};
  }
  return {true, testing::horizonError(scene.rotation, scene.focalLength, truth),
          testing::verticalErrorDegrees(scene.rotation, scene.focalLength, truth),
          scene.focalLength * truth.height / 2.0};
}

class RefinedPhotos : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { testing::resetProcessingContext(); }
  void TearDown() override { testing::resetProcessingContext(); }
};

TEST_P(RefinedPhotos, HorizonAndVerticalAgainstTheGroundTruth) {
  const std::vector<testing::PhotoTruth> truths = testing::readPhotoTruths();
  ASSERT_EQ(truths.size(), 6u);
  setComputingSpeed(GetParam());
  int goodHorizons = 0, goodVerticals = 0;
  for (const testing::PhotoTruth& truth : truths) {
    const PhotoResult result = detectPhoto(truth);
    std::printf("%s speed %d: horizon %.2f %%, vertical %.2f deg, focal %.1f (true %.1f)\n",
                truth.image.c_str(), GetParam(), result.horizon * 100, result.vertical,
                result.focal, truth.focal);
    goodHorizons += result.ok && result.horizon < 0.05 ? 1 : 0;
    goodVerticals += result.ok && result.vertical <= 3.0 ? 1 : 0;
  }
  if (GetParam() == 0) {
    EXPECT_GE(goodHorizons, 5);
    EXPECT_EQ(goodVerticals, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, RefinedPhotos, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace vorn
