// Foreground objects: a person, a tree or a post drawn as a polygon over the photograph stands
// in the scene as a vertical cut-out on the floor, facing the camera.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/tip_scene.h"
#include "detect/vector3.h"

namespace vorn {

// Fewest points of an object's outline.
constexpr std::size_t MIN_OBJECT_POINTS = 3;

using Vec3 = Vector3;

// An object placed in the box frame (x right, y up, z toward the viewer, the viewer at the
// origin).
struct ForegroundObject {
  // The outline's points on the object's plane, in the outline's order.
  std::vector<Vec3> points;
  // Where the object stands: the floor point under its lowest outline point.
  Vec3 foot;
  // The plane's unit normal, horizontal and pointing back toward the viewer.
  Vec3 normal;
  // The plane's unit horizontal direction, to the right as the viewer sees it.
  Vec3 across;
  // The outline's extent: from the floor to its highest point, and from its leftmost to its
  // rightmost point along `across`.
  double height;
  double width;
  // The rectangle that holds the outline on the plane: bottom left, bottom right, top right,
  // top left as the viewer sees it, its bottom on the floor (the order of the background
  // polygon, so its texture is laid the same way: row 0 along the bottom edge).
  std::array<Vec3, 4> corners;
};

// The camera an object is seen through: the scene's calibration and photograph size.
struct ObjectCamera {
  double focalLength;        // units of half the image height
  Matrix3 rotation;          // row-major, box frame to camera frame
  double imageWidth;
  double imageHeight;
  double floorDistance;      // the floor is the plane y = -floorDistance
};

ObjectCamera objectCamera(const TipSceneRecord& scene);

// The box-frame direction of the ray from the viewer through a photograph point.
Vec3 rayThroughPixel(const ObjectCamera& camera, const PixelPoint& point);
// A box-frame point in the camera frame.
Vec3 toCameraFrame(const ObjectCamera& camera, const Vec3& boxPoint);

// Places the outline: its lowest point in the scene (the one lowest on the object's plane; with
// an upright camera the lowest in the photograph) touches the floor, the ray through it meets
// the floor at the foot, and every point is carried along its ray onto the vertical plane
// through the foot whose normal is the camera's viewing direction laid flat on the floor.
// Status 5 with a detail, `object` unchanged: fewer than three points or a point that is not a
// number; a camera without a positive finite focal length, image size or floor distance, or
// looking straight up or down; a foot ray at or above the horizon (it never meets the floor);
// a point whose ray does not meet the object's plane in front of the viewer.
[[nodiscard]] bool placeObject(const ObjectCamera& camera, const std::vector<PixelPoint>& outline,
                               ForegroundObject& object);

// The same with the scene's calibration, image size and floor distance.
[[nodiscard]] bool placeObject(const TipSceneRecord& scene,
                               const std::vector<PixelPoint>& outline, ForegroundObject& object);

}  // namespace vorn
