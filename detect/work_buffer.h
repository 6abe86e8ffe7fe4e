// Work buffers of the detection stages: arrays of a computed element count. A count whose bytes
// cannot be met ends the program the way every failed allocation does, never by an exception.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

#include "core/memory.h"

namespace vorn {

// Asks the system to back the whole 2 MiB blocks inside a large fresh array with large pages:
// a full-size image buffer then costs a few hundred page faults instead of thousands.
void preferLargePages(void* data, std::size_t bytes);

// count elements, left uninitialised.
template <typename T>
std::unique_ptr<T[]> workBuffer(std::size_t count) {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2) fatalOutOfMemory();
  std::unique_ptr<T[]> buffer(new T[count == 0 ? 1 : count]);
  preferLargePages(buffer.get(), count * sizeof(T));
  return buffer;
}

// count elements, all zero.
template <typename T>
std::unique_ptr<T[]> zeroedBuffer(std::size_t count) {
  auto buffer = workBuffer<T>(count);
  std::fill(buffer.get(), buffer.get() + count, T());
  return buffer;
}

}  // namespace vorn
