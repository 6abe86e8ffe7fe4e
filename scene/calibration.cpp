// Camera calibration from one, two or three finite vanishing points: focal length, field of
// view and the rotation whose columns are the box axes seen from the camera.
#include "scene/calibration.h"

#include <cmath>

#include "core/settings.h"
#include "core/status.h"

namespace vorn {

namespace {

// Half a degree in radians: a field of view in degrees times this is half its angle.
constexpr double HALF_DEGREE = 0.008726646259972222;
// Below this length two unit directions count as parallel: no frame can be built from them.
constexpr double PARALLEL_LENGTH = 1e-9;

struct Vec3 {
  double x, y, z;
};

Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Divides v by its length; false (v unchanged) when the length is zero, tiny or not finite.
bool normalise(Vec3& v, double minimumLength = 0.0) {
  const double length = std::sqrt(dot(v, v));
  if (!std::isfinite(length) || !(length > minimumLength)) return false;
  v = (1.0 / length) * v;
  return true;
}

// A finite point in normalised image coordinates: the image height spans -1..+1, y up.
struct Point2 {
  double x, y;
};

Point2 normalisePoint(const VanishingPoint& point, double width, double height) {
  return {(2.0 * point.x - width) / height, -(2.0 * point.y - height) / height};
}

double dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }

struct Frame {
  Vec3 c0, c1, c2;
};

struct Result {
  double focalLength;
  double fieldOfView;
  Frame frame;
};

bool pointIsFinite(const VanishingPoint& point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}

// 2 atan(1/f) in degrees; 180 for f = 0 without going through an infinity.
double fieldOfViewOf(double focalLength) {
  if (focalLength == 0.0) return 180.0;
  return 2.0 * std::atan(1.0 / focalLength) * DEGREES_PER_RADIAN;
}

// One finite point: the depth axis from it, the up axis from the more vertical infinite
// direction made perpendicular to the depth axis, the third by the cross product.
StatusCode caseOneFinite(const VanishingPoint* points, double width, double height,
                         Result& result) {
  const double fov = fieldOfView();
  if (!(fov > 0.0 && fov < 180.0)) return STATUS_INVALID_ARGUMENT;
  const double f = 1.0 / std::tan(fov * HALF_DEGREE);

  const Point2 q0 = normalisePoint(points[0], width, height);
  Vec3 c2{-q0.x, -q0.y, f};
  if (!normalise(c2)) return STATUS_NO_FINITE_VP;

  // The more vertical direction (point 1 on a tie); the other one if it has no length.
  int chosen = std::fabs(points[2].y) > std::fabs(points[1].y) ? 2 : 1;
  if (points[chosen].x == 0.0f && points[chosen].y == 0.0f) chosen = 3 - chosen;
  double dx = points[chosen].x, dy = points[chosen].y;
  if (dx == 0.0 && dy == 0.0) return STATUS_NO_FINITE_VP;
  if (dy < 0.0) dx = -dx, dy = -dy;

  // c2.z = f / |(-x0, -y0, f)| is positive since f is.
  Vec3 c1{dx, dy, -(c2.x * dx + c2.y * dy) / c2.z};
  if (!normalise(c1)) return STATUS_NO_FINITE_VP;
  result = {f, double(fov), {cross(c1, c2), c1, c2}};
  return STATUS_OK;
}

// Two finite points: the x axis toward point 0, the z axis away from point 1, the focal length
// that makes the two directions perpendicular.
StatusCode caseTwoFinite(const VanishingPoint* points, double width, double height,
                         Result& result) {
  const Point2 q0 = normalisePoint(points[0], width, height);
  const Point2 q1 = normalisePoint(points[1], width, height);
  const double product = dot(q0, q1);
  const double f = std::sqrt(std::fabs(product));

  Vec3 c0{q0.x, q0.y, -f};
  Vec3 c2{-q1.x, -q1.y, f};
  if (!normalise(c0) || !normalise(c2)) {
    // Only with f = 0 and a point at the image centre: no direction at all; the identity keeps
    // the frame valid for a scene that is refused anyway for its zero focal length.
    result = {f, fieldOfViewOf(f), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return STATUS_OK;
  }
  if (product > 0.0) {
    // Points on the same side of the centre: no focal length makes the directions
    // perpendicular, so the z axis is made perpendicular to the x axis (Gram-Schmidt).
    c2 = c2 - dot(c2, c0) * c0;
    if (!normalise(c2, PARALLEL_LENGTH)) return STATUS_NO_FINITE_VP;  // coinciding points
  }
  Vec3 c1 = cross(c2, c0);
  if (c1.y < 0.0) {
    // The up axis points down: the two points exchange their roles.
    const Vec3 oldC0 = c0;
    c0 = -c2;
    c2 = -oldC0;
    c1 = -c1;
  }
  result = {f, fieldOfViewOf(f), {c0, c1, c2}};
  return STATUS_OK;
}

// Three finite points: the pair whose plane best contains the third direction gives the focal
// length; pairs without a real focal length or without a plane are never chosen.
StatusCode caseThreeFinite(const VanishingPoint* points, double width, double height,
                           Result& result) {
  Point2 q[3];
  for (int i = 0; i < 3; ++i) q[i] = normalisePoint(points[i], width, height);

  int best = -1;
  double bestScore = 0.0, bestFocal = 0.0;
  for (int k = 0; k < 3; ++k) {
    const Point2 qi = q[k], qj = q[(k + 1) % 3], ql = q[(k + 2) % 3];
    const double squared = -dot(qi, qj);
    if (!(squared > 0.0)) continue;  // no real, positive focal length for this pair
    const double fk = std::sqrt(squared);
    Vec3 n = cross(Vec3{qi.x, qi.y, -fk}, Vec3{qj.x, qj.y, -fk});
    Vec3 d{ql.x, ql.y, -fk};
    if (!normalise(n) || !normalise(d)) continue;
    const double score = std::fabs(dot(n, d));
    // Strictly larger only: ties keep the lower index.
    if (best < 0 || score > bestScore) best = k, bestScore = score, bestFocal = fk;
  }
  if (best < 0) return STATUS_NO_FINITE_VP;

  const double f = bestFocal;
  const Point2 first = q[best], next = q[(best + 1) % 3];
  Vec3 c0{first.x, first.y, -f};
  Vec3 c1{next.x, next.y, -f};
  if (!normalise(c0) || !normalise(c1)) return STATUS_NO_FINITE_VP;
  Vec3 c2 = cross(c0, c1);
  if (!normalise(c2, PARALLEL_LENGTH)) return STATUS_NO_FINITE_VP;

  // The most vertical axis becomes the up axis (strict comparisons: ties exchange nothing).
  if (std::fabs(c1.y) < std::fabs(c0.y)) std::swap(c0, c1);
  if (std::fabs(c1.y) < std::fabs(c2.y)) std::swap(c1, c2);
  if (c1.y < 0.0) c1 = -c1;
  if (dot(cross(c0, c1), c2) < 0.0) std::swap(c0, c2);
  if (c2.z < 0.0) c0 = -c0, c2 = -c2;
  result = {f, fieldOfViewOf(f), {c0, c1, c2}};
  return STATUS_OK;
}

bool fitsInFloat(double value) { return std::isfinite(float(value)); }

}  // namespace

bool calibrateCamera(float* focalLength, float* fieldOfView, float* rotation,
                     const VanishingPoint* points, const std::uint8_t* infinite,
                     std::uint32_t width, std::uint32_t height) {
  if (!focalLength || !fieldOfView || !rotation || !points || !infinite || width == 0 ||
      height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  if (infinite[0]) {
    setStatus(STATUS_NO_FINITE_VP);
    return false;
  }
  // A NaN or an infinity in a record that the case reads is a corrupt record (two finite
  // points do not read the infinite one).
  const int used = (!infinite[1] && infinite[2]) ? 2 : 3;
  for (int i = 0; i < used; ++i) {
    if (!pointIsFinite(points[i])) {
      setStatus(STATUS_INVALID_ARGUMENT);
      return false;
    }
  }

  Result result{};
  const double w = width, h = height;
  StatusCode status;
  if (infinite[1]) {
    status = caseOneFinite(points, w, h, result);
  } else if (infinite[2]) {
    status = caseTwoFinite(points, w, h, result);
  } else {
    status = caseThreeFinite(points, w, h, result);
  }

  // Coordinates near the float limit can give a focal length beyond single precision.
  if (status == STATUS_OK &&
      (!fitsInFloat(result.focalLength) || !fitsInFloat(result.fieldOfView))) {
    status = STATUS_NO_FINITE_VP;
  }
  if (status != STATUS_OK) {
    setStatus(status);
    return false;
  }

  *focalLength = float(result.focalLength);
  *fieldOfView = float(result.fieldOfView);
  const Vec3 columns[3] = {result.frame.c0, result.frame.c1, result.frame.c2};
  for (int column = 0; column < 3; ++column) {
    rotation[column] = float(columns[column].x);
    rotation[3 + column] = float(columns[column].y);
    rotation[6 + column] = float(columns[column].z);
  }
  return true;
}

bool calibrateCamera(TipSceneRecord& scene, const VanishingPoint* points,
                     const std::uint8_t* infinite, std::uint32_t width, std::uint32_t height) {
  return calibrateCamera(&scene.focalLength, &scene.detectedFov, scene.rotation, points, infinite,
                         width, height);
}

}  // namespace vorn
