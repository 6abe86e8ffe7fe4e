// The refined chain behind the shared front end: segments with their support (from a
// SegmentSource), the hemisphere of their lines, the most supported orthogonal frame and a
// calibration fitted to the segments.
#pragma once

#include <memory>
#include <vector>

#include "detect/line_support.h"
#include "pipeline/detection_chain.h"
#include "pipeline/segment_source.h"
#include "scene/refined_calibration.h"

namespace vorn {

class RefinedDetection : public DetectionChain {
 public:
  // Without a source, the segments of the line segment detector.
  explicit RefinedDetection(const ImageRun& run, std::unique_ptr<SegmentSource> source = nullptr);

  bool needsEdgePicture() const override { return source_->needsEdgePicture(); }
  bool needsEdgeStages() const override { return source_->needsEdgeStages(); }
  bool run(DetectionFrontEnd& front, TipScene& scene, DetectionReport& report) override;

 private:
  bool findSegments(DetectionFrontEnd& front);
  bool findFrame(DetectionFrontEnd& front, DetectionReport& report);

  const ImageRun& run_;
  std::unique_ptr<SegmentSource> source_;
  std::vector<SupportedLine> segments_;
  std::vector<MainLine> lines_;               // the segments' lines
  std::vector<std::uint32_t> contributions_;  // and their supports
  RefinedCalibration calibration_;
};

}  // namespace vorn
