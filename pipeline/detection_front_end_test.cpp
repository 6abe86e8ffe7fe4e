#include "pipeline/detection_front_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/callbacks.h"
#include "core/context.h"
#include "core/settings.h"
#include "pipeline/image_preparation.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

// A chain that reads only the photograph's gray levels gets, at Normal, the very levels the
// front end made (the buffer its grayscale picture showed), once; at a reduced speed, and when
// asked again, they are made afresh, with the same bytes.
TEST(DetectionFrontEnd, ThePhotographsGrayLevelsAreMadeOnce) {
  resetProcessingContext();
  testing::SyntheticCamera camera;
  camera.width = 161;
  camera.height = 121;
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  const Image photo = testing::renderRoom(room, camera);
  std::vector<std::uint8_t> expected(std::size_t(photo.width) * photo.height);
  ASSERT_TRUE(convertToGray(expected.data(), photo.pixels.get(), photo.width, photo.height, 24));
  const std::uint8_t* shown = nullptr;
  setShowImageCallback([&shown](const Image& image, const char*) {
    shown = image.pixels.get();
    return true;
  });
  setIntermediateResults(SHOW_GRAYSCALE);
  const auto levels = [&](const std::unique_ptr<std::uint8_t[]>& gray) {
    return std::vector<std::uint8_t>(gray.get(), gray.get() + expected.size());
  };
  for (const std::int32_t speed : {0, 1}) {
    SCOPED_TRACE(speed);
    setComputingSpeed(ComputingSpeed(speed));
    const Settings settings = currentSettings();
    RunProgress progress(100);
    const ImageRun run{settings, 1, progress};
    DetectionFrontEnd front(photo, run);
    ASSERT_TRUE(front.run(false, false));
    EXPECT_EQ(front.gray(), nullptr);  // no edge picture is kept
    std::unique_ptr<std::uint8_t[]> gray;
    ASSERT_TRUE(front.takeFullResolutionGray(gray));
    if (speed == 0) {
      EXPECT_EQ(gray.get(), shown);
    }
    EXPECT_EQ(levels(gray), expected);
    std::unique_ptr<std::uint8_t[]> again;
    ASSERT_TRUE(front.takeFullResolutionGray(again));
    EXPECT_NE(again.get(), gray.get());
    EXPECT_EQ(levels(again), expected);
  }
  resetProcessingContext();
}

}  // namespace
}  // namespace vorn
