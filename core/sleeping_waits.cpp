#include "core/sleeping_waits.h"

#include <unistd.h>

#include <cstdlib>

namespace vorn {

namespace {
constexpr const char* WAIT_POLICY = "OMP_WAIT_POLICY";
}  // namespace

bool restartWithSleepingWaits(char** argv, const char* program) {
  if (std::getenv(WAIT_POLICY) != nullptr) return true;
  if (::setenv(WAIT_POLICY, "PASSIVE", 1) != 0) return false;
  ::execv(program, argv);
  // Not started again: this process goes on with the runtime's default policy, and the
  // variable is taken back so that what it starts sees the environment it was given.
  ::unsetenv(WAIT_POLICY);
  return false;
}

}  // namespace vorn
