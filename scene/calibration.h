// Camera calibration: the focal length, vertical field of view and box rotation of the virtual
// camera, from the three vanishing points found in a photograph.
#pragma once

#include <cstdint>

#include "core/tip_scene.h"
#include "detect/vanishing_point.h"

namespace vorn {

// Degrees per radian, as the field of view is converted.
constexpr double DEGREES_PER_RADIAN = 57.29577951307855;

// points: the three records of the vanishing point search (finite ones first); infinite: their
// three flags (nonzero = infinite); width, height: the image the points were found in.
// Writes the focal length (units of half the image height), the vertical field of view in
// degrees and the row-major rotation whose columns are the box's x (right), y (up) and z (toward
// the viewer) axes in the camera frame, always orthonormal and right-handed.
// One finite point takes the focal length from the fieldOfView setting; two or three measure it.
// Failures leave the outputs untouched: status 5 for a missing argument, a zero size, a
// non-finite coordinate or a fieldOfView setting outside 0..180 when it is needed; status 22 when
// the first point is infinite or when no usable finite pair of directions is left (coinciding
// points, pairs without a real focal length, results beyond single precision).
// Two finite points whose product of normalised positions is zero give focal length 0 and field
// of view 180, which the texture extraction and the scene file refuse later.
[[nodiscard]] bool calibrateCamera(float* focalLength, float* fieldOfView, float* rotation,
                                   const VanishingPoint* points, const std::uint8_t* infinite,
                                   std::uint32_t width, std::uint32_t height);

// The same, written into the scene's focalLength, detectedFov and rotation.
[[nodiscard]] bool calibrateCamera(TipSceneRecord& scene, const VanishingPoint* points,
                                   const std::uint8_t* infinite, std::uint32_t width,
                                   std::uint32_t height);

}  // namespace vorn
