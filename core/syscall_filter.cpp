// The decoder helper's allow-list of system calls, loaded with libseccomp.
#include "core/syscall_filter.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>

#include "core/address_sanitizer.h"

namespace vorn {

namespace {

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

// Which argument values a rule lets through.
enum class Allowed {
  ALWAYS,
  ON_FILE,             // first argument: the image file
  ON_ANSWER,           // first argument: the answer pipe or standard error
  NOT_EXECUTABLE,      // memory protection (third argument) without PROT_EXEC
  OPEN_FOR_READING,    // open whose flags (second argument) read and create nothing
  OPENAT_FOR_READING,  // the same for openat, whose flags are its third argument
  TERMINAL_QUERY,      // ioctl asking whether a descriptor is a terminal (TCGETS) only
};

struct Rule {
  int syscall;
  Allowed allowed;
};

// What decoding needs: the decoder reads its file through a buffered stream (read, lseek),
// takes and gives back memory (malloc: brk, mmap, munmap, mremap, madvise; mprotect when an
// arena grows), writes or lends its answer and ends; the TIFF reader also asks how much memory
// the machine has. The calls were found by tracing the helper over every image format it reads.
constexpr Rule DECODING_RULES[] = {
    {SCMP_SYS(read), Allowed::ON_FILE},
    {SCMP_SYS(lseek), Allowed::ON_FILE},
    {SCMP_SYS(fstat), Allowed::ON_FILE},
    {SCMP_SYS(write), Allowed::ON_ANSWER},
    {SCMP_SYS(writev), Allowed::ON_ANSWER},
    {SCMP_SYS(vmsplice), Allowed::ON_ANSWER},
    {SCMP_SYS(brk), Allowed::ALWAYS},
    {SCMP_SYS(mmap), Allowed::NOT_EXECUTABLE},
    {SCMP_SYS(mprotect), Allowed::NOT_EXECUTABLE},
    {SCMP_SYS(munmap), Allowed::ALWAYS},
    {SCMP_SYS(mremap), Allowed::ALWAYS},
    {SCMP_SYS(madvise), Allowed::ALWAYS},
    {SCMP_SYS(sysinfo), Allowed::ALWAYS},
    {SCMP_SYS(rt_sigreturn), Allowed::ALWAYS},
    {SCMP_SYS(exit_group), Allowed::ALWAYS},
    {SCMP_SYS(exit), Allowed::ALWAYS},
};

#if defined(VORN_ADDRESS_SANITIZER)
// The sanitizer runtime's own calls: its allocator's bookkeeping, and for a report the reading
// of its memory map and symbols, signal handling and the abort it ends with. These builds are
// for finding the decoder's faults, so its report must get out; it still cannot create, write
// or send anything, nor start a program.
constexpr Rule SANITIZER_RULES[] = {
    {SCMP_SYS(open), Allowed::OPEN_FOR_READING},
    {SCMP_SYS(openat), Allowed::OPENAT_FOR_READING},
    {SCMP_SYS(read), Allowed::ALWAYS},
    {SCMP_SYS(pread64), Allowed::ALWAYS},
    {SCMP_SYS(close), Allowed::ALWAYS},
    {SCMP_SYS(fcntl), Allowed::ALWAYS},
    {SCMP_SYS(ioctl), Allowed::TERMINAL_QUERY},
    {SCMP_SYS(fstat), Allowed::ALWAYS},
    {SCMP_SYS(newfstatat), Allowed::ALWAYS},
    {SCMP_SYS(readlink), Allowed::ALWAYS},
    {SCMP_SYS(readlinkat), Allowed::ALWAYS},
    {SCMP_SYS(getpid), Allowed::ALWAYS},
    {SCMP_SYS(gettid), Allowed::ALWAYS},
    {SCMP_SYS(tgkill), Allowed::ALWAYS},
    {SCMP_SYS(sched_yield), Allowed::ALWAYS},
    {SCMP_SYS(futex), Allowed::ALWAYS},
    {SCMP_SYS(rt_sigaction), Allowed::ALWAYS},
    {SCMP_SYS(rt_sigprocmask), Allowed::ALWAYS},
    {SCMP_SYS(sigaltstack), Allowed::ALWAYS},
    {SCMP_SYS(getrlimit), Allowed::ALWAYS},
    {SCMP_SYS(prlimit64), Allowed::ALWAYS},
    {SCMP_SYS(clock_gettime), Allowed::ALWAYS},
};
#endif

// The open flags of anything but reading an existing file.
[[maybe_unused]] constexpr uint32_t OPENING_FOR_WRITING = O_ACCMODE | O_CREAT | O_TRUNC;

bool addRule(void* filter, const Rule& rule, int file, int answer) {
  const uint32_t allow = SCMP_ACT_ALLOW;
  switch (rule.allowed) {
    case Allowed::ALWAYS:
      return seccomp_rule_add(filter, allow, rule.syscall, 0) == 0;
    case Allowed::ON_FILE:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A0_32(SCMP_CMP_EQ, uint32_t(file))) == 0;
    case Allowed::ON_ANSWER:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A0_32(SCMP_CMP_EQ, uint32_t(answer))) == 0 &&
             seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A0_32(SCMP_CMP_EQ, uint32_t(STDERR_FILENO))) == 0;
    case Allowed::NOT_EXECUTABLE:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A2_32(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) == 0;
    case Allowed::OPEN_FOR_READING:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A1_32(SCMP_CMP_MASKED_EQ, OPENING_FOR_WRITING, O_RDONLY)) == 0;
    case Allowed::OPENAT_FOR_READING:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A2_32(SCMP_CMP_MASKED_EQ, OPENING_FOR_WRITING, O_RDONLY)) == 0;
    case Allowed::TERMINAL_QUERY:
      return seccomp_rule_add(filter, allow, rule.syscall, 1,
                              SCMP_A1_32(SCMP_CMP_EQ, uint32_t(TCGETS))) == 0;
  }
  return false;
}

}  // namespace

bool confineToDecoding(int fileDescriptor, int answerDescriptor) {
  Filter filter(seccomp_init(SCMP_ACT_KILL_PROCESS), &seccomp_release);
  if (filter == nullptr) return false;
  for (const Rule& rule : DECODING_RULES) {
    if (!addRule(filter.get(), rule, fileDescriptor, answerDescriptor)) return false;
  }
#if defined(VORN_ADDRESS_SANITIZER)
  for (const Rule& rule : SANITIZER_RULES) {
    if (!addRule(filter.get(), rule, fileDescriptor, answerDescriptor)) return false;
  }
#endif
  return seccomp_load(filter.get()) == 0;
}

}  // namespace vorn
