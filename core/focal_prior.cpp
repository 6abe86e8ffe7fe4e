// The process-wide focal length override and the choice of a photograph's focal prior.
#include "core/focal_prior.h"

#include <cmath>
#include <numbers>

#include "core/status.h"

namespace vorn {

namespace {
// 0 means no override; the setter lets in only positive finite values, so the two cannot be
// confused.
double overridePixels = 0.0;
}  // namespace

bool setFocalOverride(double pixels) {
  // Infinity would pass the comparison alone, hence the finite test; the old override stays in
  // force on refusal.
  if (!(std::isfinite(pixels) && pixels > 0.0)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  overridePixels = pixels;
  return true;
}

void clearFocalOverride() { overridePixels = 0.0; }

double focalOverride() { return overridePixels; }

FocalPrior photographFocalPrior(const PhotoCamera* camera, std::uint32_t height,
                                float fieldOfViewDegrees) {
  FocalPrior prior;
  if (overridePixels > 0.0) {
    prior.pixels = overridePixels;
    prior.source = FocalSource::GIVEN;
  } else if (camera != nullptr && camera->known && camera->focalPixels > 0.0) {
    prior.pixels = camera->focalPixels;
    prior.source = FocalSource::EXIF;
  } else {
    const double fov = double(fieldOfViewDegrees);
    prior.source = FocalSource::ASSUMED;
    // Half the height over the tangent of half the angle, in radians: 480 rows at 48 degrees give
    // 240 / tan(24 degrees), about 539 pixels. Outside the range `pixels` stays 0, meaning no
    // prior.
    if (fov > 0.0 && fov < 180.0) prior.pixels = double(height) / 2.0 / std::tan(fov * std::numbers::pi / 360.0);
  }
  return prior;
}

FocalPrior scaledFocalPrior(const FocalPrior& prior, double scale) {
  FocalPrior scaled = prior;
  scaled.pixels = prior.pixels * scale;
  return scaled;
}

}  // namespace vorn
