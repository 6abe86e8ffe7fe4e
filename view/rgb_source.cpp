// The views' 24-bit RGB source of an image, converted only when it is not one already.
#include "view/rgb_source.h"

namespace vorn {

const Image* rgb24Source(const Image& image, std::optional<Image>& converted) {
  if (image.bytesPerPixel == 3) return &image;
  converted.emplace(image);
  converted->convertToRgb24();
  return converted->bytesPerPixel == 3 ? &*converted : nullptr;
}

}  // namespace vorn
