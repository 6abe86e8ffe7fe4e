// Where the refined chain's lines come from: segments with their support in the working image
// the shared front end prepared. The refined chain only sees this interface, so another
// detector of segments can take the place of the Hough one.
#pragma once

#include <memory>
#include <vector>

#include "detect/line_support.h"
#include "pipeline/detection_front_end.h"
#include "pipeline/image_run.h"

namespace vorn {

class SegmentSource {
 public:
  virtual ~SegmentSource() = default;

  // Whether the source reads the front end's gray levels and thresholded edges.
  virtual bool needsEdgePicture() const = 0;

  // Replaces `segments` by the segments of the working image (a segment's line, its support,
  // midpoint and ends in working-image pixels). False with the status of the failing step.
  virtual bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) = 0;
};

// The segments of the polar Hough transform: the local maxima of the high-pass map above the
// threshold, each image line once, measured against the thresholded edges and refitted
// (duplicates merged). The Hough maps, the gray levels and the edges go once measured.
class HoughSegmentSource : public SegmentSource {
 public:
  explicit HoughSegmentSource(const ImageRun& run) : run_(run) {}

  bool needsEdgePicture() const override { return true; }
  bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) override;

 private:
  const ImageRun& run_;
};

}  // namespace vorn
