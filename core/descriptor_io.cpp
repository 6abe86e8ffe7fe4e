// Writing a whole buffer to a file descriptor.
#include "core/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace vorn {

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= std::size_t(written);
  }
  return true;
}

}  // namespace vorn
