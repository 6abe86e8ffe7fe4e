// Turning and mirroring stored pixels upright.
#include "core/image_orientation.h"

#include <algorithm>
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

namespace {

// Seen pixels are written in square tiles, so that the stored rows a tile reads stay in the
// cache while the columns of a quarter turn are walked.
constexpr std::uint32_t TILE = 64;

// Copies the run of `count` seen pixels that starts at stored byte `from` and steps `step`
// bytes through the stored picture.
template <std::uint32_t BYTES>
void copyRun(const std::uint8_t* stored, std::ptrdiff_t from, std::ptrdiff_t step,
             std::uint32_t count, std::uint8_t* out, std::uint32_t bytes) {
  if (step == std::ptrdiff_t(bytes)) {
    std::memcpy(out, stored + from, std::size_t(count) * bytes);
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i, from += step, out += bytes) {
    if constexpr (BYTES > 0) {
      std::memcpy(out, stored + from, BYTES);
    } else {
      std::memcpy(out, stored + from, bytes);
    }
  }
}

}  // namespace

std::unique_ptr<std::uint8_t[]> uprightPixels(const std::uint8_t* stored, std::uint32_t w,
                                              std::uint32_t h, std::uint32_t bytesPerPixel,
                                              Orientation orientation) {
  const std::size_t size = std::size_t(w) * h * bytesPerPixel;
  std::unique_ptr<std::uint8_t[]> seen = newPixelBuffer(size);
  const std::uint32_t seenWidth = swapsSides(orientation) ? h : w;
  const std::uint32_t seenHeight = swapsSides(orientation) ? w : h;
  const auto run = bytesPerPixel == 1   ? copyRun<1>
                   : bytesPerPixel == 3 ? copyRun<3>
                   : bytesPerPixel == 4 ? copyRun<4>
                                        : copyRun<0>;
  // Along a seen row the stored position moves by a fixed step: the difference between the
  // stored positions of two seen neighbours.
  std::uint32_t x0, y0, x1, y1;
  storedPosition(orientation, w, h, 0, 0, x0, y0);
  storedPosition(orientation, w, h, seenWidth > 1 ? 1 : 0, 0, x1, y1);
  const std::ptrdiff_t step =
      ((std::ptrdiff_t(y1) - y0) * w + (std::ptrdiff_t(x1) - x0)) * bytesPerPixel;
  for (std::uint32_t tileX = 0; tileX < seenWidth; tileX += TILE) {
    const std::uint32_t count = std::min(TILE, seenWidth - tileX);
    for (std::uint32_t seenY = 0; seenY < seenHeight; ++seenY) {
      std::uint32_t x, y;
      storedPosition(orientation, w, h, tileX, seenY, x, y);
      const std::ptrdiff_t from = (std::ptrdiff_t(y) * w + x) * bytesPerPixel;
      std::uint8_t* out = seen.get() + (std::size_t(seenY) * seenWidth + tileX) * bytesPerPixel;
      run(stored, from, step, count, out, bytesPerPixel);
    }
  }
  return seen;
}

}  // namespace vorn
