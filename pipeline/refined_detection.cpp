// The refined chain: supported segments, refined vanishing points, fitted calibration.
#include "pipeline/refined_detection.h"

#include <algorithm>

#include "detect/refined_vanishing_points.h"
#include "detect/segment_drawing.h"
#include "pipeline/detected_lines.h"

namespace vorn {

RefinedDetection::RefinedDetection(const ImageRun& run, std::unique_ptr<SegmentSource> source)
    : run_(run),
      source_(source ? std::move(source) : std::make_unique<LineSegmentSource>(run)) {}

bool RefinedDetection::run(DetectionFrontEnd& front, TipScene& scene, DetectionReport& report) {
  if (!findSegments(front) || !findFrame(front, report)) return false;
  report.workingWidth = front.width();
  report.workingHeight = front.height();
  scene.focalLength = calibration_.focalLength;
  scene.detectedFov = calibration_.detectedFov;
  std::copy_n(calibration_.rotation, 9, scene.rotation);
  run_.progress.step();
  return true;
}

bool RefinedDetection::findSegments(DetectionFrontEnd& front) {
  if (!source_->findSegments(front, segments_)) return false;
  lines_ = supportedMainLines(segments_);
  contributions_ = supportCounts(segments_);
  return reportMainLines(run_, front, segments_.size(),
                         [&](std::uint8_t* picture, const std::uint8_t* source) {
                           // A drawing that fails leaves its status pending, and the run fails with it.
                           (void)drawSupportedLines(picture, source, front.width(), front.height(),
                                              segments_);
                         });
}

// The search and the calibration on the hemisphere of the segments' lines; the records and
// flags of the calibrated axes are the result of the search.
bool RefinedDetection::findFrame(DetectionFrontEnd& front, DetectionReport& report) {
  const Settings& settings = run_.settings;
  const std::uint32_t* weights = lineWeights(run_, contributions_);
  std::unique_ptr<std::uint32_t[]> hemisphere;
  if (!hemisphereStage(run_, front, lines_, weights, hemisphere)) return false;
  // The prior in working pixels: the photograph's focal length scaled with it, or the
  // setting's field of view at the working height.
  FocalPrior prior = photographFocalPrior(run_.camera, front.height(), settings.fieldOfView);
  if (prior.source != FocalSource::ASSUMED) {
    prior = scaledFocalPrior(prior, workingScale(settings));
  }
  RefinedVanishingPoints frame;
  if (!findRefinedVanishingPoints(frame, hemisphere.get(), segments_, weights,
                                  settings.elevationCells, settings.azimuthCells,
                                  settings.filterWindowSize, front.width(), front.height(),
                                  settings.maxDistanceFromFiniteVp, settings.infiniteVpAngle) ||
      !calibrateRefined(calibration_, frame, segments_, front.width(), front.height(),
                        settings.infiniteVpAngle, &prior)) {
    return false;
  }
  std::copy_n(calibration_.points, 3, report.points);
  std::copy_n(calibration_.infinite, 3, report.infinite);
  report.focalSource = calibration_.focalSource;
  reportVanishingPoints(run_, front, report, [&](std::uint8_t* picture,
                                                 const std::uint8_t* source) {
    // A drawing that fails leaves its status pending, and the run fails with it.
    (void)drawSegmentClusters(picture, source, front.width(), front.height(), segments_,
                        calibration_.lines, report.points, report.infinite);
  });
  report.lines = detectedSegments(segments_, calibration_.lines);
  front.releaseDrawing();
  lines_.clear();
  contributions_.clear();
  segments_.clear();
  return true;
}

}  // namespace vorn
