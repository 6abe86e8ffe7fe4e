// The focal length the calibration starts from when the lines alone cannot be trusted with it:
// the one the user gives (process-wide, for every photograph of a run until cleared), else the
// one the photograph's metadata tells, else the fieldOfView setting's.
#pragma once

#include <cstdint>

#include "core/image_exif.h"

namespace vorn {

// Where a calibrated focal length came from: measured from the lines; assumed from the
// fieldOfView setting (one finite vanishing point cannot tell it); the photograph's EXIF focal
// length (the prior the lines were fitted with, or the value itself in a one-point view); or
// the focal length the user gave.
enum class FocalSource : std::uint8_t { MEASURED, ASSUMED, EXIF, GIVEN };

// The user's focal length in pixels of the photograph as loaded; it fixes the focal length of
// every photograph calibrated until cleared. False with status 5 (nothing changed) when not a
// positive finite number.
[[nodiscard]] bool setFocalOverride(double pixels);
void clearFocalOverride();
// The user's focal length, 0 when none is set.
double focalOverride();

// A prior of the focal length, in pixels of the picture it was made for.
struct FocalPrior {
  double pixels = 0.0;  // 0: none (an unusable setting)
  // GIVEN: the override; EXIF: the metadata's; ASSUMED: the fieldOfView setting's.
  FocalSource source = FocalSource::ASSUMED;
};

// The prior of a photograph of the given height (pixels, as loaded) whose metadata gave
// `camera` (may be null): the override, else a known EXIF focal length, else the fieldOfView
// setting (degrees, vertical; outside (0, 180) no prior at all).
FocalPrior photographFocalPrior(const PhotoCamera* camera, std::uint32_t height,
                                float fieldOfViewDegrees);

// The same prior for a copy of the picture resized by `scale`.
FocalPrior scaledFocalPrior(const FocalPrior& prior, double scale);

}  // namespace vorn
