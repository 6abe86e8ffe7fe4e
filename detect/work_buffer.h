// Work buffers of the detection stages: arrays of a computed element count. A count whose bytes
// cannot be met ends the program the way every failed allocation does, never by an exception.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>

#include "core/memory.h"

namespace vorn {

// count elements, left uninitialised.
template <typename T>
std::unique_ptr<T[]> workBuffer(std::size_t count) {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2) fatalOutOfMemory();
  return std::unique_ptr<T[]>(new T[count == 0 ? 1 : count]);
}

// count elements, all zero.
template <typename T>
std::unique_ptr<T[]> zeroedBuffer(std::size_t count) {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2) fatalOutOfMemory();
  return std::unique_ptr<T[]>(new T[count == 0 ? 1 : count]());
}

}  // namespace vorn
