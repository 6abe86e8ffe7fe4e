// Image files written byte by byte by the tests, for the cases an encoder would not produce on
// request: palettes of a chosen size, stray indices, gray with alpha, 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::testing {

struct BmpColour {
  std::uint8_t r, g, b;
};

// An uncompressed palette BMP of 8 or 4 bits per pixel; `indices` holds width x height index
// bytes, top row first; the palette is stored with exactly palette.size() entries.
std::string makePaletteBmp(std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                           const std::vector<BmpColour>& palette,
                           const std::vector<std::uint8_t>& indices);

// A PNG of the given colour type (0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA) and bit
// depth; `samples` holds the rows top first, each row packed as the format wants (no filter
// byte). Compressed with stored deflate blocks.
std::string makePng(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                    const std::vector<std::uint8_t>& samples,
                    const std::vector<BmpColour>& palette = {});

}  // namespace vorn::testing
