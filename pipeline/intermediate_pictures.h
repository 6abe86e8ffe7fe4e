// Pictures of the intermediate results handed to the show-image callback: captions, gray and
// one-bit maps, accumulators scaled by their maximum.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorn {

// Captions are cut at 255 characters.
constexpr std::size_t CAPTION_LENGTH = 255;

// printf-style caption, cut to CAPTION_LENGTH.
std::string formatCaption(const char* format, ...) __attribute__((format(printf, 1, 2)));

// " - Zoom 50%" at speed 1, " - Zoom 25%" at speed 2, nothing at Normal.
const char* zoomSuffix(std::int32_t computingSpeed);

// Each shows one temporary picture and destroys it after the call. The pictures of bytes are
// the buffer itself, lent to the picture for the call and handed back unchanged: no copy is
// made of it.
// An 8-bit gray picture of the bytes.
void showGrayPicture(std::unique_ptr<std::uint8_t[]>& gray, std::uint32_t width,
                     std::uint32_t height, const std::string& caption);
// A one-bit black and white picture of a 0/1 map.
void showBinaryPicture(std::unique_ptr<std::uint8_t[]>& map, std::uint32_t width,
                       std::uint32_t height, const std::string& caption);
// A 24-bit picture of RGB bytes.
void showRgbPicture(std::unique_ptr<std::uint8_t[]>& rgb, std::uint32_t width,
                    std::uint32_t height, const std::string& caption);
// An 8-bit picture of counts, cell x 255 / maximum; a zero maximum gives a black picture.
void showCountsPicture(const std::uint32_t* counts, std::uint32_t width, std::uint32_t height,
                       std::uint32_t maximum, const std::string& caption);
// Writes the width counts of row `row` into `out`; called for rows side by side, so it may
// only read shared data.
using CountRow = std::function<void(std::uint32_t* out, std::uint32_t row)>;
// The same picture of counts made row by row, so that no whole array of them is held.
void showCountRowsPicture(const CountRow& countRow, std::uint32_t width, std::uint32_t height,
                          std::uint32_t maximum, const std::string& caption);
// The gray picture of floats mapped by their own range (which always contains 0).
void showFloatPicture(const float* values, std::uint32_t width, std::uint32_t height,
                      const std::string& caption);

}  // namespace vorn
