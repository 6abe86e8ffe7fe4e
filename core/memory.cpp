// The out-of-memory policy: one place every failed allocation ends.
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn {

namespace {
OutOfMemoryHook outOfMemoryHook = nullptr;

void newHandler() { fatalOutOfMemory(); }

// Retaining scopes of RetainedWorkMemory alive.
int retainingScopes = 0;

#if defined(__GLIBC__)
// While retaining: no block is mapped on its own (each would be unmapped when freed) and the
// heap's free top is never trimmed.
constexpr int RETAINED_THRESHOLD = 1 << 30;
// After: blocks of 32 MiB and more are mapped on their own and the free top beyond 64 MiB is
// trimmed, the values the C library's own adjustment reaches once a large block was freed.
constexpr int RELEASED_MMAP_THRESHOLD = 32 << 20;
constexpr int RELEASED_TRIM_THRESHOLD = 2 * RELEASED_MMAP_THRESHOLD;
#endif

// The handler is in place before main(), for every program that links the library.
const bool handlerInstalled = (installOutOfMemoryHandler(), true);
}  // namespace

void setOutOfMemoryHook(OutOfMemoryHook hook) { outOfMemoryHook = hook; }

void installOutOfMemoryHandler() { std::set_new_handler(newHandler); }

void fatalOutOfMemory() {
  (void)handlerInstalled;
  if (outOfMemoryHook != nullptr) {
    outOfMemoryHook(OUT_OF_MEMORY_TEXT, OUT_OF_MEMORY_TITLE);
  } else {
    std::fprintf(stderr, "%s: %s\n", OUT_OF_MEMORY_TITLE, OUT_OF_MEMORY_TEXT);
    std::fflush(stderr);
  }
  // No destructors or atexit handlers: they could allocate again.
  std::_Exit(1);
}

void* checkedMalloc(unsigned long size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) fatalOutOfMemory();
  return block;
}

RetainedWorkMemory::RetainedWorkMemory(bool retain) : retain_(retain) {
  if (!retain_ || retainingScopes++ != 0) return;
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, RETAINED_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, RETAINED_THRESHOLD);
#endif
}

RetainedWorkMemory::~RetainedWorkMemory() {
  if (!retain_ || --retainingScopes != 0) return;
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, RELEASED_MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, RELEASED_TRIM_THRESHOLD);
  malloc_trim(0);
#endif
}

}  // namespace vorn
