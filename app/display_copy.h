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

// What a viewer draws for the image it holds, showing on the screen what the display copy
// shows, with as few bytes as the pixels allow: one-byte pixels are the image's own bytes seen
// through a colour table of their palette (opaque; black past its entries), 24-bit pixels the
// image's own bytes as RGB; 32-bit pixels get the display copy. A picture over the image's
// bytes is read only: it stays valid while the image lives and keeps its buffer. Null with
// status 6 where makeDisplayCopy refuses.
QImage makeViewerPicture(const Image& image);

}  // namespace vorn
