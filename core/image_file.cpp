// Opening and reading image files for the decoder.
#include "core/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/status.h"

namespace vorn {

namespace {

// Shared by the check on opening and those while reading; the caller puts the stage in front.
std::string tooLarge() {
  return "the file is larger than " + std::to_string(MAX_IMAGE_FILE_BYTES) +
         " bytes, the most an image file may have";
}

}  // namespace

// The checks look at the open descriptor and not at the path again, so the file that was checked
// is the one that gets read, even if the path is replaced meanwhile. On success the caller owns
// the descriptor and must close it.
int openImageFile(const char* path) {
  if (path == nullptr) {
    failWith(STATUS_READ_ERROR, "no file name");
    return -1;
  }
  // O_NONBLOCK: opening a FIFO does not wait for a writer, so it can be refused at once.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    failWith(STATUS_READ_ERROR, std::string(path) + ": opening: " + std::strerror(errno));
    return -1;
  }
  struct stat info;
  std::string problem;
  // Stands for all the refusals below except the size, which sets its own status.
  StatusCode status = STATUS_READ_ERROR;
  if (::fstat(fd, &info) != 0) {
    problem = std::string("opening: ") + std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "opening: it is a folder, not an image file";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "opening: it is not a regular file (a pipe, a device or a socket), which is not read";
  } else if (std::uint64_t(info.st_size) > MAX_IMAGE_FILE_BYTES) {
    status = STATUS_BAD_FORMAT;
    problem = "opening: " + tooLarge();
  }
  if (!problem.empty()) {
    ::close(fd);
    // The reason was put into words before the close, which may change errno.
    failWith(status, std::string(path) + ": " + problem);
    return -1;
  }
  // A regular file never blocks; the flag is dropped so reads behave as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool readImageBytes(int fd, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  struct stat info;
  // The size is only a first guess at the buffer; the end of the file is where read returns 0. A
  // pipe gives 0 here and starts with 64 KiB.
  const std::size_t expected =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 ? std::size_t(info.st_size)
                                                                        : 0;
  if (expected > MAX_IMAGE_FILE_BYTES) return failWith(STATUS_BAD_FORMAT, "reading: " + tooLarge());
  // One byte beyond the limit tells a file that has grown too large.
  bytes.resize(expected > 0 ? expected + 1 : std::size_t(1) << 16);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > MAX_IMAGE_FILE_BYTES) {
        return failWith(STATUS_BAD_FORMAT, "reading: " + tooLarge());
      }
      // Doubling stops one byte past the limit, and a buffer filled to that size is what the test
      // above refuses.
      bytes.resize(std::min(bytes.size() * 2, MAX_IMAGE_FILE_BYTES + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      // A signal arrived before any byte was read: nothing is lost, so the read is tried again.
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.clear();
      return failWith(STATUS_READ_ERROR, std::string("reading: ") + std::strerror(error));
    }
    if (got == 0) break;
    filled += std::size_t(got);
  }
  if (filled > MAX_IMAGE_FILE_BYTES) {
    bytes.clear();
    return failWith(STATUS_BAD_FORMAT, "reading: " + tooLarge());
  }
  // Drops the unused tail, at least the spare byte: a file of 200000 bytes is read into a buffer
  // of 200001.
  bytes.resize(filled);
  return true;
}

// Repeating the call with the same path adds nothing, as the second one finds the prefix in place.
// The prefix includes the colon and space, so "a.png" is not taken as present in a detail about
// "a.png2".
void nameFileInStatusDetail(const char* path) {
  if (path == nullptr) return;
  const std::string prefix = std::string(path) + ": ";
  const std::string& detail = statusDetail();
  if (detail.compare(0, prefix.size(), prefix) == 0) return;  // already named
  setStatusDetail(detail.empty() ? std::string(path) : prefix + detail);
}

}  // namespace vorn
