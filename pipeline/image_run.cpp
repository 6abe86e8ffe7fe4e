// The progress accounting and captions of one image's detection.
#include "pipeline/image_run.h"

#include <cmath>

#include "core/callbacks.h"
#include "pipeline/intermediate_pictures.h"

namespace vorn {

namespace {
// Gray conversion, bytes to floats, edges, thresholding, polar Hough, high-pass, main lines,
// hemisphere, vanishing points, calibration.
constexpr std::uint32_t STAGES_AFTER_HALVING = 10;
}  // namespace

void RunProgress::step() {
  ++done_;
  reportProgress(float(double(done_) / double(total_) * 100.0));
}

std::int32_t halvings(const Settings& settings) { return halvings(settings.computingSpeed); }

double workingScale(const Settings& settings) { return std::ldexp(1.0, -halvings(settings)); }

std::uint32_t detectionSteps(const Settings& settings) {
  return std::uint32_t(halvings(settings)) + STAGES_AFTER_HALVING;
}

std::string ImageRun::caption(const char* format, const char* suffix) const {
  return formatCaption(format, number, suffix);
}

const char* ImageRun::zoom() const { return zoomSuffix(halvings(settings)); }

}  // namespace vorn
