// Building the temporary pictures of the intermediate results.
#include "pipeline/intermediate_pictures.h"

#include <cstdio>
#include <cstring>

#include "core/callbacks.h"
#include "core/image.h"

namespace vorn {

std::string formatCaption(const char* format, ...) {
  char buffer[CAPTION_LENGTH + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

const char* zoomSuffix(std::int32_t computingSpeed) {
  switch (computingSpeed) {
    case 1: return " - Zoom 50%";
    case 2: return " - Zoom 25%";
    default: return "";
  }
}

namespace {
void showBytes(const std::uint8_t* bytes, std::uint32_t width, std::uint32_t height,
               std::uint8_t bitsPerPixel, const std::string& caption) {
  const Image picture(width, height, bitsPerPixel, const_cast<std::uint8_t*>(bytes), true);
  showImage(picture, caption.c_str());
}
}  // namespace

void showGrayPicture(const std::uint8_t* gray, std::uint32_t width, std::uint32_t height,
                     const std::string& caption) {
  showBytes(gray, width, height, 8, caption);
}

void showBinaryPicture(const std::uint8_t* map, std::uint32_t width, std::uint32_t height,
                       const std::string& caption) {
  showBytes(map, width, height, 1, caption);
}

void showCountsPicture(const std::uint32_t* counts, std::uint32_t width, std::uint32_t height,
                       std::uint32_t maximum, const std::string& caption) {
  Image picture(width, height, 8);
  const std::size_t size = std::size_t(width) * height;
  for (std::size_t i = 0; i < size; ++i) {
    picture.pixels[i] =
        maximum == 0 ? 0 : std::uint8_t(std::uint64_t(counts[i]) * 255 / maximum);
  }
  showImage(picture, caption.c_str());
}

void showFloatPicture(const float* values, std::uint32_t width, std::uint32_t height,
                      const std::string& caption) {
  Image picture(width, height, 8);
  picture.setFromFloats(values, 0.0f, 0.0f);
  showImage(picture, caption.c_str());
}

void showRgbPicture(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                    const std::string& caption) {
  showBytes(rgb, width, height, 24, caption);
}

}  // namespace vorn
