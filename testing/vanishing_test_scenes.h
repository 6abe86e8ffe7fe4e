// Synthetic main lines for the tests and benchmarks of vanishing point detection: lines through
// two points, and families of lines toward the vanishing point of a 3D direction.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "detect/lines.h"

namespace vorn::testing {

constexpr double PI = std::numbers::pi;

// The line through (x0, y0) and (x1, y1): foot of the perpendicular from (0, 0) and unit
// direction from the first point toward the second.
inline MainLine lineThrough(double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  dx /= length, dy /= length;
  const double along = x0 * dx + y0 * dy;
  return MainLine{float(x0 - along * dx), float(y0 - along * dy), float(dx), float(dy)};
}

using Vector3 = std::array<double, 3>;

// The camera the hemisphere accumulator assumes for a width x height picture: principal point
// (width/2 - 0.25, height/2 - 0.25), focal length the smaller of the two, in pixels. Camera
// frame: x to the right, y down, z along the view.
struct SceneCamera {
  double width, height, cx, cy, f;
};

inline SceneCamera sceneCamera(std::uint32_t width, std::uint32_t height) {
  const double cx = width / 2.0 - 0.25, cy = height / 2.0 - 0.25;
  return SceneCamera{double(width), double(height), cx, cy, std::min(cx, cy)};
}

// Columns of the rotation by `yaw` about y, then `pitch` about x, then `roll` about z: the
// three orthogonal scene directions seen from the camera.
inline std::array<Vector3, 3> sceneDirections(double yaw, double pitch, double roll) {
  const auto rotate = [&](Vector3 v) {
    // yaw about y
    v = {std::cos(yaw) * v[0] + std::sin(yaw) * v[2], v[1],
         -std::sin(yaw) * v[0] + std::cos(yaw) * v[2]};
    // pitch about x
    v = {v[0], std::cos(pitch) * v[1] - std::sin(pitch) * v[2],
         std::sin(pitch) * v[1] + std::cos(pitch) * v[2]};
    // roll about z
    return Vector3{std::cos(roll) * v[0] - std::sin(roll) * v[1],
                   std::sin(roll) * v[0] + std::cos(roll) * v[1], v[2]};
  };
  return {rotate({1, 0, 0}), rotate({0, 1, 0}), rotate({0, 0, 1})};
}

// Where a 3D direction vanishes: its hemisphere angles (phi azimuth in [0, 2 pi), theta from
// the optical axis in [0, pi/2]) and, for a finite point, its pixel position.
struct VanishingTruth {
  double phi, theta;
  bool infinite;
  double x, y;
};

inline VanishingTruth vanishingOf(const SceneCamera& camera, Vector3 d) {
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& value : d) value /= length;
  if (d[2] < 0) d = {-d[0], -d[1], -d[2]};
  VanishingTruth truth;
  truth.theta = std::acos(std::min(1.0, d[2]));
  truth.phi = std::atan2(d[1], d[0]);
  if (truth.phi < 0) truth.phi += 2 * PI;
  truth.infinite = std::fabs(d[2]) < 1e-12;
  truth.x = truth.infinite ? d[0] : camera.cx + camera.f * d[0] / d[2];
  truth.y = truth.infinite ? d[1] : camera.cy + camera.f * d[1] / d[2];
  return truth;
}

// `count` lines across the picture toward the vanishing point of direction d, their angles
// spread evenly over what the picture spans as seen from the point (parallel lines spread
// across the picture for a direction at infinity). `jitter` moves each line's far anchor by
// up to that many pixels, as the lines of a photograph scatter.
inline std::vector<MainLine> familyLines(const SceneCamera& camera, const Vector3& d, int count,
                                         double jitter = 0.0, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> scatter(-jitter, jitter);
  const VanishingTruth truth = vanishingOf(camera, d);
  const double centreX = camera.width / 2, centreY = camera.height / 2;
  std::vector<MainLine> lines;
  if (truth.infinite) {
    const double nx = -truth.y, ny = truth.x;  // normal of the family
    const double reach = 0.4 * (std::fabs(nx) * camera.width + std::fabs(ny) * camera.height);
    for (int i = 0; i < count; ++i) {
      const double s = count == 1 ? 0.0 : -reach + 2 * reach * i / (count - 1);
      const double x = centreX + s * nx, y = centreY + s * ny;
      lines.push_back(lineThrough(x + scatter(random), y + scatter(random), x + truth.x * 100,
                                  y + truth.y * 100));
    }
    return lines;
  }
  const double toCentre = std::atan2(centreY - truth.y, centreX - truth.x);
  double low = -PI / 2, high = PI / 2;
  const bool inside = truth.x > 0 && truth.y > 0 && truth.x < camera.width - 1 &&
                      truth.y < camera.height - 1;
  if (!inside) {
    low = high = 0;
    for (const auto& corner : {std::array<double, 2>{0, 0}, {camera.width - 1, 0},
                               {0, camera.height - 1}, {camera.width - 1, camera.height - 1}}) {
      double angle = std::atan2(corner[1] - truth.y, corner[0] - truth.x) - toCentre;
      angle = std::remainder(angle, 2 * PI);
      low = std::min(low, angle), high = std::max(high, angle);
    }
    low *= 0.8, high *= 0.8;
  }
  for (int i = 0; i < count; ++i) {
    const double angle = toCentre + low + (high - low) * (i + 0.5) / count;
    lines.push_back(lineThrough(truth.x + scatter(random), truth.y + scatter(random),
                                truth.x + 100 * std::cos(angle), truth.y + 100 * std::sin(angle)));
  }
  return lines;
}

}  // namespace vorn::testing
