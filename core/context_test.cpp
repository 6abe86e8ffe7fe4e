/*
 * Checks the process-wide state behind the context: the pending status, the settings, the
 * callbacks, the image list and the out-of-memory handler. The tests share that state, so those
 * that change settings or install callbacks put them back, and the check of the defaults relies on
 * starting from a reset context. The cases that end the process run inside EXPECT_EXIT, which
 * executes them in a child process.
 */
#include "core/context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "core/image_list.h"

namespace vorn {
namespace {

TEST(Status, MessagesAndTaking) {
  const std::pair<StatusCode, const char*> table[] = {
      {5, "Invalid argument"},
      {6, "Invalid operation"},
      {10, "Error when reading a file"},
      {11, "Error when writing a file"},
      {15, "Bad file format"},
      {20, "Not enpigh edge lines detected"},
      {22, "No finite vanishing point detected"},
      {23, "Unable to find three different vanishing points"},
      {0, "UNKNOWN ERROR"},
      {7, "UNKNOWN ERROR"},
      {-3, "UNKNOWN ERROR"},
  };
  for (const auto& [code, text] : table) {
    EXPECT_STREQ(statusMessage(code), text);
    char buffer[STATUS_MESSAGE_SIZE];
    statusMessage(code, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, text);
    // Strictly less, which leaves room for the terminating zero: a buffer of STATUS_MESSAGE_SIZE
    // never cuts a message from this table.
    EXPECT_LT(std::strlen(text), STATUS_MESSAGE_SIZE);
  }
  // Four bytes hold three letters and the terminator, so "Bad file format" is cut to "Bad".
  char small[4];
  statusMessage(STATUS_BAD_FORMAT, small, sizeof small);
  EXPECT_STREQ(small, "Bad");

  EXPECT_EQ(setStatus(STATUS_NO_FINITE_VP), STATUS_NO_FINITE_VP);
  EXPECT_EQ(takeStatus(), STATUS_NO_FINITE_VP);
  // The first take cleared the status, so the second finds nothing pending.
  EXPECT_EQ(takeStatus(), STATUS_OK);
}

TEST(Settings, DefaultsAndSetters) {
  // Serves only to restore the settings below; the getters read the current settings, not this
  // object.
  const Settings defaults;
  EXPECT_EQ(edgeFilter(), EdgeFilter::SIMPLE_LAPLACIAN);
  EXPECT_EQ(thresholdMode(), ThresholdMode::SIMPLE);
  EXPECT_FALSE(checkNeighbours());
  EXPECT_EQ(dericheAlpha(), 1.0f);
  EXPECT_EQ(lowLevel(), 5.0f);
  EXPECT_EQ(highLevel(), 20.0f);
  EXPECT_EQ(angleResolution(), 0);
  EXPECT_EQ(polarHoughThreshold(), 0.2f);
  EXPECT_EQ(azimuthCells(), 800);
  EXPECT_EQ(elevationCells(), 600);
  EXPECT_FALSE(useLineContributions());
  EXPECT_EQ(filterWindowSize(), 5);
  EXPECT_EQ(maxDistanceFromFiniteVp(), 0.04f);
  EXPECT_EQ(infiniteVpAngle(), 1.525f);
  EXPECT_EQ(maxAngleFromInfiniteVp(), 6);
  EXPECT_EQ(computingSpeed(), ComputingSpeed::FAST);
  EXPECT_EQ(fieldOfView(), 48.0f);
  EXPECT_EQ(maxTextureSize(), 1024);
  EXPECT_EQ(intermediateResults(), 0u);

  setHighLevel(33.5f);
  setComputingSpeed(ComputingSpeed::VERY_FAST);
  EXPECT_EQ(currentSettings().highLevel, 33.5f);
  EXPECT_EQ(currentSettings().computingSpeed, ComputingSpeed::VERY_FAST);
  setSettings(defaults);
  EXPECT_EQ(highLevel(), 20.0f);

  setIntermediateResults(SHOW_ORIGINAL | SHOW_TEXTURES);
  EXPECT_TRUE(showsIntermediate(SHOW_TEXTURES));
  EXPECT_FALSE(showsIntermediate(SHOW_HEMISPHERE));
  // These bits are not part of Settings, so setSettings above does not reset them.
  setIntermediateResults(0);
}

TEST(Callbacks, WithoutAndWithHooks) {
  TipScene scene;
  Image image(1, 1, 24);
  EXPECT_TRUE(showImage(image, "caption"));
  reportProgress(50.0f);  // nothing installed: nothing happens
  EXPECT_FALSE(editPolygons(scene, image, 1, 2));
  // Taking the status also clears it, which the STATUS_OK check near the end of this test depends
  // on.
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);

  std::string caption;
  // Start values that the hooks are never given below, so a hook that was not called would be
  // noticed.
  float progress = -1.0f;
  int finite = -1, infinite = -1;
  setShowImageCallback([&](const Image&, const char* text) {
    caption = text;
    // Unlike the polygons hook's answer, this one is passed on: showImage returns it.
    return false;
  });
  setProgressCallback([&](float percent) { progress = percent; });
  setEditPolygonsCallback([&](TipScene&, Image&, int f, int i) {
    finite = f, infinite = i;
    return false;  // its answer is not passed on
  });
  EXPECT_FALSE(showImage(image, "Image 1 : Original"));
  EXPECT_EQ(caption, "Image 1 : Original");
  reportProgress(42.5f);
  EXPECT_EQ(progress, 42.5f);
  EXPECT_TRUE(editPolygons(scene, image, 2, 1));
  EXPECT_EQ(finite, 2);
  EXPECT_EQ(infinite, 1);
  EXPECT_EQ(takeStatus(), STATUS_OK);
  // The hooks hold references to this test's local variables and must be gone before those are.
  setShowImageCallback(nullptr);
  setProgressCallback(nullptr);
  setEditPolygonsCallback(nullptr);
}

TEST(Library, StartsWithAnEmptyImageList) {
  imageList().add("/nonexistent/photo.jpg");
  // Drops any status the add may have left. The empty list checked below comes from the clear in
  // resetProcessingContext.
  takeStatus();
  EXPECT_TRUE(initializeLibrary());
  EXPECT_EQ(imageList().count(), 0u);
}

using OutOfMemoryDeathTest = ::testing::Test;

TEST_F(OutOfMemoryDeathTest, EndsTheProcessWithCodeOneAndTheMessage) {
  // The pattern is matched against what the child writes to standard error.
  EXPECT_EXIT(fatalOutOfMemory(), ::testing::ExitedWithCode(1),
              "Out of memory error. The program is going to quit.");
  EXPECT_EXIT(
      {
        setOutOfMemoryHook([](const char* text, const char* title) {
          // Printed to standard error, where EXPECT_EXIT looks for it. The hook is installed in
          // the child alone, so later tests do not see it.
          std::fprintf(stderr, "hook [%s] %s\n", title, text);
        });
        fatalOutOfMemory();
      },
      ::testing::ExitedWithCode(1), "hook \\[Out of memory\\]");
}

TEST_F(OutOfMemoryDeathTest, FailedNewEndsThere) {
  EXPECT_EXIT(
      {
        std::new_handler handler = std::get_new_handler();
        ASSERT_NE(handler, nullptr);
        handler();
      },
      ::testing::ExitedWithCode(1), "Out of memory");
  // Half of the unsigned long range, 2^63 - 1 bytes where that type has 64 bits: more than malloc
  // can ever give, so it fails at once.
  EXPECT_EXIT((void)checkedMalloc(~0ul >> 1), ::testing::ExitedWithCode(1), "Out of memory");
}

}  // namespace
}  // namespace vorn
