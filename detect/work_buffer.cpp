// Large-page advice for the big work buffers of the detection stages (a hint; without it, or
// where the system declines, the buffers work the same).
#include "detect/work_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vorn {

void preferLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(2) << 20;
  if (bytes < 4 * LARGE_PAGE) return;
  const std::uintptr_t begin = (std::uintptr_t(data) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
  const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(LARGE_PAGE - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

}  // namespace vorn
