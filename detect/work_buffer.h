// Work buffers of the detection stages: arrays of a computed element count. A count whose bytes
// cannot be met ends the program the way every failed allocation does, never by an exception.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

#include "core/large_pages.h"
#include "core/memory.h"

namespace vorn {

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
