// The 24-bit RGB pixels of an image that the views upload or draw: the image itself when it
// has them, else a converted copy.
#pragma once

#include <optional>

#include "core/image.h"

namespace vorn {

// The image when it is 24-bit RGB, else `converted` made from it and converted; null when the
// conversion does not give 24-bit RGB. The result lives as long as both the image and
// `converted` do.
const Image* rgb24Source(const Image& image, std::optional<Image>& converted);

}  // namespace vorn
