/*
 * Runs one list through adding, a failed add, removal and clearing, with two small pictures saved
 * to a temporary folder.
 */
#include "core/image_list.h"

#include <gtest/gtest.h>

#include "core/status.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

TEST(ImageList, AddRemoveAndClear) {
  testing::TempDir dir;
  const std::string first = dir.file("first.png"), second = dir.file("second.png");
  testing::makeRgbImage(3, 2, [](auto, auto) { return 0x010203u; }).saveImage(first.c_str());
  testing::makeRgbImage(5, 4, [](auto, auto) { return 0x040506u; }).saveImage(second.c_str());

  ImageList list;
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.entry(0), nullptr);
  ASSERT_TRUE(list.add(first.c_str()));
  ASSERT_TRUE(list.add(second.c_str()));
  // A file that cannot be read must leave the count at 2, which is checked next.
  EXPECT_FALSE(list.add(dir.file("missing.png").c_str()));
  EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
  ASSERT_EQ(list.count(), 2u);

  list.remove(7);  // out of range: nothing
  EXPECT_EQ(list.count(), 2u);
  list.remove(0);
  ASSERT_EQ(list.count(), 1u);
  // The pictures differ in width, 3 and 5, so a width of 5 proves that the second one moved down
  // to index 0.
  EXPECT_EQ(list.entry(0)->width, 5u);
  EXPECT_EQ(list.entry(1), nullptr);
  EXPECT_TRUE(list.clear());
  EXPECT_EQ(list.count(), 0u);
}

}  // namespace
}  // namespace vorn
