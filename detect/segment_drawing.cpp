// Drawing of supported segments: gray by support, or coloured by cluster under the marks of the
// vanishing points.
#include "detect/segment_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/status.h"
#include "detect/axis_colours.h"
#include "detect/line_drawing.h"
#include "detect/vanishing_point_drawing.h"

namespace vorn {

namespace {

// The negated test also sends NaN to 0, and the second test catches infinity, so the conversion to
// int stays defined. For size 80, 78.9 gives 78, while 79.0 and 500 give 79. The size must not be
// 0, which both public functions check first.
int clampedPixel(float value, std::uint32_t size) {
  if (!(value >= 0.0f)) return 0;
  if (value >= float(size) - 1.0f) return int(size) - 1;
  return int(std::floor(value));
}

void drawLineSegment(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                     const SupportedLine& line, std::uint8_t c0, std::uint8_t c1,
                     std::uint8_t c2) {
  drawSegment(rgb, width, height, clampedPixel(line.startX, width),
              clampedPixel(line.startY, height), clampedPixel(line.endX, width),
              clampedPixel(line.endY, height), c0, c1, c2);
}

}  // namespace

// Needs two passes, as the gray of a line depends on the largest support of all. With no lines the
// output is a plain copy.
bool drawSupportedLines(std::uint8_t* output, const std::uint8_t* source, std::uint32_t width,
                        std::uint32_t height, const std::vector<SupportedLine>& lines) {
  if (output == nullptr || source == nullptr || width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  // memmove allows output and source to be the same buffer or to overlap. The cast comes first so
  // that the product is formed in size_t.
  std::memmove(output, source, std::size_t(width) * height * 3);
  std::uint32_t largest = 0;
  for (const SupportedLine& line : lines) largest = std::max(largest, line.support);
  for (const SupportedLine& line : lines) {
    // Widened to 64 bits because support x 255 passes 32 bits from 16843010 on. The division
    // truncates: 30 of 100 gives 76. If every support is 0, all lines are white and nothing is
    // divided by zero.
    const std::uint8_t g =
        largest == 0 ? 255 : std::uint8_t(std::uint64_t(line.support) * 255 / largest);
    drawLineSegment(output, width, height, line, g, g, g);
  }
  return true;
}

// All indices are checked before the first write, so a refused call leaves the output untouched.
// The final call gets the output as its own source and empty clusters, so it only adds the marks.
bool drawSegmentClusters(std::uint8_t* output, const std::uint8_t* source, std::uint32_t width,
                         std::uint32_t height, const std::vector<SupportedLine>& lines,
                         const std::array<std::vector<std::uint32_t>, 4>& clusters,
                         const VanishingPoint* points, const std::uint8_t* infinite) {
  bool valid = output != nullptr && source != nullptr && points != nullptr &&
               infinite != nullptr && width > 0 && height > 0;
  for (const auto& cluster : clusters) {
    for (const std::uint32_t i : cluster) valid = valid && i < lines.size();
  }
  if (!valid) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  std::memmove(output, source, std::size_t(width) * height * 3);
  // A line listed in two clusters is drawn twice and ends in the colour of the later one.
  for (std::size_t list = 0; list < clusters.size(); ++list) {
    for (const std::uint32_t i : clusters[list]) {
      const AxisColour colour = AXIS_LINE_COLOURS[list];
      drawLineSegment(output, width, height, lines[i], colour.r, colour.g, colour.b);
    }
  }
  // The marks of the points over the segments.
  return drawVanishingPoints(output, output, width, height, points, infinite, VpLineClusters{});
}

}  // namespace vorn
