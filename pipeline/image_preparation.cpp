// Gray conversion, halving and the float copy of the working image.
#include "pipeline/image_preparation.h"

#include <array>
#include <cmath>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/simd.h"

namespace vorn {

namespace {

// The three weights are single-precision constants. Each is an exact multiple of 2^-27, so
// R, G and B times their weight, and their sum, are exact integers in units of 2^-27 (below
// 2^36): a table lookup per channel and one shift give exactly floor() of the exact sum.
constexpr int WEIGHT_SHIFT = 27;

constexpr std::uint64_t weightUnits(float weight) {
  return static_cast<std::uint64_t>(double(weight) * double(1u << WEIGHT_SHIFT));
}

struct GrayTables {
  std::array<std::uint64_t, 256> red, green, blue;
  constexpr GrayTables() : red(), green(), blue() {
    for (std::uint64_t v = 0; v < 256; ++v) {
      red[v] = v * weightUnits(0.299f);
      green[v] = v * weightUnits(0.587f);
      blue[v] = v * weightUnits(0.114f);
    }
  }
};

constexpr GrayTables grayTables;
static_assert(double(weightUnits(0.299f)) == double(0.299f) * (1u << WEIGHT_SHIFT));
static_assert(double(weightUnits(0.587f)) == double(0.587f) * (1u << WEIGHT_SHIFT));
static_assert(double(weightUnits(0.114f)) == double(0.114f) * (1u << WEIGHT_SHIFT));

template <int Channels>
void grayPixelsScalar(std::uint8_t* gray, const std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, pixels += Channels) {
    const std::uint64_t sum =
        grayTables.red[pixels[0]] + grayTables.green[pixels[1]] + grayTables.blue[pixels[2]];
    gray[i] = static_cast<std::uint8_t>(sum >> WEIGHT_SHIFT);
  }
}

#if VORN_SSSE3
// Sixteen pixels at a time on processors with SSSE3 (chosen at run time). Each weight W (in
// units of 2^-27) splits into W = Wh 2^12 + Wl with Wh < 2^15 and Wl < 2^12, so the exact sum
// S = high 2^12 + low with high = sum of value x Wh and low = sum of value x Wl, both well
// inside 32 bits, and floor(S / 2^27) = (high + (low >> 12)) >> 15 exactly: the same bytes as
// the tables.
constexpr int SPLIT_SHIFT = 12;

constexpr std::int16_t highPart(float weight) {
  return static_cast<std::int16_t>(weightUnits(weight) >> SPLIT_SHIFT);
}
constexpr std::int16_t lowPart(float weight) {
  return static_cast<std::int16_t>(weightUnits(weight) & ((1u << SPLIT_SHIFT) - 1));
}

// Shuffle control taking channel `channel` of the pixels held in source register `reg`
// into the output lanes of those pixels; other lanes become zero.
template <int Channels>
__m128i channelMask(int reg, int channel) {
  alignas(16) std::int8_t mask[16];
  for (int lane = 0; lane < 16; ++lane) {
    const int index = lane * Channels + channel;
    mask[lane] = index / 16 == reg ? std::int8_t(index % 16) : std::int8_t(-128);
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
}

// The shuffle controls of every (register, channel), made once.
template <int Channels>
struct ChannelMasks {
  __m128i mask[Channels][3];
  ChannelMasks() {
    for (int reg = 0; reg < Channels; ++reg) {
      for (int channel = 0; channel < 3; ++channel) {
        mask[reg][channel] = channelMask<Channels>(reg, channel);
      }
    }
  }
};

template <int Channels>
VORN_TARGET_SSSE3 inline __m128i gatherChannel(const __m128i* source,
                                                              const ChannelMasks<Channels>& masks,
                                                              int channel) {
  __m128i out = _mm_shuffle_epi8(source[0], masks.mask[0][channel]);
  for (int reg = 1; reg < Channels; ++reg) {
    out = _mm_or_si128(out, _mm_shuffle_epi8(source[reg], masks.mask[reg][channel]));
  }
  return out;
}

// Gray of four pixels whose channels stand as 16-bit values in the low or high halves.
VORN_TARGET_SSSE3 inline __m128i grayOfFour(__m128i red, __m128i green, __m128i blue) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i redGreen = _mm_unpacklo_epi16(red, green);
  const __m128i blueZero = _mm_unpacklo_epi16(blue, zero);
  const __m128i highRG = _mm_set1_epi32(std::int32_t(std::uint16_t(highPart(0.299f))) |
                                        std::int32_t(std::uint32_t(highPart(0.587f)) << 16));
  const __m128i lowRG = _mm_set1_epi32(std::int32_t(std::uint16_t(lowPart(0.299f))) |
                                       std::int32_t(std::uint32_t(lowPart(0.587f)) << 16));
  const __m128i highB = _mm_set1_epi32(highPart(0.114f));
  const __m128i lowB = _mm_set1_epi32(lowPart(0.114f));
  const __m128i high =
      _mm_add_epi32(_mm_madd_epi16(redGreen, highRG), _mm_madd_epi16(blueZero, highB));
  const __m128i low =
      _mm_add_epi32(_mm_madd_epi16(redGreen, lowRG), _mm_madd_epi16(blueZero, lowB));
  return _mm_srli_epi32(_mm_add_epi32(high, _mm_srli_epi32(low, SPLIT_SHIFT)),
                        WEIGHT_SHIFT - SPLIT_SHIFT);
}

template <int Channels>
VORN_TARGET_SSSE3 std::size_t grayPixelsVector(std::uint8_t* gray,
                                                               const std::uint8_t* pixels,
                                                               std::size_t count) {
  static_assert(highPart(0.587f) > 0 && highPart(0.587f) < (1 << 15));
  const __m128i zero = _mm_setzero_si128();
  static const ChannelMasks<Channels> masks;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16, pixels += 16 * Channels) {
    __m128i source[Channels];
    for (int reg = 0; reg < Channels; ++reg) {
      source[reg] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * reg));
    }
    const __m128i red = gatherChannel<Channels>(source, masks, 0);
    const __m128i green = gatherChannel<Channels>(source, masks, 1);
    const __m128i blue = gatherChannel<Channels>(source, masks, 2);
    __m128i quarters[4];
    for (int half = 0; half < 2; ++half) {
      const __m128i r = half ? _mm_unpackhi_epi8(red, zero) : _mm_unpacklo_epi8(red, zero);
      const __m128i g = half ? _mm_unpackhi_epi8(green, zero) : _mm_unpacklo_epi8(green, zero);
      const __m128i b = half ? _mm_unpackhi_epi8(blue, zero) : _mm_unpacklo_epi8(blue, zero);
      quarters[2 * half] = grayOfFour(r, g, b);
      quarters[2 * half + 1] = grayOfFour(_mm_srli_si128(r, 8), _mm_srli_si128(g, 8),
                                          _mm_srli_si128(b, 8));
    }
    const __m128i words = _mm_packs_epi32(quarters[0], quarters[1]);
    const __m128i words2 = _mm_packs_epi32(quarters[2], quarters[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(gray + i), _mm_packus_epi16(words, words2));
  }
  return i;
}
#endif

template <int Channels>
void grayPixels(std::uint8_t* gray, const std::uint8_t* pixels, std::size_t count) {
  std::size_t done = 0;
#if VORN_SSSE3
  if (ssse3Available()) done = grayPixelsVector<Channels>(gray, pixels, count);
#endif
  grayPixelsScalar<Channels>(gray + done, pixels + done * Channels, count - done);
}

// Output pixels [from, count) of one row pair of a gray image: the 2 x 2 block sums >> 2.
void halveGrayBlocks(std::uint8_t* row, const std::uint8_t* top, const std::uint8_t* bottom,
                     std::uint32_t from, std::uint32_t count) {
  for (std::uint32_t x = from; x < count; ++x) {
    const unsigned sum = top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1];
    row[x] = static_cast<std::uint8_t>(sum >> 2);
  }
}

// The same, eight output pixels at a time: even and odd bytes of both rows are widened to
// 16-bit lanes, summed, shifted and packed back, which is exact (the sums stay below 1021).
std::uint32_t halveGrayBlocksVector(std::uint8_t* row, const std::uint8_t* top,
                                    const std::uint8_t* bottom, std::uint32_t count) {
  std::uint32_t x = 0;
#if VORN_SSE2
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (; x + 8 <= count; x += 8) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * x));
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_and_si128(t, lowBytes), _mm_srli_epi16(t, 8)),
        _mm_add_epi16(_mm_and_si128(b, lowBytes), _mm_srli_epi16(b, 8)));
    const __m128i halved = _mm_srli_epi16(sum, 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(halved, halved));
  }
#else
  (void)row, (void)top, (void)bottom, (void)count;
#endif
  return x;
}

// One pass over the source; Channels values per pixel, each channel halved by itself.
template <int Channels>
void halvePixels(std::uint8_t* out, const std::uint8_t* in, std::uint32_t width,
                 std::uint32_t height) {
  const std::uint32_t outWidth = (width + 1) / 2;
  const std::size_t stride = std::size_t(width) * Channels;
  const std::uint32_t fullColumns = width / 2;
  // Output rows by bands, each written by one thread.
  forEachBand(height / 2, rowGrain(std::size_t(width) * 2), [&](std::size_t first,
                                                                  std::size_t end) {
    for (std::uint32_t y = std::uint32_t(2 * first); y < 2 * end; y += 2) {
      const std::uint8_t* top = in + y * stride;
      const std::uint8_t* bottom = top + stride;
      std::uint8_t* row = out + std::size_t(y / 2) * outWidth * Channels;
      if constexpr (Channels == 1) {
        const std::uint32_t done = halveGrayBlocksVector(row, top, bottom, fullColumns);
        halveGrayBlocks(row, top, bottom, done, fullColumns);
      }
      for (std::uint32_t x = 0; Channels != 1 && x < fullColumns; ++x) {
        for (int c = 0; c < Channels; ++c) {
          const unsigned sum = top[2 * x * Channels + c] + top[(2 * x + 1) * Channels + c] +
                               bottom[2 * x * Channels + c] + bottom[(2 * x + 1) * Channels + c];
          row[x * Channels + c] = static_cast<std::uint8_t>(sum >> 2);
        }
      }
      if (width & 1) {
        const std::uint32_t x = width - 1;
        for (int c = 0; c < Channels; ++c) {
          row[fullColumns * Channels + c] =
              static_cast<std::uint8_t>((top[x * Channels + c] + bottom[x * Channels + c]) >> 1);
        }
      }
    }
  });
  if (height & 1) {
    const std::uint8_t* last = in + std::size_t(height - 1) * stride;
    std::uint8_t* row = out + std::size_t(height / 2) * outWidth * Channels;
    for (std::uint32_t x = 0; x < fullColumns; ++x) {
      for (int c = 0; c < Channels; ++c) {
        row[x * Channels + c] = static_cast<std::uint8_t>(
            (last[2 * x * Channels + c] + last[(2 * x + 1) * Channels + c]) >> 1);
      }
    }
    if (width & 1) {
      for (int c = 0; c < Channels; ++c) {
        row[fullColumns * Channels + c] = last[(width - 1) * Channels + c];
      }
    }
  }
}

template <int Channels>
bool halve(std::unique_ptr<std::uint8_t[]>& output, std::uint32_t& outWidth,
           std::uint32_t& outHeight, const std::uint8_t* input, std::uint32_t width,
           std::uint32_t height) {
  if (input == nullptr || width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::uint32_t newWidth = (width + 1) / 2;
  const std::uint32_t newHeight = (height + 1) / 2;
  std::unique_ptr<std::uint8_t[]> halved(new std::uint8_t[std::size_t(newWidth) * newHeight *
                                                          Channels]);
  halvePixels<Channels>(halved.get(), input, width, height);
  output = std::move(halved);
  outWidth = newWidth;
  outHeight = newHeight;
  return true;
}

}  // namespace

bool convertToGray(std::uint8_t* gray, const std::uint8_t* pixels, std::uint32_t width,
                   std::uint32_t height, std::uint32_t bitsPerPixel) {
  if (gray == nullptr || pixels == nullptr || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  // Bands of rows side by side; a pixel's gray level depends on that pixel alone.
  const std::size_t w = width;
  forEachBand(height, rowGrain(w), [&](std::size_t first, std::size_t end) {
    const std::size_t count = (end - first) * w;
    if (bitsPerPixel == 24) {
      grayPixels<3>(gray + first * w, pixels + first * w * 3, count);
    } else {
      grayPixels<4>(gray + first * w, pixels + first * w * 4, count);
    }
  });
  return true;
}

bool paletteToGray(std::uint8_t* gray, const std::uint8_t* indices, std::uint32_t width,
                   std::uint32_t height, const std::uint8_t* palette, std::uint32_t entries,
                   std::uint32_t entrySize) {
  if (gray == nullptr || indices == nullptr || palette == nullptr || entrySize < 3) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  // One gray level per index, by the formula of the colour pixels; an index beyond the palette
  // is black, as the colour conversion shows it.
  std::uint8_t levels[256] = {};
  for (std::uint32_t i = 0; i < entries && i < 256; ++i) {
    grayPixelsScalar<3>(&levels[i], palette + std::size_t(i) * entrySize, 1);
  }
  const std::size_t count = std::size_t(width) * height;
  for (std::size_t i = 0; i < count; ++i) gray[i] = levels[indices[i]];
  return true;
}

bool halveGray(std::unique_ptr<std::uint8_t[]>& output, std::uint32_t& outWidth,
               std::uint32_t& outHeight, const std::uint8_t* input, std::uint32_t width,
               std::uint32_t height) {
  return halve<1>(output, outWidth, outHeight, input, width, height);
}

bool halveColour(std::unique_ptr<std::uint8_t[]>& output, std::uint32_t& outWidth,
                 std::uint32_t& outHeight, const std::uint8_t* input, std::uint32_t width,
                 std::uint32_t height) {
  return halve<3>(output, outWidth, outHeight, input, width, height);
}

bool bytesToFloats(float* output, const std::uint8_t* gray, std::uint32_t width,
                   std::uint32_t height) {
  if (output == nullptr || gray == nullptr || width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::size_t w = width;
  forEachBand(height, rowGrain(w), [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first * w; i < end * w; ++i) output[i] = float(gray[i]);
  });
  return true;
}

}  // namespace vorn
