// How well a supported line agrees with a 3D direction seen by a camera: the angle between the
// line and the way to the direction's image, and whether that image lies inside its segment.
#pragma once

#include "detect/line_support.h"
#include "detect/vector3.h"

namespace vorn {

// A pinhole camera on the pixels of a picture (x right, y down, z along the optical axis):
// the direction (x, y, z) with z > 0 images at (cx + focal x / z, cy + focal y / z).
struct PixelCamera {
  double cx;
  double cy;
  double focal;
};

// q = (focal v.x - v.z (m - c).x, focal v.y - v.z (m - c).y), m the line's midpoint: the way
// from the midpoint to the image of v, times v.z (so it also holds for v.z = 0 or below).
void wayToImage(const SupportedLine& line, const Vector3& v, const PixelCamera& camera,
                double& qx, double& qy);

// |u x q| / |q| with u the line's direction: the sine of the angle between the line and the way
// from its midpoint to the image of v; 1 when the midpoint is that image.
double directionSine(const SupportedLine& line, const Vector3& v, const PixelCamera& camera);

// True when v images at a finite point (v.z != 0) whose place along the line lies strictly
// inside the line's segment, more than `margin` pixels from both ends.
[[nodiscard]] bool imageInsideSegment(const SupportedLine& line, const Vector3& v,
                                      const PixelCamera& camera,
                                      double margin);

// The unit normal of the plane through the camera centre and the line, in the camera's
// coordinates with focal length `camera.focal`: normalise(-f u.y, f u.x, (m - c) x u).
Vector3 interpretationNormal(const SupportedLine& line, const PixelCamera& camera);

}  // namespace vorn
