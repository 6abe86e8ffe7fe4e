// Writing a whole buffer to a file descriptor (a pipe, a file), as the helper processes send
// their answers.
#pragma once

#include <cstddef>

namespace vorn {

// Writes all `size` bytes, going on after an interrupted or partial write; false when a write
// fails.
[[nodiscard]] bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace vorn
