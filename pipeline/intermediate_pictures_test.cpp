/*
 * Checks what the show-image callback receives for intermediate results, and that lent byte
 * buffers come back to their owner. The fixture installs a callback that copies each picture
 * during the call, because the picture is gone afterwards. The tests then compare these copies
 * with the buffer lent, with the same picture made in another way, or with levels computed again
 * from the counts.
 */
#include "pipeline/intermediate_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "core/callbacks.h"
#include "core/context.h"
#include "core/image.h"
#include "core/parallel.h"
#include "core/settings.h"
#include "pipeline/detection_front_end.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

struct Shown {
  // Kept only to compare addresses: the memory may already be freed when the test looks at it, so
  // the content is read from `bytes`.
  const std::uint8_t* pixels = nullptr;
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0, height = 0, bits = 0;
  std::string caption;
};

class IntermediatePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessingContext();
    // The callback holds `this`, so it must not stay installed once the fixture is destroyed; the
    // reset in TearDown sees to that.
    setShowImageCallback([this](const Image& image, const char* caption) {
      shown.push_back({image.pixels.get(),
                       image.empty() ? std::vector<std::uint8_t>()
                                     : std::vector<std::uint8_t>(
                                           image.pixels.get(),
                                           image.pixels.get() + image.pixelBytes()),
                       image.width, image.height, image.bitsPerPixel, caption});
      return true;
    });
  }
  void TearDown() override { resetProcessingContext(); }

  std::vector<Shown> shown;
};

// A picture of bytes is the caller's buffer itself, handed back unchanged after the call.
TEST_F(IntermediatePictures, BytesAreLentToThePictureAndHandedBack) {
  using Show = void (*)(std::unique_ptr<std::uint8_t[]>&, std::uint32_t, std::uint32_t,
                        const std::string&);
  // The one-bit map also takes one byte per pixel, so the buffers are 15, 15 and 45 bytes long for
  // 5 x 3 pixels.
  const struct {
    Show show;
    std::uint32_t bits, bytesPerPixel;
  } cases[] = {{showGrayPicture, 8, 1}, {showBinaryPicture, 1, 1}, {showRgbPicture, 24, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    shown.clear();
    const std::size_t size = std::size_t(5) * 3 * c.bytesPerPixel;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    // Gray and RGB bytes count up from 7, so a moved or lost byte is noticed. The map counts from
    // 0 and is then masked to 0, 1, 0, 1 and so on, as a map may hold only these two values.
    std::iota(buffer.get(), buffer.get() + size, std::uint8_t(c.bits == 1 ? 0 : 7));
    if (c.bits == 1) {
      for (std::size_t i = 0; i < size; ++i) buffer[i] &= 1;
    }
    const std::vector<std::uint8_t> before(buffer.get(), buffer.get() + size);
    // The same address seen in the callback and again after the call shows that the buffer was
    // lent and returned, where equal bytes alone could also come from a copy.
    const std::uint8_t* lent = buffer.get();
    c.show(buffer, 5, 3, "picture");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pixels, lent);
    EXPECT_EQ(shown[0].bytes, before);
    EXPECT_EQ(shown[0].bits, c.bits);
    EXPECT_EQ(shown[0].caption, "picture");
    EXPECT_EQ(buffer.get(), lent);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + size), before);
  }
  // A picture of no pixels keeps the buffer with the caller.
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[4]{1, 2, 3, 4});
  const std::uint8_t* kept = buffer.get();
  showGrayPicture(buffer, 0, 4, "empty");
  EXPECT_EQ(buffer.get(), kept);
  EXPECT_EQ(buffer[3], 4);
  // Takes any status the empty picture may have left; this test does not check it.
  takeStatus();
}

// Rows made one at a time give the picture of the whole array, on any number of threads.
TEST_F(IntermediatePictures, CountRowsMakeThePictureOfTheWholeArray) {
  const std::uint32_t width = 300, height = 1000;
  std::vector<std::uint32_t> counts(std::size_t(width) * height);
  // The remainder spreads the counts over 0 to 9000, so none exceeds the maximum of 9000 used
  // below and no level wraps.
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = std::uint32_t(i * 2654435761u % 9001);
  const CountRow row = [&](std::uint32_t* out, std::uint32_t y) {
    std::memcpy(out, counts.data() + std::size_t(y) * width, width * sizeof(std::uint32_t));
  };
  // The zero maximum takes the branch that avoids the division and makes every level 0.
  for (const std::uint32_t maximum : {9000u, 0u}) {
    SCOPED_TRACE(maximum);
    shown.clear();
    showCountsPicture(counts.data(), width, height, maximum, "whole");
    for (const int threads : {1, 4}) {
      setThreadCount(threads);
      showCountRowsPicture(row, width, height, maximum, "rows");
    }
    // Done before the assertions, because a failing ASSERT_EQ leaves the test at once and would
    // skip it.
    setThreadCount(0);
    ASSERT_EQ(shown.size(), 3u);
    // Entry 0 is the picture of the whole array, entry 1 the rows on one thread and entry 2 the
    // rows on four.
    EXPECT_EQ(shown[1].bytes, shown[0].bytes);
    EXPECT_EQ(shown[2].bytes, shown[0].bytes);
    EXPECT_EQ(shown[1].width, width);
    EXPECT_EQ(shown[1].height, height);
  }
}

// The high-pass picture of a run, filtered row by row, is the picture of the whole filtered
// accumulator: zero first and last rows, each cell scaled by the filter's maximum.
TEST_F(IntermediatePictures, HighPassPictureIsThatOfTheWholeFilter) {
  testing::SyntheticCamera camera;
  camera.width = 320;
  camera.height = 240;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  const Image photo = testing::renderRoom(room, camera);
  setComputingSpeed(ComputingSpeed::NORMAL);
  // Only this picture is asked for, so the run must show exactly one.
  setIntermediateResults(SHOW_HIGH_PASS);
  const Settings settings = currentSettings();
  RunProgress progress(100);
  // The run keeps references to `settings` and `progress`, so both must outlive it and the front
  // end that works with it.
  const ImageRun run{settings, 1, progress};
  DetectionFrontEnd front(photo, run);
  ASSERT_TRUE(front.run(false));
  ASSERT_EQ(shown.size(), 1u);
  const PolarHoughMaps& maps = front.hough();
  std::unique_ptr<std::uint32_t[]> filtered;
  ASSERT_TRUE(front.filteredHough(filtered));
  // The maximum is the divisor below, and a zero would also make the expected picture plain black
  // and the comparison empty.
  ASSERT_GT(maps.filteredMaximum, 0u);
  std::vector<std::uint8_t> expected(std::size_t(maps.rhoCells) * maps.thetaCells);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The scaling is written out again here, with the product in 64 bits, so the test does not
    // rely on the code it checks.
    expected[i] = std::uint8_t(std::uint64_t(filtered[i]) * 255 / maps.filteredMaximum);
  }
  // Rho runs along the width and theta down the height, so one picture row is one theta.
  EXPECT_EQ(shown[0].width, maps.rhoCells);
  EXPECT_EQ(shown[0].height, maps.thetaCells);
  EXPECT_EQ(shown[0].bytes, expected);
}

}  // namespace
}  // namespace vorn
