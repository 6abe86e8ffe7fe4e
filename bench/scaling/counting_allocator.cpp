/*
 * Replaces the global operator new and delete so that the bytes held through them are tallied in
 * two atomics, the amount in use and its peak. Each form of new ends in counted, which allocates
 * and adds, and each delete ends in uncounted, which subtracts and frees. Both ask
 * malloc_usable_size, so a block gives back what it added without a stored header.
 */
#include "bench/scaling/counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace vorn::bench {

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

}  // namespace

void* counted(std::size_t size, std::size_t alignment) {
  // The plain forms pass alignment 0 and so take malloc, where a size of 0 becomes 1 because
  // malloc(0) may return null, which would read as a failure. The other branch rounds up to a
  // multiple of the alignment: 100 bytes at 64 become 128.
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size == 0 ? 1 : size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (p == nullptr) return nullptr;
  const std::size_t now = inUse.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this thread or another has stored a peak
  // of at least now.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void* countedOrThrow(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void* p = counted(size, alignment)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // A handler that returns is expected to have released memory, so the allocation is tried
    // again.
    handler();
  }
}

void uncounted(void* p) {
  if (p == nullptr) return;
  // The size has to be read before free, after which p is no longer valid.
  inUse.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

std::size_t heapInUse() { return inUse.load(); }
void resetHeapPeak() { peak.store(inUse.load()); }
std::size_t heapPeak() { return peak.load(); }

}  // namespace vorn::bench

using vorn::bench::countedOrThrow;

void* operator new(std::size_t size) { return countedOrThrow(size, 0); }
void* operator new[](std::size_t size) { return countedOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return countedOrThrow(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return countedOrThrow(size, std::size_t(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return vorn::bench::counted(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return vorn::bench::counted(size, 0);
}
void operator delete(void* p) noexcept { vorn::bench::uncounted(p); }
void operator delete[](void* p) noexcept { vorn::bench::uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { vorn::bench::uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { vorn::bench::uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { vorn::bench::uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { vorn::bench::uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  vorn::bench::uncounted(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  vorn::bench::uncounted(p);
}
