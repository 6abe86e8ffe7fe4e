// The one place that decides which vector instructions the library's code may use. Every
// vector path is written under these macros (never under the compiler's own feature macros),
// with the intrinsics headers included here:
// - VORN_SSE2 is 1 where the compiler targets SSE2 (every x86-64 build) and 0 elsewhere. Code
//   with a scalar alternative guards its vector path with `#if VORN_SSE2`; code that has only an
//   SSE2 path states it with VORN_REQUIRE_SSE2.
// - VORN_SSSE3 is 1 where SSSE3 functions can be compiled in beside the SSE2 code (marked
//   VORN_TARGET_SSSE3) and chosen at run time when ssse3Available() says the processor has it.
#pragma once

#if defined(__SSE2__)
#define VORN_SSE2 1
#include <emmintrin.h>
#else
#define VORN_SSE2 0
#endif

#if VORN_SSE2 && defined(__GNUC__)
#define VORN_SSSE3 1
#include <tmmintrin.h>
#define VORN_TARGET_SSSE3 __attribute__((target("ssse3")))
#else
#define VORN_SSSE3 0
#define VORN_TARGET_SSSE3
#endif

// A file whose stage has only an SSE2 implementation.
#define VORN_REQUIRE_SSE2(what) static_assert(VORN_SSE2, what " needs SSE2")

namespace vorn {

// Whether the processor running the program has SSSE3 (asked once).
inline bool ssse3Available() {
#if VORN_SSSE3
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
#else
  return false;
#endif
}

}  // namespace vorn
