// Placing a foreground object's outline in the box frame: the foot on the floor, the vertical
// plane through it facing the camera, and every outline point carried onto that plane.
#include "scene/foreground_object.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/status.h"

namespace vorn {

namespace {

// Below this horizontal length of the viewing direction the camera looks straight up or down
// and no vertical plane faces it.
constexpr double LEAST_HORIZONTAL_VIEW = 1e-6;

constexpr Vec3 UP = {0.0, 1.0, 0.0};

Vec3 scaled(const Vec3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }

Vec3 sum(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Every refusal here is of an argument: status 5 with its detail.
bool refuse(std::string detail) { return failWith(STATUS_INVALID_ARGUMENT, std::move(detail)); }

bool cameraUsable(const ObjectCamera& camera) {
  const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
  if (!positive(camera.focalLength) || !positive(camera.imageWidth) ||
      !positive(camera.imageHeight) || !positive(camera.floorDistance)) {
    return false;
  }
  return std::all_of(camera.rotation.begin(), camera.rotation.end(),
                     [](double r) { return std::isfinite(r); });
}

}  // namespace

ObjectCamera objectCamera(const TipSceneRecord& scene) {
  ObjectCamera camera{};
  camera.focalLength = scene.focalLength;
  for (int i = 0; i < 9; ++i) camera.rotation[std::size_t(i)] = scene.rotation[i];
  camera.imageWidth = scene.imageWidth;
  camera.imageHeight = scene.imageHeight;
  camera.floorDistance = scene.floorDistance;
  return camera;
}

Vec3 rayThroughPixel(const ObjectCamera& camera, const PixelPoint& point) {
  // Normalised image coordinates: the image height spans -1..+1, y up, the image plane at
  // z = -f of the camera frame.
  const double h = camera.imageHeight;
  const Vec3 ray = {(2.0 * point.x - camera.imageWidth) / h, -(2.0 * point.y - h) / h,
                    -camera.focalLength};
  // Back to the box frame through the transposed rotation.
  const auto& r = camera.rotation;
  return {r[0] * ray[0] + r[3] * ray[1] + r[6] * ray[2],
          r[1] * ray[0] + r[4] * ray[1] + r[7] * ray[2],
          r[2] * ray[0] + r[5] * ray[1] + r[8] * ray[2]};
}

Vec3 toCameraFrame(const ObjectCamera& camera, const Vec3& p) {
  const auto& r = camera.rotation;
  return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
          r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

bool placeObject(const ObjectCamera& camera, const std::vector<PixelPoint>& outline,
                 ForegroundObject& object) {
  if (outline.size() < MIN_OBJECT_POINTS) {
    return refuse("an object's outline needs at least " + std::to_string(MIN_OBJECT_POINTS) +
                  " points, it has " + std::to_string(outline.size()));
  }
  for (const PixelPoint& point : outline) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
      return refuse("an object's outline has a point that is not a number");
    }
  }
  if (!cameraUsable(camera)) {
    return refuse("the scene has no calibrated camera and floor to stand an object on");
  }
  // The viewing direction (-z of the camera frame) in the box frame, laid flat on the floor.
  const auto& r = camera.rotation;
  Vec3 away = {-r[6], 0.0, -r[8]};
  const double horizontal = std::hypot(away[0], away[2]);
  if (!(horizontal > LEAST_HORIZONTAL_VIEW)) {
    return refuse("the camera looks straight up or down: no upright object can face it");
  }
  away = scaled(away, 1.0 / horizontal);
  const Vec3 across = {-away[2], 0.0, away[0]};  // away x up: to the viewer's right

  // A point on the plane at depth D (along `away`) lies at D / depth on its ray, so its height
  // is D times rise / depth: the lowest point on the plane has the smallest ratio, whatever D.
  std::vector<Vec3> rays;
  rays.reserve(outline.size());
  std::size_t lowest = 0;
  double lowestRatio = INFINITY;
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const Vec3 ray = rayThroughPixel(camera, outline[k]);
    const double depth = dot(ray, away);
    if (!(depth > 0.0)) {
      return refuse("point " + std::to_string(k + 1) +
                    " of the object's outline looks away from the object's plane");
    }
    const double ratio = ray[1] / depth;
    if (ratio < lowestRatio) lowestRatio = ratio, lowest = k;
    rays.push_back(ray);
  }
  const Vec3& footRay = rays[lowest];
  if (!(footRay[1] < 0.0)) {
    return refuse("the object's lowest point is at or above the horizon: it does not stand on "
                  "the floor");
  }
  const Vec3 foot = scaled(footRay, -camera.floorDistance / footRay[1]);
  const double planeDepth = dot(foot, away);

  ForegroundObject placed;
  placed.points.reserve(outline.size());
  double top = -INFINITY, left = INFINITY, right = -INFINITY;
  for (const Vec3& ray : rays) {
    const Vec3 point = scaled(ray, planeDepth / dot(ray, away));
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
      return refuse("the object lies too far away to be placed");
    }
    top = std::max(top, point[1]);
    left = std::min(left, dot(point, across));
    right = std::max(right, dot(point, across));
    placed.points.push_back(point);
  }
  const double floorY = -camera.floorDistance;
  placed.foot = {foot[0], floorY, foot[2]};
  placed.normal = scaled(away, -1.0);
  placed.across = across;
  placed.height = top - floorY;
  placed.width = right - left;
  const Vec3 base = sum(scaled(away, planeDepth), scaled(UP, floorY));
  const auto onPlane = [&](double along, double y) {
    return sum(sum(base, scaled(across, along)), scaled(UP, y - floorY));
  };
  placed.corners = {onPlane(left, floorY), onPlane(right, floorY), onPlane(right, top),
                    onPlane(left, top)};
  object = std::move(placed);
  return true;
}

bool placeObject(const TipSceneRecord& scene, const std::vector<PixelPoint>& outline,
                 ForegroundObject& object) {
  return placeObject(objectCamera(scene), outline, object);
}

}  // namespace vorn
