// The JPEG encoder of the textures: libjpeg driven directly, so that several textures can be
// encoded side by side (each encoding has its own compressor and touches nothing shared).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

// The quality of every JPEG the system writes. Everything else is the encoder's default: a
// JFIF header, baseline coding, 4:2:0 chroma, the standard Huffman tables, the accurate
// integer DCT. The bytes are those DevIL's JPEG writer gives for an RGB image at its default
// settings (which are these).
constexpr int JPEG_QUALITY = 99;

// Encodes `height` rows of `width` RGB pixels (3 bytes each, rows contiguous, top row first)
// as a complete JPEG file in `jpeg`. Sets no status and uses no state of the process, so that
// any number of calls may run at once on different threads: the caller reports a failure.
// False, with `jpeg` empty, when the encoder refuses (no pixels, a zero side, a side beyond
// the format's 65500, no memory).
[[nodiscard]] bool encodeRgbJpeg(const std::uint8_t* pixels, std::uint32_t width,
                                 std::uint32_t height, std::vector<std::uint8_t>& jpeg);

}  // namespace vorn
