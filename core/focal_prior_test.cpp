/*
 * Tests which source of a focal length wins and what a refused override leaves behind. The
 * override is process-wide state, so the one test walks through it in order: no override, one set,
 * bad ones refused, then cleared.
 */
#include "core/focal_prior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/context.h"

namespace vorn {
namespace {

class FocalPriorTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so an override cannot leak into the next test.
  void TearDown() override {
    clearFocalOverride();
    resetProcessingContext();
  }
};

// The override wins over the metadata, the metadata over the setting; a bad override is
// refused and leaves the one in force.
TEST_F(FocalPriorTest, OverrideThenExifThenSetting) {
  PhotoCamera exif;
  exif.focal35mm = 28.0;
  exif.focalPixels = 1234.0;
  exif.known = true;
  const PhotoCamera unknown;

  FocalPrior prior = photographFocalPrior(&unknown, 480, 48.0f);
  EXPECT_EQ(prior.source, FocalSource::ASSUMED);
  EXPECT_NEAR(prior.pixels, 240.0 / std::tan(24.0 * std::numbers::pi / 180.0), 1e-9);
  EXPECT_EQ(photographFocalPrior(nullptr, 480, 48.0f).source, FocalSource::ASSUMED);
  // 0 and 180 degrees are the excluded ends of the range: the source is still ASSUMED, but there
  // is no length.
  EXPECT_EQ(photographFocalPrior(nullptr, 480, 0.0f).pixels, 0.0);
  EXPECT_EQ(photographFocalPrior(nullptr, 480, 180.0f).pixels, 0.0);

  prior = photographFocalPrior(&exif, 480, 48.0f);
  EXPECT_EQ(prior.source, FocalSource::EXIF);
  EXPECT_EQ(prior.pixels, 1234.0);

  EXPECT_EQ(focalOverride(), 0.0);
  ASSERT_TRUE(setFocalOverride(700.0));
  prior = photographFocalPrior(&exif, 480, 48.0f);
  EXPECT_EQ(prior.source, FocalSource::GIVEN);
  EXPECT_EQ(prior.pixels, 700.0);
  EXPECT_EQ(scaledFocalPrior(prior, 0.5).pixels, 350.0);
  EXPECT_EQ(scaledFocalPrior(prior, 0.5).source, FocalSource::GIVEN);

  // Infinity is positive and NaN fails every ordered comparison, so both are tried besides zero
  // and a negative value.
  for (const double bad : {0.0, -5.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(setFocalOverride(bad));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(focalOverride(), 700.0);
  }
  clearFocalOverride();
  EXPECT_EQ(focalOverride(), 0.0);
  // Clearing brings the metadata's value back, since the override never changed the camera record.
  EXPECT_EQ(photographFocalPrior(&exif, 480, 48.0f).source, FocalSource::EXIF);
}

}  // namespace
}  // namespace vorn
