// Agreement of a supported line with a 3D direction: the way from its midpoint to the
// direction's image, the sine of the angle to it, the inside test and the line's plane normal.
#include "detect/line_direction.h"

#include <cmath>

namespace vorn {

void wayToImage(const SupportedLine& line, const Vector3& v, const PixelCamera& camera,
                double& qx, double& qy) {
  qx = camera.focal * v[0] - v[2] * (double(line.midX) - camera.cx);
  qy = camera.focal * v[1] - v[2] * (double(line.midY) - camera.cy);
}

double directionSine(const SupportedLine& line, const Vector3& v, const PixelCamera& camera) {
  double qx, qy;
  wayToImage(line, v, camera, qx, qy);
  const double length = std::hypot(qx, qy);
  if (!(length > 0.0)) return 1.0;
  return std::fabs(double(line.line.dx) * qy - double(line.line.dy) * qx) / length;
}

bool imageInsideSegment(const SupportedLine& line, const Vector3& v, const PixelCamera& camera,
                        double margin) {
  if (v[2] == 0.0) return false;
  const double x = camera.cx + camera.focal * v[0] / v[2];
  const double y = camera.cy + camera.focal * v[1] / v[2];
  const double ux = line.line.dx, uy = line.line.dy;
  const double start = double(line.startX) * ux + double(line.startY) * uy;
  const double end = double(line.endX) * ux + double(line.endY) * uy;
  const double at = x * ux + y * uy;
  const double low = std::fmin(start, end), high = std::fmax(start, end);
  return at > low + margin && at < high - margin;
}

Vector3 interpretationNormal(const SupportedLine& line, const PixelCamera& camera) {
  const double ux = line.line.dx, uy = line.line.dy;
  const double mx = double(line.midX) - camera.cx, my = double(line.midY) - camera.cy;
  Vector3 n = {-camera.focal * uy, camera.focal * ux, mx * uy - my * ux};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0) {
    for (double& c : n) c /= length;
  }
  return n;
}

}  // namespace vorn
