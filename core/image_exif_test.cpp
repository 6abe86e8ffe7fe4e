/*
 * Writes small JPEGs with an EXIF segment to a temporary folder and loads them back, checking that
 * the pixels come out upright and that the camera record holds the expected focal length. Pixels
 * are checked against a plain decode of the same data or against a picture turned by hand, focal
 * lengths against formulas worked out for pictures with a diagonal of 50 pixels. The list test
 * follows the records through adding, removing and clearing. The last test feeds in broken
 * segments, which must cost the metadata but not the picture.
 */
#include "core/image_exif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/image.h"
#include "core/image_list.h"
#include "core/status.h"
#include "testing/exif_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::ExifFields;
using testing::TempDir;

// A picture whose every pixel differs from its neighbours in a smooth way: JPEG keeps it well.
Image gradient(std::uint32_t width, std::uint32_t height) {
  // Red follows x and green follows y, so a turned or mirrored copy differs clearly. No channel
  // overflows into its neighbour: at width 24 the last column has red 23 * 255 / 24 = 244, and
  // blue stays below 128.
  return testing::makeRgbImage(width, height, [=](std::uint32_t x, std::uint32_t y) {
    return (x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x + y) * 128 / (width + height));
  });
}

// Checks with EXPECT because gtest's ASSERT macros work only in functions returning void. The
// message takes the status only when the load fails, so a failure here does not leave it pending
// for later checks.
Image load(const std::string& path, PhotoCamera* camera = nullptr) {
  Image image(1, 1, 24);
  EXPECT_TRUE(image.loadImage(path.c_str(), camera)) << takeStatus() << " " << path;
  return image;
}

TEST(PhotoOrientation, EveryOrientationGivesTheStoredPixelsTurnedUpright) {
  TempDir dir;
  const Image stored = gradient(24, 16);
  // Encoded once and shared by all eight files: the loss is then the same in each, and pixels can
  // be compared exactly.
  const std::string plain = testing::jpegWithExif(stored, ExifFields{});
  ASSERT_FALSE(plain.empty());
  testing::writeFileBytes(dir.file("plain.jpg"), plain);
  const Image decoded = load(dir.file("plain.jpg"));
  for (int value = 1; value <= 8; ++value) {
    SCOPED_TRACE(value);
    ExifFields fields;
    fields.orientation = value;
    // The same JPEG data with the block: the decoder gives the same stored pixels.
    const std::string path = dir.file("turned" + std::to_string(value) + ".jpg");
    testing::writeFileBytes(path, testing::withSegment(plain, testing::exifSegment(fields)));
    const Image seen = load(path);
    const Orientation orientation = orientationFromValue(value);
    // Asserted, since the loop below turns these sides into positions in the 24 x 16 decoded rows.
    ASSERT_EQ(seen.width, swapsSides(orientation) ? 16u : 24u);
    ASSERT_EQ(seen.height, swapsSides(orientation) ? 24u : 16u);
    int wrong = 0;
    for (std::uint32_t y = 0; y < seen.height; ++y) {
      for (std::uint32_t x = 0; x < seen.width; ++x) {
        std::uint32_t sx, sy;
        storedPosition(orientation, 24, 16, x, y, sx, sy);
        // Mismatches are counted, so a wrong turn gives one failure and not up to 384 of them.
        wrong += std::memcmp(seen.rows[y] + 3 * x, decoded.rows[sy] + 3 * sx, 3) != 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PhotoOrientation, APortraitStoredSidewaysLoadsAsThePortrait) {
  // The portrait as the camera stores it with orientation 6: its top is the stored left side.
  const Image portrait = gradient(48, 64);
  // Turned by hand, without storedPosition, so this test does not lean on the mapping that the one
  // above uses. Stored (x 0, y 47) takes the portrait's top left pixel, and stored row 0 is the
  // portrait's right side.
  Image sideways(64, 48, 24);
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::memcpy(sideways.rows[y] + 3 * x, portrait.rows[x] + 3 * (47 - y), 3);
    }
  }
  TempDir dir;
  ExifFields fields;
  fields.orientation = 6;
  testing::writeFileBytes(dir.file("phone.jpg"), testing::jpegWithExif(sideways, fields));
  const Image loaded = load(dir.file("phone.jpg"));
  ASSERT_EQ(loaded.width, 48u);
  ASSERT_EQ(loaded.height, 64u);
  // The same pixels up to the encoder's loss.
  long total = 0;
  int largest = 0;
  for (std::size_t i = 0; i < loaded.pixelBytes(); ++i) {
    const int difference = std::abs(int(loaded.pixels[i]) - int(portrait.pixels[i]));
    total += difference;
    largest = std::max(largest, difference);
  }
  // A wrong turn cannot pass as encoder loss: mirrored left to right, red in column 0 would be 249
  // where 0 is expected.
  EXPECT_LT(double(total) / double(loaded.pixelBytes()), 2.0);
  EXPECT_LT(largest, 24);
}

TEST(PhotoCamera, FocalLengthFromTheMetadata) {
  struct Case {
    const char* name;
    ExifFields fields;
    bool known;
    double focal35mm, focalPixels;
  };
  // 40 x 30 pixels: a diagonal of 50.
  const double diagonal = 50.0;
  // The fields stay empty here and are filled in by index below, so moving a row means changing
  // those indices too.
  Case cases[] = {
      {"35 mm equivalent", {}, true, 28.0, 28.0 * diagonal / FULL_FRAME_DIAGONAL_MM},
      // 4 mm at 100 pixels a mm (1000 a cm) of a sensor read out at 80 x 60: half of that here.
      {"focal plane in cm", {}, true, 200.0 * FULL_FRAME_DIAGONAL_MM / diagonal, 200.0},
      // 2 mm at 2540 pixels an inch (100 a mm), no pixel dimensions: the picture's own size.
      {"focal plane in inches", {}, true, 200.0 * FULL_FRAME_DIAGONAL_MM / diagonal, 200.0},
      {"35 mm equivalent wins", {}, true, 50.0, 50.0 * diagonal / FULL_FRAME_DIAGONAL_MM},
      {"focal length without a resolution", {}, false, 0, 0},
      {"no metadata", {}, false, 0, 0},
      {"orientation only", {}, false, 0, 0},
  };
  cases[0].fields.focal35mm = 28;
  // 4 * 1000 / 10 is 400 pixels on the sensor; 40 / 80 across and 30 / 60 down both bring it to
  // 200, and so is their mean.
  cases[1].fields = {0, 0, 4.0, 1000.0, 1000.0, 3, 80, 60};
  // 2 * 2540 / 25.4 = 200; dimensions of 0 leave the scale at 1.
  cases[2].fields = {0, 0, 2.0, 2540.0, 2540.0, 2, 0, 0};
  // The focal plane values alone would give 400 pixels, the 35 mm value about 57.8, so taking the
  // wrong source shows.
  cases[3].fields = {0, 50, 4.0, 1000.0, 1000.0, 3, 0, 0};
  // Without a resolution both sides work out as 0, which is not usable, and the whole record goes
  // back to its defaults.
  cases[4].fields.focalLengthMm = 4.0;
  cases[6].fields.orientation = 6;
  TempDir dir;
  const Image picture = gradient(40, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("camera.jpg");
    testing::writeFileBytes(path, std::string(c.name) == "no metadata"
                                      ? testing::jpegWithExif(picture, {}).substr(0)
                                      : testing::jpegWithExif(picture, c.fields));
    PhotoCamera camera;
    // Starts as the opposite of the expected answer, so a load that never writes the record fails
    // the test.
    camera.known = !c.known;
    load(path, &camera);
    EXPECT_EQ(camera.known, c.known);
    // The tolerance is relative: for the unknown cases it is 0, and the value must be exactly 0.
    EXPECT_NEAR(camera.focal35mm, c.focal35mm, 1e-9 * c.focal35mm);
    EXPECT_NEAR(camera.focalPixels, c.focalPixels, 1e-9 * c.focalPixels);
    // In this process the same record comes out.
    Image here(1, 1, 24);
    PhotoCamera hereCamera;
    ASSERT_TRUE(here.loadImageInProcess(path.c_str(), &hereCamera));
    // Compared exactly: both ways of loading must agree to the last bit.
    EXPECT_EQ(hereCamera.focalPixels, camera.focalPixels);
  }
}

TEST(PhotoCamera, TheImageListKeepsOneRecordForEachImage) {
  TempDir dir;
  ExifFields fields;
  fields.focal35mm = 35;
  fields.orientation = 8;
  testing::writeFileBytes(dir.file("a.jpg"), testing::jpegWithExif(gradient(40, 30), fields));
  // A PNG's metadata is not read, so this entry must hold an unknown camera.
  ASSERT_TRUE(gradient(8, 8).saveImage(dir.file("b.png").c_str()));
  ImageList list;
  ASSERT_TRUE(list.add(dir.file("b.png").c_str()));
  ASSERT_TRUE(list.add(dir.file("a.jpg").c_str()));
  // A failed add must leave neither an image nor a record, or the indices of the two would drift
  // apart.
  EXPECT_FALSE(list.add(dir.file("missing.jpg").c_str()));
  takeStatus();
  ASSERT_EQ(list.count(), 2u);
  EXPECT_FALSE(list.camera(0)->known);
  EXPECT_TRUE(list.camera(1)->known);
  // Turned upright (30 x 40): the diagonal, and so the focal length in pixels, is the same.
  EXPECT_EQ(list.entry(1)->width, 30u);
  EXPECT_NEAR(list.camera(1)->focalPixels, 35.0 * 50.0 / FULL_FRAME_DIAGONAL_MM, 1e-9);
  // The JPEG's record must move down to index 0 with its image; past the end the answer is null.
  list.remove(0);
  EXPECT_TRUE(list.camera(0)->known);
  EXPECT_EQ(list.camera(1), nullptr);
  list.clear();
  EXPECT_EQ(list.camera(0), nullptr);
}

TEST(PhotoCamera, DamagedMetadataIsIgnored) {
  TempDir dir;
  const std::vector<std::uint8_t> noise = [] {
    std::vector<std::uint8_t> bytes(300);
    // A fixed formula, so that a failure repeats with the same bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 97 + 13);
    return bytes;
  }();
  std::vector<std::uint8_t> jpeg;
  ASSERT_TRUE(encodeJpeg(gradient(16, 16), jpeg));
  const std::string plain(jpeg.begin(), jpeg.end());
  ExifFields fields;
  fields.orientation = 6;
  fields.focal35mm = 28;
  const std::string good = testing::exifSegment(fields);
  // The literal is split before "Exif" because the E would be read as another hex digit of \x32.
  // The two zero bytes are added by count, as a string made from a literal ends at its first zero.
  const std::string garbage = std::string("\xFF\xE1\x01\x32") + "Exif" + std::string(2, '\0') +
                              std::string(noise.begin(), noise.end());
  // A block cut short: its length says less than its folders need.
  std::string cut = good.substr(0, 20);
  // A segment's length counts its own two bytes but not the two of the marker: 20 - 2 = 18. The
  // JPEG around it stays well formed.
  cut[2] = 0, cut[3] = 18;
  for (const std::string& segment : {garbage, cut}) {
    testing::writeFileBytes(dir.file("odd.jpg"), testing::withSegment(plain, segment));
    PhotoCamera camera;
    const Image image = load(dir.file("odd.jpg"), &camera);
    EXPECT_EQ(image.width, 16u);
    EXPECT_FALSE(camera.known);
  }
  EXPECT_EQ(focalLengthPixels(0.0, 30, 40), 0.0);
  EXPECT_EQ(focalLengthPixels(35.0, 0, 40), 0.0);
  // A focal length equal to the frame's diagonal cancels it, leaving the picture's own diagonal of
  // 50.
  EXPECT_NEAR(focalLengthPixels(FULL_FRAME_DIAGONAL_MM, 30, 40), 50.0, 1e-12);
}

}  // namespace
}  // namespace vorn
