// The programs that run the parallel stages make the stages' waiting threads sleep instead of
// spinning. The OpenMP runtime's default lets an idle thread spin for several milliseconds after
// each loop, which on a busy machine takes processor time from the thread that goes on with the
// run, and in a batch from the other photographs' threads: beside other work a 640 x 480
// photograph took five times as long. The runtime reads its wait policy from the environment
// once, when it is loaded, before main() runs; so a program started without one starts itself
// again with OMP_WAIT_POLICY=PASSIVE. A policy the user set is kept.
#pragma once

namespace vorn {

// The program's own executable, as the kernel names it.
inline constexpr const char* OWN_EXECUTABLE = "/proc/self/exe";

// When OMP_WAIT_POLICY is not set: sets it to PASSIVE and replaces the process by `program`
// with the same arguments (`argv`, null-terminated); returns only when the policy was already
// set (true) or the program could not be started again (false: the run goes on, spinning).
// Call it first in main(), before any thread or signal handler exists.
bool restartWithSleepingWaits(char** argv, const char* program = OWN_EXECUTABLE);

}  // namespace vorn
