// The largest picture the tool takes, and the size an image file announces in its header, read
// without decoding so that an absurd size is refused before a single pixel is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

// At Normal speed detection holds up to about 40 bytes per pixel at once (the photograph, gray
// bytes, floats, gradients, two edge maps, the point list of 8 bytes per pixel, the 64-bit
// magnitudes of the hysteresis), then two polar accumulators of width x diagonal 32-bit cells.
// 64 Mpx and a longest side of 16384 keep each of these within about 3 GB, and the photographs
// of every camera (61 Mpx full frame: 9504 x 6336) fit.
constexpr std::uint32_t MAX_IMAGE_SIDE = 16384;
constexpr std::uint64_t MAX_IMAGE_PIXELS = std::uint64_t(1) << 26;

// No side above MAX_IMAGE_SIDE and no more than MAX_IMAGE_PIXELS pixels. Zero sizes pass: they
// are the decoder's to refuse as a bad file.
[[nodiscard]] bool imageSizeWithinLimits(std::uint64_t width, std::uint64_t height);

// What a refused size is told with: the size and the limits it is over.
std::string imageSizeLimitText(std::uint64_t width, std::uint64_t height);

// Whether the decoder reads a file of this name as TGA (by its extension: TGA has no magic).
[[nodiscard]] bool hasTgaExtension(const char* path);

// How many leading bytes of a file announcedImageSize wants to see.
constexpr std::size_t IMAGE_HEADER_BYTES = 256 * 1024;

// The width and height that the header among `bytes` announces: PNG, JPEG, GIF (the logical
// screen) and BMP are recognised by their content, TGA (which has no magic) only when
// `tgaName` says that the file's extension makes the decoder read it as TGA. False when the
// bytes are none of these or too short to tell.
[[nodiscard]] bool announcedImageSize(const std::uint8_t* bytes, std::size_t size, bool tgaName,
                                      std::uint64_t& width, std::uint64_t& height);

// The same for the first IMAGE_HEADER_BYTES of a file; false also when it cannot be read.
[[nodiscard]] bool announcedImageSize(const char* path, std::uint64_t& width,
                                      std::uint64_t& height);

}  // namespace vorn
