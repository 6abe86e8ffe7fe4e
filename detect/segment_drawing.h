// Pictures of the refined detection: the supported segments of the main lines in gray levels of
// their support, and the segments coloured by the vanishing point that explains them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "detect/line_support.h"
#include "detect/vanishing_point.h"

namespace vorn {

// Copies the width x height RGB `source` into `output` (caller-allocated, same size), then draws
// each line's segment in gray g = support x 255 / the largest support (the strongest white).
// Status 5 for a null pointer or a zero size.
[[nodiscard]] bool drawSupportedLines(std::uint8_t* output, const std::uint8_t* source,
                                      std::uint32_t width,
                        std::uint32_t height, const std::vector<SupportedLine>& lines);

// As drawVanishingPoints, with the segments of the lines listed in clusters[0..3] (indices into
// `lines`) in place of the whole lines: (96, 0, 0), (0, 96, 0), (0, 0, 96), (192, 192, 192),
// then the three points' marks over them. Status 5 for a null pointer, a zero size or an index
// beyond the lines.
[[nodiscard]] bool drawSegmentClusters(std::uint8_t* output, const std::uint8_t* source,
                                       std::uint32_t width,
                         std::uint32_t height, const std::vector<SupportedLine>& lines,
                                       const std::array<std::vector<std::uint32_t>, 4>& clusters,
                                       const VanishingPoint* points, const std::uint8_t* infinite);

}  // namespace vorn
