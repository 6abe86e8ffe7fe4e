#include "core/syscall_filter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/address_sanitizer.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

constexpr int CONFINEMENT_FAILED = 99;

// Runs `body` in a child process confined to reading `file` and writing `answer`, and returns
// the child's wait status. A body that returns ends the child with exit code 0.
int confinedChildStatus(int file, int answer, const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!confineToDecoding(file, answer)) ::_exit(CONFINEMENT_FAILED);
    body();
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

bool killedByTheFilter(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS; }

class SyscallFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeFileBytes(dir_.file("picture.bin"), "image bytes");
    file_ = ::open(dir_.file("picture.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file_, 0);
    ASSERT_EQ(::pipe(answer_), 0);
  }
  void TearDown() override {
    ::close(file_);
    ::close(answer_[0]);
    ::close(answer_[1]);
  }

  testing::TempDir dir_;
  int file_ = -1;
  int answer_[2] = {-1, -1};
};

TEST_F(SyscallFilter, DecodingReadsTheFileUsesMemoryAndAnswers) {
  const int status = confinedChildStatus(file_, answer_[1], [this] {
    char bytes[32] = {};
    const ssize_t got = ::read(file_, bytes, sizeof bytes);
    ::lseek(file_, 0, SEEK_SET);
    // Large blocks come from mmap, are grown by mremap and given back by munmap.
    void* block = std::malloc(std::size_t(64) << 20);
    block = std::realloc(block, std::size_t(128) << 20);
    std::free(block);
    if (::write(answer_[1], bytes, std::size_t(got)) != got) ::_exit(1);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  char answer[32] = {};
  EXPECT_EQ(::read(answer_[0], answer, sizeof answer), 11);
  EXPECT_STREQ(answer, "image bytes");
}

TEST_F(SyscallFilter, AnyOtherCallKillsTheDecoder) {
  const std::string created = dir_.file("created.txt");
  int other[2];
  ASSERT_EQ(::pipe(other), 0);
  ASSERT_EQ(::write(other[1], "ab", 2), 2);  // a read that got through would not block
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"creating a file", [&] { ::open(created.c_str(), O_WRONLY | O_CREAT, 0600); }},
      {"writing to another descriptor", [&] { (void)!::write(other[1], "x", 1); }},
      {"a network socket", [] { ::socket(AF_INET, SOCK_STREAM, 0); }},
      {"starting a program",
       [] {
         char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
         ::execv("/bin/true", arguments);
       }},
      {"a child process", [] { ::fork(); }},
      {"executable memory",
       [] {
         ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
       }},
#if !defined(VORN_ADDRESS_SANITIZER)
      // Builds with the address sanitizer let files be read, for the sanitizer's report.
      {"opening a file for reading", [] { ::open("/etc/passwd", O_RDONLY); }},
      {"reading another descriptor",
       [&] {
         char byte;
         (void)!::read(other[0], &byte, 1);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(killedByTheFilter(confinedChildStatus(file_, answer_[1], c.call)));
  }
  EXPECT_FALSE(std::filesystem::exists(created));
  ::close(other[0]);
  ::close(other[1]);
}

}  // namespace
}  // namespace vorn
