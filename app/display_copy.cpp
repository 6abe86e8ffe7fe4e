// Builds a viewer's 32-bit display copy from the pixels of an Image: RGB, RGBA, or palette
// indices looked up in the palette and never past its last entry.
#include "app/display_copy.h"

#include <climits>
#include <cstdint>

#include "core/memory.h"
#include "core/status.h"

namespace vorn {

namespace {

QRgb pack(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

void copyPaletteImage(const Image& image, QImage& copy) {
  const std::uint32_t entries = image.palette ? image.paletteEntries() : 0;
  const std::uint32_t entrySize = image.paletteEntrySize();
  const std::uint8_t* palette = image.palette.get();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.rows[y];
    auto* out = reinterpret_cast<QRgb*>(copy.scanLine(int(y)));
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint32_t index = row[x];
      if (index >= entries) {
        out[x] = 0;  // a stray index shows black rather than reading past the palette
        continue;
      }
      const std::uint8_t* entry = palette + std::size_t(index) * entrySize;
      out[x] = pack(image.paletteHasAlpha ? entry[3] : 0, entry[0], entry[1], entry[2]);
    }
  }
}

void copyColourImage(const Image& image, QImage& copy) {
  const bool alpha = image.bytesPerPixel == 4;
  const std::uint8_t* in = image.pixels.get();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    auto* out = reinterpret_cast<QRgb*>(copy.scanLine(int(y)));
    for (std::uint32_t x = 0; x < image.width; ++x, in += image.bytesPerPixel)
      out[x] = pack(alpha ? in[3] : 0, in[0], in[1], in[2]);
  }
}

}  // namespace

QImage makeDisplayCopy(const Image& image) {
  const unsigned bytes = image.bytesPerPixel;
  if ((bytes != 1 && bytes != 3 && bytes != 4) || image.empty() || !image.rows ||
      image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 ||
      image.height > INT_MAX) {
    setStatus(STATUS_INVALID_OPERATION);
    return QImage();
  }
  QImage copy(int(image.width), int(image.height), QImage::Format_RGB32);
  if (copy.isNull()) fatalOutOfMemory();
  if (bytes == 1) {
    copyPaletteImage(image, copy);
  } else {
    copyColourImage(image, copy);
  }
  return copy;
}

}  // namespace vorn
