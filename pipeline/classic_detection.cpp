// The classic chain: main lines, hemisphere search, calibration from the three points.
#include "pipeline/classic_detection.h"

#include "detect/main_lines.h"
#include "detect/vanishing_point_drawing.h"
#include "detect/vanishing_point_search.h"
#include "pipeline/detected_lines.h"
#include "scene/calibration.h"

namespace vorn {

// The scene is written only by the last stage, the calibration, so a failure in the lines or the
// points returns before the scene is touched.
bool ClassicDetection::run(DetectionFrontEnd& front, TipScene& scene, DetectionReport& report) {
  // The order matters: findLines fills lines_ and contributions_, and findPoints reads them and
  // then empties them. The && keeps the search from running when the lines have failed.
  if (!findLines(front) || !findPoints(front, report)) return false;
  // The points and lines are in pixels of the working image, so the report carries that size with
  // them.
  report.workingWidth = front.width();
  report.workingHeight = front.height();
  // One finite point takes the focal length from the fieldOfView setting.
  report.focalSource = report.infinite[1] == 0 ? FocalSource::MEASURED : FocalSource::ASSUMED;
  // The calibration takes the same working size as the search, since the points are measured in
  // those pixels.
  if (!calibrateCamera(scene.record(), report.points, report.infinite, front.width(),
                       front.height())) {
    return false;
  }
  run_.progress.step();
  return true;
}

bool ClassicDetection::findLines(DetectionFrontEnd& front) {
  const PolarHoughMaps& maps = front.hough();
  // The map handed over is the raw one, together with the maximum of its high-pass filter: the
  // front end keeps no filtered copy. Entry k of contributions_ belongs to entry k of lines_.
  if (!extractHighPassMainLines(lines_, contributions_, maps.raw.get(), maps.thetaCells,
                                maps.rhoCells, maps.filteredMaximum,
                                run_.settings.polarHoughThreshold)) {
    return false;
  }
  const bool reported =
      reportMainLines(run_, front, lines_.size(), [&](std::uint8_t* picture,
                                                      const std::uint8_t* source) {
        // A drawing that fails leaves its status pending, and the run fails with it.
        (void)drawMainLines(picture, source, front.width(), front.height(), lines_.data(),
                      contributions_.data(), maps.rawMaximum, lines_.size());
      });
  // Released only now, because the drawing above still reads rawMaximum through maps. The result
  // was kept aside so that the maps also go when too few lines were found.
  front.releaseHough();
  return reported;
}

bool ClassicDetection::findPoints(DetectionFrontEnd& front, DetectionReport& report) {
  const Settings& settings = run_.settings;
  // Either null or a pointer into contributions_, so that vector must stay unchanged until the
  // search is done.
  const std::uint32_t* weights = lineWeights(run_, contributions_);
  std::unique_ptr<std::uint32_t[]> hemisphere;
  if (!hemisphereStage(run_, front, lines_, weights, hemisphere)) return false;
  VpLineClusters clusters;
  if (!findVanishingPoints(report.points, report.infinite, clusters, hemisphere.get(),
                           lines_.data(), weights, std::uint32_t(lines_.size()),
                           settings.elevationCells, settings.azimuthCells,
                           settings.filterWindowSize, front.width(), front.height(),
                           settings.maxDistanceFromFiniteVp, settings.infiniteVpAngle,
                           settings.maxAngleFromInfiniteVp)) {
    return false;
  }
  reportVanishingPoints(run_, front, report, [&](std::uint8_t* picture,
                                                 const std::uint8_t* source) {
    // A drawing that fails leaves its status pending, and the run fails with it.
    (void)drawVanishingPoints(picture, source, front.width(), front.height(), report.points,
                        report.infinite, clusters);
  });
  // This takes contributions_ rather than weights, so the reported lines are ranked by
  // contribution even when the search ran without weights. It has to come before the two vectors
  // are cleared.
  report.lines = detectedMainLines(lines_, contributions_, clusters, front.width(),
                                   front.height());
  front.releaseDrawing();
  lines_.clear();
  contributions_.clear();
  return true;
}

}  // namespace vorn
