// Builds a viewer's 32-bit display copy from the pixels of an Image: RGB, RGBA, or palette
// indices looked up in the palette and never past its last entry; and the picture a viewer
// draws over the image's own bytes.
#include "app/display_copy.h"

#include <climits>
#include <cstdint>

#include "core/memory.h"
#include "core/status.h"

namespace vorn {

namespace {

// A one-byte pixel is any of 256 indices.
constexpr std::uint32_t PALETTE_INDICES = 256;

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

bool displayable(const Image& image) {
  const unsigned bytes = image.bytesPerPixel;
  if ((bytes != 1 && bytes != 3 && bytes != 4) || image.empty() || !image.rows ||
      image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 ||
      image.height > INT_MAX) {
    setStatus(STATUS_INVALID_OPERATION);
    return false;
  }
  return true;
}

// One opaque colour per possible byte: the palette's entries, black beyond them. The display
// copy's alpha bits are never drawn, so none is kept here.
QList<QRgb> paletteColours(const Image& image) {
  const std::uint32_t entries = image.palette ? image.paletteEntries() : 0;
  const std::uint32_t entrySize = image.paletteEntrySize();
  QList<QRgb> colours(PALETTE_INDICES, qRgb(0, 0, 0));
  for (std::uint32_t index = 0; index < entries && index < PALETTE_INDICES; ++index) {
    const std::uint8_t* entry = image.palette.get() + std::size_t(index) * entrySize;
    colours[qsizetype(index)] = qRgb(entry[0], entry[1], entry[2]);
  }
  return colours;
}

// Whether the image's rows follow one another in its pixel buffer, as a picture over the
// buffer reads them.
bool rowsAreThePixels(const Image& image) {
  const std::size_t stride = std::size_t(image.width) * image.bytesPerPixel;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    if (image.rows[y] != image.pixels.get() + y * stride) return false;
  }
  return true;
}

}  // namespace

QImage makeDisplayCopy(const Image& image) {
  if (!displayable(image)) return QImage();
  QImage copy(int(image.width), int(image.height), QImage::Format_RGB32);
  if (copy.isNull()) fatalOutOfMemory();
  if (image.bytesPerPixel == 1) {
    copyPaletteImage(image, copy);
  } else {
    copyColourImage(image, copy);
  }
  return copy;
}

QImage makeViewerPicture(const Image& image) {
  if (!displayable(image)) return QImage();
  if (image.bytesPerPixel == 4 || !rowsAreThePixels(image)) return makeDisplayCopy(image);
  const auto* bytes = static_cast<const uchar*>(image.pixels.get());
  const int width = int(image.width), height = int(image.height);
  const qsizetype stride = qsizetype(image.width) * image.bytesPerPixel;
  if (image.bytesPerPixel == 3) return QImage(bytes, width, height, stride, QImage::Format_RGB888);
  QImage picture(bytes, width, height, stride, QImage::Format_Indexed8);
  picture.setColorTable(paletteColours(image));
  return picture;
}

}  // namespace vorn
