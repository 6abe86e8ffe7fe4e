// The eight ways a camera stores a picture relative to how it is seen (the orientation values
// 1..8 of a photograph's metadata), and turning stored pixels upright.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn {

// Stored row 0 is seen as: 1 the top, 2 the top mirrored, 3 the bottom (turned half round),
// 4 the bottom mirrored, 5 the left side (transposed), 6 the right side (the picture turned a
// quarter clockwise to be seen), 7 the right side mirrored (transversed), 8 the left side (a
// quarter anticlockwise).
enum class Orientation : std::uint8_t {
  UPRIGHT = 1,
  MIRRORED = 2,
  HALF_TURN = 3,
  HALF_TURN_MIRRORED = 4,
  TRANSPOSED = 5,
  QUARTER_CLOCKWISE = 6,
  TRANSVERSED = 7,
  QUARTER_ANTICLOCKWISE = 8,
};

// The orientation of a metadata value; UPRIGHT for 0 and for values outside 1..8.
Orientation orientationFromValue(int value);

// Whether the picture as seen has width and height exchanged.
[[nodiscard]] bool swapsSides(Orientation orientation);

// The stored pixel (x, y) that shows at (seenX, seenY) of the upright picture of the given
// stored size.
void storedPosition(Orientation orientation, std::uint32_t storedWidth,
                    std::uint32_t storedHeight, std::uint32_t seenX, std::uint32_t seenY,
                    std::uint32_t& x, std::uint32_t& y);

// The upright pixels of a stored picture of `bytesPerPixel` bytes a pixel, rows top first with
// no padding. Their width is storedHeight when swapsSides, else storedWidth.
std::unique_ptr<std::uint8_t[]> uprightPixels(const std::uint8_t* stored, std::uint32_t storedWidth,
                                              std::uint32_t storedHeight,
                                              std::uint32_t bytesPerPixel,
                                              Orientation orientation);

}  // namespace vorn
