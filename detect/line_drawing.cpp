// Clipping of image lines to the picture and segment drawing.
#include "detect/line_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorn {

namespace {

// Parameter interval of the line inside [0, last] along one axis. A line parallel to the axis
// limits nothing along it.
void axisInterval(double p, double d, double last, double& lower, double& upper) {
  if (d == 0.0) {
    lower = -std::numeric_limits<double>::infinity();
    upper = std::numeric_limits<double>::infinity();
    return;
  }
  const double ta = (0.0 - p) / d;
  const double tb = (last - p) / d;
  lower = std::min(ta, tb);
  upper = std::max(ta, tb);
}

int flooredClamped(double value, std::uint32_t size) {
  const double last = std::min(double(size) - 1.0, double(std::numeric_limits<int>::max()));
  if (!(value >= 0.0)) return 0;  // below the picture, or not a number
  if (value > last) return int(last);
  return int(std::floor(value));
}

void put(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int x, int y,
         std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
  if (x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height) return;
  std::uint8_t* p = rgb + (std::size_t(y) * width + std::size_t(x)) * 3;
  p[0] = c0, p[1] = c1, p[2] = c2;
}

}  // namespace

void lineChord(const MainLine& line, std::uint32_t width, std::uint32_t height, int& x0, int& y0,
               int& x1, int& y1) {
  double lowerX, upperX, lowerY, upperY;
  axisInterval(line.px, line.dx, double(width) - 1.0, lowerX, upperX);
  axisInterval(line.py, line.dy, double(height) - 1.0, lowerY, upperY);
  const double a = std::max(lowerX, lowerY);
  const double b = std::min(upperX, upperY);
  const double t0 = std::min(a, b);
  const double t1 = std::max(a, b);
  x0 = flooredClamped(line.px + t0 * line.dx, width);
  y0 = flooredClamped(line.py + t0 * line.dy, height);
  x1 = flooredClamped(line.px + t1 * line.dx, width);
  y1 = flooredClamped(line.py + t1 * line.dy, height);
}

void drawSegment(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int x0, int y0,
                 int x1, int y1, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
  if (rgb == nullptr || width == 0 || height == 0) return;
  // Runs: the larger end is clamped to the last row or column; rows or columns before the
  // first one would not be written anyway, so the run starts at 0 at the earliest.
  if (x0 == x1) {
    const int last = int(std::min<long long>(std::max(y0, y1), (long long)height - 1));
    for (int y = std::max(std::min(y0, y1), 0); y <= last; ++y) {
      put(rgb, width, height, x0, y, c0, c1, c2);
    }
    return;
  }
  if (y0 == y1) {
    const int last = int(std::min<long long>(std::max(x0, x1), (long long)width - 1));
    for (int x = std::max(std::min(x0, x1), 0); x <= last; ++x) {
      put(rgb, width, height, x, y0, c0, c1, c2);
    }
    return;
  }
  // Integer stepping in 64 bits, so that no pair of ends can overflow the differences.
  const long long deltaX = std::llabs((long long)x1 - x0);
  const long long deltaY = std::llabs((long long)y1 - y0);
  const int stepX = x1 > x0 ? 1 : -1;
  const int stepY = y1 > y0 ? 1 : -1;
  const bool xMajor = deltaX >= deltaY;
  const long long major = xMajor ? deltaX : deltaY;
  const long long minor = xMajor ? deltaY : deltaX;
  long long x = x0, y = y0, error = 0;
  for (long long k = 0; k < major; ++k) {
    if (x >= 0 && y >= 0 && x < (long long)width && y < (long long)height) {
      put(rgb, width, height, int(x), int(y), c0, c1, c2);
    }
    if (xMajor) {
      x += stepX;
    } else {
      y += stepY;
    }
    error += minor;
    if (2 * error >= major) {
      if (xMajor) {
        y += stepY;
      } else {
        x += stepX;
      }
      error -= major;
    }
  }
}

}  // namespace vorn
