// The lines a detection worked with, as the report gives them for drawing: ends in working-image
// pixels, weight and the vanishing point each was assigned to, strongest first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "detect/line_support.h"
#include "detect/lines.h"
#include "detect/vanishing_point.h"
#include "pipeline/process_scene.h"

namespace vorn {

// The classic chain's main lines: each line's part inside the picture, between the centres of
// its border pixels (x in 0..width - 1, y in 0..height - 1); weight its contribution; axis the
// cluster of the search that holds it (clusters hold copies of the lines, matched here by
// value, each line once). A line that misses the picture is left out.
std::vector<DetectedLine> detectedMainLines(const std::vector<MainLine>& lines,
                                            const std::vector<std::uint32_t>& contributions,
                                            const VpLineClusters& clusters, std::uint32_t width,
                                            std::uint32_t height);

// The refined chain's supported segments: weight their support, axis the cluster of the
// calibration (indices into `lines`; clusters[3] and lines in none have no axis).
std::vector<DetectedLine> detectedSegments(
    const std::vector<SupportedLine>& lines,
    const std::array<std::vector<std::uint32_t>, 4>& clusters);

}  // namespace vorn
