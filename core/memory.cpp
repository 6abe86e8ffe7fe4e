// The out-of-memory policy: one place every failed allocation ends.
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace vorn {

namespace {
OutOfMemoryHook outOfMemoryHook = nullptr;

void newHandler() { fatalOutOfMemory(); }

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

}  // namespace vorn
