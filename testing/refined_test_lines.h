// Supported line segments for the tests of the refined stages: segments toward the image of a
// 3D direction seen by a known camera, and clutter segments in random directions.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "detect/angles.h"
#include "detect/line_direction.h"
#include "detect/line_support.h"

namespace vorn::testing {

// The segment from (x0, y0) to (x1, y1) as the support stage reports it, with its midpoint in
// the middle.
inline SupportedLine segmentLine(double x0, double y0, double x1, double y1,
                                 std::uint32_t support) {
  double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  dx /= length, dy /= length;
  const double along = x0 * dx + y0 * dy;
  SupportedLine line{};
  line.line = {float(x0 - along * dx), float(y0 - along * dy), float(dx), float(dy)};
  line.support = support;
  line.midX = float((x0 + x1) / 2), line.midY = float((y0 + y1) / 2);
  line.startX = float(x0), line.startY = float(y0), line.endX = float(x1), line.endY = float(y1);
  return line;
}

// `count` segments of 40 to 160 pixels with random midpoints in the width x height picture,
// each pointing at the image of v (pixels frame: x right, y down, z forward) seen by `camera`,
// turned by up to `noiseDegrees`. Segments that would contain a finite image of v are moved
// off it.
inline std::vector<SupportedLine> segmentsToward(const Vector3& v, const PixelCamera& camera,
                                                 std::uint32_t width, std::uint32_t height,
                                                 int count, double noiseDegrees,
                                                 unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<SupportedLine> lines;
  while (int(lines.size()) < count) {
    const double mx = 20 + unit(random) * (width - 40), my = 20 + unit(random) * (height - 40);
    double qx = camera.focal * v[0] - v[2] * (mx - camera.cx);
    double qy = camera.focal * v[1] - v[2] * (my - camera.cy);
    const double angle = std::atan2(qy, qx) + (2 * unit(random) - 1) * noiseDegrees * DEGREE;
    const double half = 20 + unit(random) * 60;
    const double ux = std::cos(angle), uy = std::sin(angle);
    SupportedLine line = segmentLine(mx - half * ux, my - half * uy, mx + half * ux,
                                     my + half * uy, std::uint32_t(2 * half));
    if (imageInsideSegment(line, v, camera, -5.0)) continue;
    lines.push_back(line);
  }
  return lines;
}

// Segments in random places and directions.
inline std::vector<SupportedLine> clutterSegments(std::uint32_t width, std::uint32_t height,
                                                  int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<SupportedLine> lines;
  for (int i = 0; i < count; ++i) {
    const double mx = 20 + unit(random) * (width - 40), my = 20 + unit(random) * (height - 40);
    const double angle = unit(random) * std::numbers::pi, half = 15 + unit(random) * 30;
    const double ux = std::cos(angle), uy = std::sin(angle);
    lines.push_back(segmentLine(mx - half * ux, my - half * uy, mx + half * ux, my + half * uy,
                                std::uint32_t(2 * half)));
  }
  return lines;
}

}  // namespace vorn::testing
