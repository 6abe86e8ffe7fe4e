// Building the temporary pictures of the intermediate results.
#include "pipeline/intermediate_pictures.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/callbacks.h"
#include "core/image.h"
#include "core/parallel.h"

namespace vorn {

std::string formatCaption(const char* format, ...) {
  char buffer[CAPTION_LENGTH + 1];
  va_list arguments;
  va_start(arguments, format);
  // A longer text is cut, not refused: of 300 characters the first 255 stay, and the extra byte of
  // the buffer holds the terminating zero.
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// Any value other than 1 or 2 gives an empty string, never null, so the result can be put into a
// caption without a test.
const char* zoomSuffix(std::int32_t computingSpeed) {
  switch (computingSpeed) {
    case 1: return " - Zoom 50%";
    case 2: return " - Zoom 25%";
    default: return "";
  }
}

namespace {

// The picture holds the buffer during the call; a picture of no pixels (which refuses the
// buffer) is shown as before, over a copy.
void showBytes(std::unique_ptr<std::uint8_t[]>& bytes, std::uint32_t width,
               std::uint32_t height, std::uint8_t bitsPerPixel, const std::string& caption) {
  if (width == 0 || height == 0) {
    const Image picture(width, height, bitsPerPixel, bytes.get(), true);
    showImage(picture, caption.c_str());
    return;
  }
  // From here until the release below `bytes` is null and the picture owns the memory, so nothing
  // may use the caller's pointer during the call.
  Image picture(width, height, bitsPerPixel, std::move(bytes));
  showImage(picture, caption.c_str());
  // The picture must let go of the buffer before it is destroyed, or the caller's bytes would be
  // freed with it.
  bytes.reset(picture.pixels.release());
}

// `count` must not exceed `maximum`, or the level would wrap in the byte. The product is made in
// 64 bits because count x 255 leaves 32 bits above 16,843,009. With a maximum of 9000, a count of
// 4500 gives 127.
std::uint8_t countLevel(std::uint32_t count, std::uint32_t maximum) {
  return maximum == 0 ? 0 : std::uint8_t(std::uint64_t(count) * 255 / maximum);
}

}  // namespace

void showGrayPicture(std::unique_ptr<std::uint8_t[]>& gray, std::uint32_t width,
                     std::uint32_t height, const std::string& caption) {
  showBytes(gray, width, height, 8, caption);
}

void showBinaryPicture(std::unique_ptr<std::uint8_t[]>& map, std::uint32_t width,
                       std::uint32_t height, const std::string& caption) {
  // The depth is 1, yet the map still holds one byte per pixel, not eight pixels packed in a byte.
  showBytes(map, width, height, 1, caption);
}

void showRgbPicture(std::unique_ptr<std::uint8_t[]>& rgb, std::uint32_t width,
                    std::uint32_t height, const std::string& caption) {
  showBytes(rgb, width, height, 24, caption);
}

void showCountsPicture(const std::uint32_t* counts, std::uint32_t width, std::uint32_t height,
                       std::uint32_t maximum, const std::string& caption) {
  Image picture(width, height, 8);
  // Widened before the multiplication, so that the product is not cut to 32 bits.
  const std::size_t size = std::size_t(width) * height;
  for (std::size_t i = 0; i < size; ++i) picture.pixels[i] = countLevel(counts[i], maximum);
  showImage(picture, caption.c_str());
}

void showCountRowsPicture(const CountRow& countRow, std::uint32_t width, std::uint32_t height,
                          std::uint32_t maximum, const std::string& caption) {
  Image picture(width, height, 8);
  // With no pixels there is nowhere to write, so `countRow` is not called at all.
  if (picture.empty()) {
    showImage(picture, caption.c_str());
    return;
  }
  forEachBand(height, rowGrain(width), [&](std::size_t begin, std::size_t end) {
    // Each band has its own row of counts and writes only its own picture rows, so bands running
    // at the same time do not touch each other's data. The row is reused within the band, so
    // `countRow` must fill all `width` cells each time or counts of the row before would remain.
    std::vector<std::uint32_t> counts(width);
    for (std::size_t y = begin; y < end; ++y) {
      countRow(counts.data(), std::uint32_t(y));
      std::uint8_t* out = picture.rows[y];
      for (std::uint32_t x = 0; x < width; ++x) out[x] = countLevel(counts[x], maximum);
    }
  });
  showImage(picture, caption.c_str());
}

void showFloatPicture(const float* values, std::uint32_t width, std::uint32_t height,
                      const std::string& caption) {
  Image picture(width, height, 8);
  picture.setFromFloats(values, 0.0f, 0.0f);
  showImage(picture, caption.c_str());
}

}  // namespace vorn
