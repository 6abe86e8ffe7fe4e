#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::TempDir;

std::size_t filesIn(const TempDir& dir) {
  return std::size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(AtomicFileWriter, ReplacesTheTargetOnlyWhenComplete) {
  TempDir dir;
  const std::string target = dir.file("scene.vorn");
  testing::writeFileBytes(target, "old");

  AtomicFileWriter writer;
  ASSERT_TRUE(writer.open(target));
  EXPECT_EQ(fs::path(writer.temporaryPath()).extension(), ".vorn");
  EXPECT_EQ(fs::path(writer.temporaryPath()).parent_path(), dir.path());
  ASSERT_TRUE(writer.write("new ", 4));
  ASSERT_TRUE(writer.write("bytes", 5));
  EXPECT_EQ(readFileBytes(target), "old");
  ASSERT_TRUE(writer.commit());
  EXPECT_EQ(readFileBytes(target), "new bytes");
  EXPECT_EQ(filesIn(dir), 1u);
}

TEST(AtomicFileWriter, FailureAtAnyByteKeepsTheOldFileAndLeavesNothing) {
  for (long long budget : {0LL, 1LL, 5LL, 8LL}) {
    SCOPED_TRACE(budget);
    TempDir dir;
    const std::string target = dir.file("project.vmp");
    testing::writeFileBytes(target, "precious");
    {
      AtomicFileWriter writer;
      ASSERT_TRUE(writer.open(target));
      setWriteFailureAfterBytes(budget);
      const bool written = writer.write("0123456789", 10);
      setWriteFailureAfterBytes(-1);
      EXPECT_FALSE(written);
      EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(readFileBytes(target), "precious");
    EXPECT_EQ(filesIn(dir), 1u);
  }
}

TEST(AtomicFileWriter, AbandonedOrRefusedWritesLeaveNoFile) {
  TempDir dir;
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("never.vorn")));
    writer.write("x", 1);
  }
  EXPECT_EQ(filesIn(dir), 0u);

  fs::create_directory(dir.path() / "folder.vorn");
  AtomicFileWriter writer;
  EXPECT_FALSE(writer.open(dir.file("folder.vorn")));
  EXPECT_FALSE(writer.open("/dev/null"));
  EXPECT_FALSE(writer.open(dir.file("missing-folder/x.vorn")));
  EXPECT_EQ(filesIn(dir), 1u);
}

}  // namespace
}  // namespace vorn
