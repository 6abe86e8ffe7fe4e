// The classic chain behind the shared front end: every cell of the high-pass map above the
// threshold is a main line, three vanishing points come from the hemisphere search, and the
// camera from their calibration.
#pragma once

#include <vector>

#include "pipeline/detection_chain.h"

namespace vorn {

class ClassicDetection : public DetectionChain {
 public:
  explicit ClassicDetection(const ImageRun& run) : run_(run) {}

  bool needsEdgePicture() const override { return false; }
  bool run(DetectionFrontEnd& front, TipScene& scene, DetectionReport& report) override;

 private:
  bool findLines(DetectionFrontEnd& front);
  bool findPoints(DetectionFrontEnd& front, DetectionReport& report);

  const ImageRun& run_;
  std::vector<MainLine> lines_;
  std::vector<std::uint32_t> contributions_;
};

}  // namespace vorn
