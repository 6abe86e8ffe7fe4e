// The one place that decides which vector instructions the library's code may use. Every
// vector path is written under these macros (never under the compiler's own feature macros),
// with the intrinsics headers included here:
// - VORN_SSE2 is 1 where the compiler targets SSE2 (every x86-64 build) and 0 elsewhere. Code
//   with a scalar alternative guards its vector path with `#if VORN_SSE2`; code that has only an
//   SSE2 path states it with VORN_REQUIRE_SSE2.
// - VORN_SSSE3 is 1 where SSSE3 functions can be compiled in beside the SSE2 code (marked
//   VORN_TARGET_SSSE3) and chosen at run time when ssse3Available() says the processor has it.
#pragma once

#include <algorithm>
#include <cstdint>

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

#if VORN_SSE2
// The running maximum of unsigned 32-bit lanes. SSE2 compares signed numbers only, so the
// values are held with their top bit flipped, which orders them as unsigned ones.
class LaneMaximum {
 public:
  explicit LaneMaximum(std::uint32_t start = 0)
      : best_(_mm_xor_si128(_mm_set1_epi32(std::int32_t(start)), bias())) {}

  void take(__m128i values) {
    const __m128i v = _mm_xor_si128(values, bias());
    const __m128i greater = _mm_cmpgt_epi32(v, best_);
    best_ = _mm_or_si128(_mm_and_si128(greater, v), _mm_andnot_si128(greater, best_));
  }

  // The largest value taken (or the start).
  std::uint32_t largest() const {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(best_, bias()));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  }

 private:
  static __m128i bias() { return _mm_set1_epi32(std::int32_t(0x80000000u)); }
  __m128i best_;
};
#endif

}  // namespace vorn
