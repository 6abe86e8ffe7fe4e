// The records that travel through line detection: edge points and main lines.
#pragma once

#include <cstdint>

namespace vorn {

// A kept edge pixel of the working image.
struct EdgePoint {
  std::uint32_t x;
  std::uint32_t y;
};

// A straight image line: the foot of its perpendicular from pixel (0, 0) and its unit direction.
struct MainLine {
  float px;
  float py;
  float dx;
  float dy;
};

static_assert(sizeof(EdgePoint) == 8);
static_assert(sizeof(MainLine) == 16);

}  // namespace vorn
