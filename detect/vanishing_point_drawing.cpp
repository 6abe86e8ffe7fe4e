// Picture of the vanishing point search: clustered lines in the colour of their point, crosses
// on finite points and rays toward infinite ones.
#include "detect/vanishing_point_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/status.h"
#include "detect/axis_colours.h"
#include "detect/hemisphere_hough.h"
#include "detect/line_drawing.h"

namespace vorn {

namespace {

using Colour = AxisColour;
constexpr const Colour* LINE_COLOURS = AXIS_LINE_COLOURS;
constexpr const Colour* MARKER_COLOURS = AXIS_MARK_COLOURS;
constexpr int ARM = 100;  // pixels on each side of a finite point

void putPixel(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, std::int64_t x,
              std::int64_t y, Colour colour) {
  if (x < 0 || y < 0 || x >= std::int64_t(width) || y >= std::int64_t(height)) return;
  std::uint8_t* pixel = rgb + (std::size_t(y) * width + std::size_t(x)) * 3;
  pixel[0] = colour.r, pixel[1] = colour.g, pixel[2] = colour.b;
}

void drawCross(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
               const VanishingPoint& point, Colour colour) {
  const double x = std::floor(double(point.x));
  const double y = std::floor(double(point.y));
  // A point this far away (or not a number) leaves no mark; the test keeps the conversions
  // below defined.
  const double far = double(std::max(width, height)) + 2.0 * ARM;
  if (!(std::fabs(x) <= far && std::fabs(y) <= far)) return;
  const std::int64_t cx = std::int64_t(x), cy = std::int64_t(y);
  for (std::int64_t k = -ARM; k <= ARM; ++k) {
    putPixel(rgb, width, height, cx + k, cy, colour);
    putPixel(rgb, width, height, cx, cy + k, colour);
  }
}

// The lower bound of the parameter interval that lineChord draws for `line`.
double chordStart(const MainLine& line, std::uint32_t width, std::uint32_t height) {
  const double infinity = std::numeric_limits<double>::infinity();
  double lower[2], upper[2];
  const double p[2] = {line.px, line.py}, d[2] = {line.dx, line.dy};
  const double last[2] = {double(width) - 1.0, double(height) - 1.0};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0.0) {
      lower[axis] = -infinity, upper[axis] = infinity;
      continue;
    }
    const double ta = (0.0 - p[axis]) / d[axis], tb = (last[axis] - p[axis]) / d[axis];
    lower[axis] = std::min(ta, tb), upper[axis] = std::max(ta, tb);
  }
  return std::min(std::max(lower[0], lower[1]), std::min(upper[0], upper[1]));
}

void drawRay(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
             const VanishingPoint& point, Colour colour) {
  // The record's direction has y up; on the picture, y down, the ray runs along (x, -y), which
  // is the direction of the lines that met at this point.
  const HemisphereCamera camera = hemisphereCamera(width, height);
  const MainLine ray{camera.cx, camera.cy, point.x, -point.y};
  int x0, y0, x1, y1;
  lineChord(ray, width, height, x0, y0, x1, y1);
  const int centreX = int(std::floor(camera.cx));
  const int centreY = int(std::floor(camera.cy));
  if (chordStart(ray, width, height) > 0.0) {
    drawSegment(rgb, width, height, x0, y0, centreX, centreY, colour.r, colour.g, colour.b);
  } else {
    drawSegment(rgb, width, height, centreX, centreY, x1, y1, colour.r, colour.g, colour.b);
  }
}

}  // namespace

bool drawVanishingPoints(std::uint8_t* output, const std::uint8_t* source, std::uint32_t width,
                         std::uint32_t height, const VanishingPoint* points,
                         const std::uint8_t* infinite, const VpLineClusters& clusters) {
  if (output == nullptr || source == nullptr || points == nullptr || infinite == nullptr ||
      width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  if (output != source) std::memcpy(output, source, std::size_t(width) * height * 3);
  for (std::size_t list = 0; list < clusters.size(); ++list) {
    const Colour colour = LINE_COLOURS[list];
    for (const MainLine& line : clusters[list]) {
      int x0, y0, x1, y1;
      lineChord(line, width, height, x0, y0, x1, y1);
      drawSegment(output, width, height, x0, y0, x1, y1, colour.r, colour.g, colour.b);
    }
  }
  for (int p = 0; p < 3; ++p) {
    if (infinite[p] != 0) {
      drawRay(output, width, height, points[p], MARKER_COLOURS[p]);
    } else {
      drawCross(output, width, height, points[p], MARKER_COLOURS[p]);
    }
  }
  return true;
}

}  // namespace vorn
