#include "core/sleeping_waits.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/temp_dir.h"

namespace vorn {
namespace {

// Runs restartWithSleepingWaits in a child whose environment has `policy` (null: none), with a
// shell as the program started again; returns what the shell wrote (the policy it saw), or
// "returned", whether it said the policy was set, and the policy left, when the call came back.
std::string restartedPolicy(const char* policy, const std::string& file,
                            const char* program = "/bin/sh") {
  const pid_t child = ::fork();
  if (child == 0) {
    if (policy == nullptr) ::unsetenv("OMP_WAIT_POLICY");
    else ::setenv("OMP_WAIT_POLICY", policy, 1);
    const std::string script = "printf %s \"$OMP_WAIT_POLICY\" > '" + file + "'";
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(script.c_str()), nullptr};
    const bool set = restartWithSleepingWaits(argv, program);
    const char* left = std::getenv("OMP_WAIT_POLICY");
    std::ofstream(file) << "returned " << set << " " << (left != nullptr ? left : "unset");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SleepingWaits, AProgramWithoutAPolicyStartsAgainWithThePassiveOne) {
  const testing::TempDir dir;
  EXPECT_EQ(restartedPolicy(nullptr, dir.file("unset")), "PASSIVE");
  EXPECT_EQ(restartedPolicy("ACTIVE", dir.file("set")), "returned 1 ACTIVE");
  // A program that cannot be started again goes on as it was, its environment untouched.
  EXPECT_EQ(restartedPolicy(nullptr, dir.file("failed"), "/nonexistent/program"),
            "returned 0 unset");
}

}  // namespace
}  // namespace vorn
