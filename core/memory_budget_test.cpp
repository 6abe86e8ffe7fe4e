// Tests of the memory budget: the need of a list from the sizes its files announce, and the
// refusal that names the total.
#include "core/memory_budget.h"

#include <gtest/gtest.h>

#include "core/image_list.h"
#include "testing/file_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

// A PNG whose header announces width x height (its pixels are one, as nothing decodes it).
std::string announcing(const testing::TempDir& dir, const std::string& name, std::uint32_t width,
                       std::uint32_t height) {
  std::string bytes = testing::makePng(1, 1, 2, 8, {1, 2, 3});
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = char(width >> (24 - 8 * i));
    bytes[20 + i] = char(height >> (24 - 8 * i));
  }
  const std::string path = dir.file(name);
  testing::writeFileBytes(path, bytes);
  return path;
}

TEST(MemoryBudget, EveryImageHeldAndTheLargestProcessed) {
  testing::TempDir dir;
  const std::string a = announcing(dir, "a.png", 8000, 6000);
  const std::string b = announcing(dir, "b.png", 4000, 3000);
  const std::uint64_t large = 8000ull * 6000, small = 4000ull * 3000;
  EXPECT_EQ(imagesMemoryNeed({a, b}),
            (large + small) * HELD_BYTES_PER_PIXEL + large * PROCESSING_BYTES_PER_PIXEL);
  // A file whose size cannot be told adds nothing: loading refuses it anyway.
  testing::writeFileBytes(dir.file("text.png"), "not a picture");
  EXPECT_EQ(imagesMemoryNeed({b, dir.file("text.png"), dir.file("missing.png")}),
            small * (HELD_BYTES_PER_PIXEL + PROCESSING_BYTES_PER_PIXEL));
}

TEST(MemoryBudget, AListBeyondWhatTheMachineGivesIsRefusedWithItsTotal) {
  testing::TempDir dir;
  // The same huge picture named forty times, as a project may.
  const std::string huge = announcing(dir, "huge.png", 16384, 4096);
  const std::vector<std::string> forty(40, huge);
  const std::uint64_t need = imagesMemoryNeed(forty);
  std::string message;
  EXPECT_FALSE(imagesFitInMemory(forty, need - 1, message));
  EXPECT_NE(message.find("The 40 images need about 10.6 GB"), std::string::npos) << message;
  EXPECT_TRUE(imagesFitInMemory(forty, need, message));
  // An unknown amount of memory refuses nothing.
  EXPECT_TRUE(imagesFitInMemory(forty, 0, message));
  EXPECT_GT(availableMemory(), 0u);
}

// Adding one image at a time: the images the list holds count at their decoded size.
TEST(MemoryBudget, OneMoreImageBesideTheListCountsWhatTheListHolds) {
  testing::TempDir dir;
  const std::string small = dir.file("small.png");
  testing::writeFileBytes(small,
                          testing::makePng(40, 30, 2, 8, std::vector<std::uint8_t>(3600, 7)));
  ASSERT_TRUE(imageList().add(small.c_str()));
  const std::string huge = announcing(dir, "huge.png", 16384, 4096);
  const std::uint64_t pixels = 16384ull * 4096;
  const std::uint64_t need =
      40 * 30 * 3 + pixels * (HELD_BYTES_PER_PIXEL + PROCESSING_BYTES_PER_PIXEL);
  std::string message;
  EXPECT_TRUE(imageFitsBesideTheList(huge, need, message));
  EXPECT_FALSE(imageFitsBesideTheList(huge, need - 1, message));
  EXPECT_NE(message.find("The image " + huge + ", with the 1 already in the list, needs about"),
            std::string::npos)
      << message;
  imageList().clear();
}

}  // namespace
}  // namespace vorn
