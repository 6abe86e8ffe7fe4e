/*
 * Drives AtomicFileWriter through complete, cut short, abandoned, refused and signal-ended writes,
 * each in a temporary folder of its own. Nearly every test judges the outcome from outside, by the
 * bytes of the target and by the number of entries left in the folder, so a forgotten temporary
 * file shows up as one entry too many. The injected write failure is state of the whole process
 * and has to be turned off again after use. The signal test forks, so that the signal ends a child
 * while the test program goes on.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "testing/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::TempDir;

// Counts the direct entries, links and folders included. Hidden names count too, which matters
// because the temporary files begin with a dot.
std::size_t filesIn(const fs::path& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWriter, ReplacesTheTargetOnlyWhenComplete) {
  TempDir dir;
  const std::string target = dir.file("scene.vorn");
  testing::writeFileBytes(target, "old");

  AtomicFileWriter writer;
  ASSERT_TRUE(writer.open(target));
  EXPECT_EQ(fs::path(writer.temporaryPath()).extension(), ".vorn");
  // The same folder means the same file system, which the rename in commit needs.
  EXPECT_EQ(fs::path(writer.temporaryPath()).parent_path(), dir.path());
  ASSERT_TRUE(writer.write("new ", 4));
  ASSERT_TRUE(writer.write("bytes", 5));
  // Both writes have gone to the temporary file only; the target changes at the rename.
  EXPECT_EQ(readFileBytes(target), "old");
  ASSERT_TRUE(writer.commit());
  EXPECT_EQ(readFileBytes(target), "new bytes");
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(AtomicFileWriter, FailureAtAnyByteKeepsTheOldFileAndLeavesNothing) {
  // Budgets below the 10 bytes written: with 5, write stores 5 bytes, finds 5 != 10 and marks the
  // writer failed.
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
      // Turned off before commit, so its refusal below comes from the writer's own memory of the
      // failed write. A budget left on would also fail the writes of later tests.
      setWriteFailureAfterBytes(-1);
      EXPECT_FALSE(written);
      EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(readFileBytes(target), "precious");
    EXPECT_EQ(filesIn(dir.path()), 1u);
  }
}

TEST(AtomicFileWriter, AbandonedOrRefusedWritesLeaveNoFile) {
  TempDir dir;
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("never.vorn")));
    // No commit follows, so the destructor at the end of this block has to remove the file.
    writer.write("x", 1);
  }
  EXPECT_EQ(filesIn(dir.path()), 0u);

  fs::create_directory(dir.path() / "folder.vorn");
  AtomicFileWriter writer;
  // A folder and a device are refused before a temporary file is made; in the missing folder,
  // making it fails.
  EXPECT_FALSE(writer.open(dir.file("folder.vorn")));
  EXPECT_FALSE(writer.open("/dev/null"));
  EXPECT_FALSE(writer.open(dir.file("missing-folder/x.vorn")));
  // The one entry is folder.vorn itself.
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

bool writeWhole(const std::string& target, const std::string& bytes) {
  AtomicFileWriter writer;
  // Stops at the first step that fails; the writer's destructor then removes what was begun.
  return writer.open(target) && writer.write(bytes.data(), bytes.size()) && writer.commit();
}

// Saving to a link replaces the file at the end of its chain, beside which the temporary
// file goes, and keeps the link (as editors do).
TEST(AtomicFileWriter, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  struct Case {
    const char* name;
    fs::path link;     // relative to the folder
    fs::path pointsTo;  // what the link holds
  };
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory(dir.path() / "links");
  const fs::path file = dir.path() / "real" / "scene.vorn";
  // The middle link of the chain case: chain.vorn leads to second.vorn, which leads to
  // ../real/scene.vorn. Relative links are resolved from the folder that holds them.
  fs::create_symlink("../real/scene.vorn", dir.path() / "links" / "second.vorn");
  const Case cases[] = {
      {"absolute link", "links/absolute.vorn", file},
      {"relative link", "links/relative.vorn", "../real/scene.vorn"},
      {"chain of two links", "links/chain.vorn", "second.vorn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from "old" again, since the case before left "new" behind.
    testing::writeFileBytes(file.string(), "old");
    // The rename puts a new file in place, so finding 0640 afterwards proves that open copied the
    // mode; mkstemps alone would leave 0600.
    fs::permissions(file, fs::perms(0640));
    const fs::path link = dir.path() / c.link;
    fs::create_symlink(c.pointsTo, link);
    ASSERT_TRUE(writeWhole(link.string(), "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.pointsTo);
    EXPECT_EQ(readFileBytes(file.string()), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(filesIn(dir.path() / "real"), 1u);
  }
}

TEST(AtomicFileWriter, ALinkThatLeadsToNoFileIsRefusedAndNothingIsCreated) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink("missing.vorn", dir.path() / "dangling.vorn");
  fs::create_symlink("no-folder/x.vorn", dir.path() / "dangling-folder.vorn");
  // This link does resolve, but to a folder, so the check for a regular file refuses it. The other
  // links fail earlier, in realpath.
  fs::create_symlink("folder", dir.path() / "to-folder.vorn");
  fs::create_symlink("loop-b.vorn", dir.path() / "loop-a.vorn");
  fs::create_symlink("loop-a.vorn", dir.path() / "loop-b.vorn");
  const std::size_t before = filesIn(dir.path());
  for (const char* name :
       {"dangling.vorn", "dangling-folder.vorn", "to-folder.vorn", "loop-a.vorn"}) {
    SCOPED_TRACE(name);
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.open(dir.file(name)));
    EXPECT_TRUE(fs::is_symlink(dir.path() / name));
  }
  EXPECT_EQ(filesIn(dir.path()), before);
  EXPECT_EQ(filesIn(dir.path() / "folder"), 0u);
}

// A writer in a process that a signal ends: the handler removes the temporary file and the
// process still ends of that signal; the old file stays as it was.
TEST(AtomicFileWriter, ASignalThatEndsTheProcessRemovesItsTemporaryFiles) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string target = dir.file("scene.vorn");
    testing::writeFileBytes(target, "precious");
    // The pipe tells the parent that both temporary files exist; without it the signal could
    // arrive before they are made.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      installTemporaryFileRemovalOnSignals();
      // Two writers, because the handler has to go through all live entries and not stop at the
      // first.
      AtomicFileWriter first, second;
      const bool opened = first.open(target) && second.open(dir.file("picture.png")) &&
                          first.write("half a sce", 10);
      (void)!::write(ready[1], opened ? "y" : "n", 1);
      // Keeps the child from ever returning into the test framework; only the signal ends it.
      for (;;) ::pause();  // a write that takes long
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child has answered. If the child dies first, the read returns 0 instead of
    // hanging, as the parent has closed its own write end.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(filesIn(dir.path()), 3u);  // the two temporary files are there
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The handler restores the default action and raises the signal again, so the parent sees a
    // death by that signal and not a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(filesIn(dir.path()), 1u);
    EXPECT_EQ(readFileBytes(target), "precious");
  }
}

}  // namespace
}  // namespace vorn
