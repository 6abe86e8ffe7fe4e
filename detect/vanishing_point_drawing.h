// Picture of the vanishing point search: the main lines coloured by the point they belong to,
// a cross on each finite point and a ray from the image centre for each infinite one.
#pragma once

#include <cstdint>

#include "detect/vanishing_point.h"

namespace vorn {

// Copies the width x height RGB `source` into `output` (caller-allocated, same size; it may
// be `source` itself), then draws:
// - the lines of clusters[0], [1], [2] and [3] in that order, clipped as the main lines are,
//   in (96, 0, 0), (0, 96, 0), (0, 0, 96) and (192, 192, 192);
// - over them, point 0, 1, 2 in (255, 0, 0), (0, 255, 0), (0, 128, 255): a finite point
//   (`infinite` byte 0) as a cross of two 201-pixel arms centred on floor(x), floor(y), only
//   its pixels inside the picture; an infinite point as a ray from the principal point
//   (width/2 - 0.25, height/2 - 0.25) to the border, parallel on the picture to the lines of
//   its direction (x, y), which has y up.
// Status 5 for a null pointer or a zero size.
[[nodiscard]] bool drawVanishingPoints(std::uint8_t* output, const std::uint8_t* source,
                                       std::uint32_t width,
                                       std::uint32_t height, const VanishingPoint* points,
                         const std::uint8_t* infinite, const VpLineClusters& clusters);

}  // namespace vorn
