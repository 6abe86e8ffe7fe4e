// The result records of the vanishing point search.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// phi: azimuth (radians); theta: angle from the optical axis (radians). A finite point keeps its
// position in pixels of the processed image (x, y, y downwards); an infinite point its image
// direction (cos phi, -sin phi).
struct VanishingPoint {
  float phi;
  float theta;
  float x;
  float y;
};

static_assert(sizeof(VanishingPoint) == 16);

// The lines clustered to point 0, 1 and 2, and (index 3) the lines of none.
using VpLineClusters = std::array<std::vector<MainLine>, 4>;

}  // namespace vorn
