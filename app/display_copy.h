// The picture an image viewer draws for an Image: one 32-bit value per pixel with alpha in bits
// 24 to 31 (0 when the image has none), red in 16 to 23, green in 8 to 15, blue in 0 to 7.
#pragma once

#include <QImage>

#include "core/image.h"

namespace vorn {

// The display copy of the image in a QImage of Format_RGB32, which draws every value opaque, as
// a plain copy of the values onto the window does, whatever their alpha. One-byte images go
// through their palette; an index beyond the palette gives black. An image whose bytesPerPixel
// is not 1, 3 or 4, or that has no pixels, gives a null QImage and status 6.
QImage makeDisplayCopy(const Image& image);

}  // namespace vorn
