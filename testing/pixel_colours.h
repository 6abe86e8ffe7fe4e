// Colour comparisons of pixels read back from the OpenGL views, with a tolerance for the
// rounding of a software renderer, and a search around a point for one-pixel lines.
#pragma once

#include <QImage>
#include <cstdlib>

namespace vorn::testing {

inline bool sameColour(QRgb a, QRgb b, int tolerance = 3) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether any pixel within `radius` of `at` (inside the image) has the colour.
inline bool colourNear(const QImage& image, QPoint at, QRgb colour, int radius = 1) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (image.valid(p) && sameColour(image.pixel(p), colour)) return true;
    }
  }
  return false;
}

}  // namespace vorn::testing
