// Temporary file beside the target, renamed over it when the write is complete.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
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

}  // namespace

void setWriteFailureAfterBytes(long long bytes) { failureBudget = bytes; }

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::open(const std::string& target) {
  abandon();
  namespace fs = std::filesystem;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return false;

  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string extension = path.extension().string();
  std::string name = (folder / ("." + path.stem().string() + "-XXXXXX" + extension)).string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int descriptor = ::mkstemps(pattern.data(), int(extension.size()));
  if (descriptor < 0) return false;
  // The finished file gets the old file's permissions, or those of a newly created file.
  ::fchmod(descriptor, exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask()));
  target_ = target;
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
  temporaryPath_.clear();
  return true;
}

void AtomicFileWriter::abandon() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
  temporaryPath_.clear();
  failed_ = false;
}

}  // namespace vorn
