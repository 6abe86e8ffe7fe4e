// Turning and mirroring stored pixels upright.
#include "core/image_orientation.h"

#include <cstring>

#include "core/image.h"

namespace vorn {

Orientation orientationFromValue(int value) {
  return value >= 1 && value <= 8 ? Orientation(value) : Orientation::UPRIGHT;
}

bool swapsSides(Orientation orientation) { return std::uint8_t(orientation) >= 5; }

void storedPosition(Orientation orientation, std::uint32_t w, std::uint32_t h,
                    std::uint32_t seenX, std::uint32_t seenY, std::uint32_t& x,
                    std::uint32_t& y) {
  switch (orientation) {
    case Orientation::UPRIGHT: x = seenX, y = seenY; break;
    case Orientation::MIRRORED: x = w - 1 - seenX, y = seenY; break;
    case Orientation::HALF_TURN: x = w - 1 - seenX, y = h - 1 - seenY; break;
    case Orientation::HALF_TURN_MIRRORED: x = seenX, y = h - 1 - seenY; break;
    case Orientation::TRANSPOSED: x = seenY, y = seenX; break;
    case Orientation::QUARTER_CLOCKWISE: x = seenY, y = h - 1 - seenX; break;
    case Orientation::TRANSVERSED: x = w - 1 - seenY, y = h - 1 - seenX; break;
    case Orientation::QUARTER_ANTICLOCKWISE: x = w - 1 - seenY, y = seenX; break;
  }
}

std::unique_ptr<std::uint8_t[]> uprightPixels(const std::uint8_t* stored, std::uint32_t w,
                                              std::uint32_t h, std::uint32_t bytesPerPixel,
                                              Orientation orientation) {
  const std::size_t size = std::size_t(w) * h * bytesPerPixel;
  std::unique_ptr<std::uint8_t[]> seen = newPixelBuffer(size);
  const std::uint32_t seenWidth = swapsSides(orientation) ? h : w;
  const std::uint32_t seenHeight = swapsSides(orientation) ? w : h;
  // Each seen row walks the stored picture with a fixed step: the step between two seen
  // neighbours, and the start of the row, come from two corner positions.
  for (std::uint32_t seenY = 0; seenY < seenHeight; ++seenY) {
    std::uint32_t x0, y0, x1, y1;
    storedPosition(orientation, w, h, 0, seenY, x0, y0);
    storedPosition(orientation, w, h, seenWidth > 1 ? 1 : 0, seenY, x1, y1);
    const std::ptrdiff_t start = (std::ptrdiff_t(y0) * w + x0) * bytesPerPixel;
    const std::ptrdiff_t step =
        ((std::ptrdiff_t(y1) - y0) * w + (std::ptrdiff_t(x1) - x0)) * bytesPerPixel;
    std::ptrdiff_t offset = start;
    std::uint8_t* out = seen.get() + std::size_t(seenY) * seenWidth * bytesPerPixel;
    for (std::uint32_t seenX = 0; seenX < seenWidth; ++seenX, offset += step) {
      std::memcpy(out, stored + offset, bytesPerPixel);
      out += bytesPerPixel;
    }
  }
  return seen;
}

}  // namespace vorn
