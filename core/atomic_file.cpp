// Temporary file beside the target, renamed over it when the write is complete.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace vorn {

namespace {

long long failureBudget = -1;  // bytes that may still be written; negative: no limit

// How many of `size` bytes the injected failure lets through.
std::size_t allowedBytes(std::size_t size) {
  if (failureBudget < 0) return size;
  const std::size_t allowed = std::min<std::size_t>(size, std::size_t(failureBudget));
  failureBudget -= static_cast<long long>(allowed);
  return allowed;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The temporary files of the open writers, as a signal handler can read them: fixed C strings
// with a lock-free state each, no allocation. A writer claims a free entry, fills in the path
// and only then marks it live; it frees the entry after the file is renamed or removed.
constexpr std::size_t MAX_LIVE_TEMPORARY_FILES = 128;
enum LiveState : int { FREE, CLAIMED, LIVE };
struct LiveTemporary {
  std::atomic<int> state{FREE};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
LiveTemporary liveTemporaries[MAX_LIVE_TEMPORARY_FILES];

// The entry now holding `path`, or -1 when the path is too long or all entries are taken (the
// file is then written as ever, only not removed by a signal).
int markLive(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < MAX_LIVE_TEMPORARY_FILES; ++i) {
    int expected = FREE;
    if (liveTemporaries[i].state.compare_exchange_strong(expected, CLAIMED)) {
      std::memcpy(liveTemporaries[i].path, path.c_str(), path.size() + 1);
      liveTemporaries[i].state.store(LIVE, std::memory_order_release);
      return int(i);
    }
  }
  return -1;
}

void markGone(int slot) {
  if (slot >= 0) liveTemporaries[slot].state.store(FREE, std::memory_order_release);
}

constexpr int REMOVING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: unlink, sigaction and raise only. The signal stays blocked while this
// runs, so the raised one ends the process (by the default action) as soon as it returns.
void removeTemporariesAndEnd(int signal) {
  const int savedErrno = errno;
  for (LiveTemporary& entry : liveTemporaries) {
    if (entry.state.load(std::memory_order_acquire) == LIVE) ::unlink(entry.path);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void installTemporaryFileRemovalOnSignals() {
  for (const int signal : REMOVING_SIGNALS) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction removal {};
    removal.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&removal.sa_mask);
    // Blocked during the removal, so that a second signal does not cut it short.
    for (const int other : REMOVING_SIGNALS) sigaddset(&removal.sa_mask, other);
    ::sigaction(signal, &removal, nullptr);
  }
}

void setWriteFailureAfterBytes(long long bytes) { failureBudget = bytes; }

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::open(const std::string& target) {
  abandon();
  namespace fs = std::filesystem;
  // A link is followed to the file it leads to, which is then the one replaced: the link
  // stays. One that leads nowhere is refused rather than replaced by a file of its own.
  std::string finalTarget = target;
  struct stat link {};
  if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) return false;
    finalTarget = resolved.get();
  }
  struct stat existing {};
  const bool exists = ::stat(finalTarget.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return false;

  const fs::path path(finalTarget);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string extension = path.extension().string();
  std::string name = (folder / ("." + path.stem().string() + "-XXXXXX" + extension)).string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int descriptor = ::mkstemps(pattern.data(), int(extension.size()));
  if (descriptor < 0) return false;
  // From here until it is renamed or removed, a signal that ends the process removes it. (A
  // signal in the few instructions between its creation and this leaves it behind.)
  liveSlot_ = markLive(pattern.data());
  // The finished file gets the old file's permissions, or those of a newly created file.
  ::fchmod(descriptor, exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask()));
  target_ = finalTarget;
  temporaryPath_ = pattern.data();
  descriptor_ = descriptor;
  failed_ = false;
  return true;
}

bool AtomicFileWriter::write(const void* data, std::size_t size) {
  if (descriptor_ < 0 || failed_) return false;
  const char* bytes = static_cast<const char*>(data);
  const std::size_t allowed = allowedBytes(size);
  std::size_t done = 0;
  while (done < allowed) {
    const ssize_t written = ::write(descriptor_, bytes + done, allowed - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += std::size_t(written);
  }
  if (done != size) failed_ = true;
  return !failed_;
}

bool AtomicFileWriter::closeForExternalWriter() {
  if (descriptor_ < 0) return !temporaryPath_.empty() && !failed_;
  const bool closed = ::close(descriptor_) == 0;
  descriptor_ = -1;
  if (!closed) failed_ = true;
  return !failed_;
}

bool AtomicFileWriter::commit() {
  if (temporaryPath_.empty() || failed_) {
    abandon();
    return false;
  }
  bool ok = true;
  if (descriptor_ >= 0) {
    ok = ::fsync(descriptor_) == 0;
    ok = ::close(descriptor_) == 0 && ok;
    descriptor_ = -1;
  }
  if (ok) ok = std::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    abandon();
    return false;
  }
  forgetTemporary();
  return true;
}

void AtomicFileWriter::forgetTemporary() {
  markGone(liveSlot_);
  liveSlot_ = -1;
  temporaryPath_.clear();
}

void AtomicFileWriter::abandon() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
  forgetTemporary();
  failed_ = false;
}

}  // namespace vorn
