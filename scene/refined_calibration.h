// Calibration of the refined detection: the rotation and focal length that make the clustered
// lines of the chosen frame meet at the images of three orthogonal axes (robust least squares).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/focal_prior.h"
#include "detect/line_support.h"
#include "detect/refined_vanishing_points.h"
#include "detect/vanishing_point.h"

namespace vorn {

struct RefinedCalibration {
  float focalLength = 1.0f;  // units of half the image height
  float detectedFov = 90.0f;  // degrees
  float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major; columns box x, y, z
  // The three axes as vanishing point records of the search (finite ones first, then axis
  // order x, y, z), their infinite flags, and the indices of the lines each one explains;
  // lines[3] holds the lines of none.
  VanishingPoint points[3] = {};
  std::uint8_t infinite[3] = {1, 1, 1};
  std::array<std::vector<std::uint32_t>, 4> lines;
  double cost = 0;  // the robust cost at the end, for the benchmarks and tests
  // MEASURED: fitted to the lines with the nominal prior; ASSUMED: a one-point view at the
  // fieldOfView setting; EXIF: the metadata's focal length was the prior (a one-point view
  // keeps it); GIVEN: the user's, kept as it is.
  FocalSource focalSource = FocalSource::MEASURED;
};

// Unknowns: a rotation and ln F (F in pixels). Each line of a cluster of the frame has the
// residual sin(angle between its direction and the way from its midpoint to the image of its
// axis) / sin 1 degree, under a Huber loss at 1.5, weighted by its support over the lines' mean
// support; ln F has a prior centred on the selection's F with sigma 0.1 (a frame of three
// points) or on F0 with sigma 0.3 (a pair). Gauss-Newton (damping 1e-3, at most 15 iterations,
// only steps that lower the cost) from F0, the selection's F (and the EXIF focal length) and
// the focal lengths of the frame's finite pairs, each with the rotation
// nearest to the frame's directions; then twice every line goes to its nearest axis (within
// 2 degrees, unless the axis images inside its segment) and the fit is repeated. Roles: c1 the
// most vertical axis pointing up, c2 the most frontal one (toward the viewer), c0 = c1 x c2.
// A second start from the result, tilted about the horizon either way, keeps the lower cost.
// `prior` (pixels of the width x height picture; null: the fieldOfView setting's): a GIVEN
// focal length is kept as it is; an EXIF one centres the prior on it with sigma 0.05 and is one
// more start; an ASSUMED one stands for the fieldOfView setting. One-point views (one finite
// axis, the other two at infinity) cannot tell the focal length: it is the prior's (with
// ASSUMED, the setting's field of view itself).
// The principal point and f0 are the hemisphere's of a width x height picture.
// Status 5 for a zero size or a frame that refers to lines it was not given; never fails
// otherwise.
[[nodiscard]] bool calibrateRefined(RefinedCalibration& result, const RefinedVanishingPoints& frame,
                                    const std::vector<SupportedLine>& lines, std::uint32_t width,
                                    std::uint32_t height, float infiniteVpAngle,
                                    const FocalPrior* prior = nullptr);

}  // namespace vorn
