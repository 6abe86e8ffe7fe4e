// Image preparation before edge detection: gray levels, halving by the computing speed, and a
// float copy. Plain buffers, row by row, top row first.
#pragma once

#include <cstdint>
#include <memory>

namespace vorn {

// gray = floor(0.299 R + 0.114 B + 0.587 G) per pixel of 24- or 32-bit pixels; the caller
// allocates width x height bytes. Status 5 for any other depth or a null buffer.
[[nodiscard]] bool convertToGray(std::uint8_t* gray, const std::uint8_t* pixels,
                                 std::uint32_t width,
                                 std::uint32_t height, std::uint32_t bitsPerPixel);

// The gray levels of one-byte index pixels: each index's palette colour (entries of entrySize
// bytes, R G B first) through the formula above; an index at or beyond `entries` gives 0. The
// gray ramp of 256 entries (i, i, i) gives back the index bytes. Status 5 for a null buffer or
// an entry size below 3.
[[nodiscard]] bool paletteToGray(std::uint8_t* gray, const std::uint8_t* indices,
                                 std::uint32_t width,
                   std::uint32_t height, const std::uint8_t* palette, std::uint32_t entries,
                                 std::uint32_t entrySize);

// Halves a gray (one byte) or colour (three bytes) buffer: output ((w+1)/2) x ((h+1)/2), each
// value the truncated mean of its 2 x 2 block (a lone last column, row or corner keeps its own
// pixels). The buffer already in `output` is replaced. Status 5 for a null input or zero size.
[[nodiscard]] bool halveGray(std::unique_ptr<std::uint8_t[]>& output, std::uint32_t& outWidth,
               std::uint32_t& outHeight, const std::uint8_t* input, std::uint32_t width,
                             std::uint32_t height);
[[nodiscard]] bool halveColour(std::unique_ptr<std::uint8_t[]>& output, std::uint32_t& outWidth,
                 std::uint32_t& outHeight, const std::uint8_t* input, std::uint32_t width,
                               std::uint32_t height);

// Every byte becomes the float of the same value. Status 5 for a null buffer or zero size.
[[nodiscard]] bool bytesToFloats(float* output, const std::uint8_t* gray, std::uint32_t width,
                                 std::uint32_t height);

}  // namespace vorn
