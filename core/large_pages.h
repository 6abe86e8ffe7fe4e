// Large-page advice for big fresh buffers (a hint: without it, or where the system declines,
// the buffers work the same).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vorn {

// Asks the system to back the whole 2 MiB blocks inside a fresh array of `bytes` bytes with
// large pages: a full-size image or work buffer then costs a few hundred page faults instead
// of thousands. Nothing happens for an array holding no whole block.
inline void preferLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(2) << 20;
  const std::uintptr_t start = std::uintptr_t(data);
  const std::uintptr_t begin = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
  const std::uintptr_t end = (start + bytes) & ~(LARGE_PAGE - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

}  // namespace vorn
