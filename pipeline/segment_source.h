// Where the refined chain's lines come from: segments with their support in the working image
// the shared front end prepared. The refined chain only sees this interface, so another
// detector of segments can take the place of the Hough one.
#pragma once

#include <memory>
#include <vector>

#include "detect/line_segment_detector.h"
#include "detect/line_support.h"
#include "pipeline/detection_front_end.h"
#include "pipeline/image_run.h"

namespace vorn {

class SegmentSource {
 public:
  virtual ~SegmentSource() = default;

  // Whether the source reads the front end's gray levels and thresholded edges.
  virtual bool needsEdgePicture() const = 0;
  // Whether it reads the front end's edges, thresholding and Hough maps at all.
  virtual bool needsEdgeStages() const = 0;

  // Replaces `segments` by the segments of the working image (a segment's line, its support,
  // midpoint and ends in working-image pixels). False with the status of the failing step.
  virtual bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) = 0;
};

// Segments shorter than this, in pixels of the photograph, are left out: shorter ones are too
// many, too unsure of their direction, and slow the search down.
constexpr float MIN_SEGMENT_LENGTH = 20.0f;

// The segments of the line segment detector on the photograph's own gray levels, whatever the
// computing speed (a reduced picture loses the short and faint segments the calibration
// needs); a photograph beyond segmentDetectionScale's limit is worked on a reduced copy inside
// the detector. Segments of at least MIN_SEGMENT_LENGTH, duplicates merged; the Hough maps are
// released unread.
class LineSegmentSource : public SegmentSource {
 public:
  explicit LineSegmentSource(const ImageRun& run) : run_(run) {}

  bool needsEdgePicture() const override { return false; }
  bool needsEdgeStages() const override { return false; }
  bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) override;

 private:
  const ImageRun& run_;
};

// The segments of a picture as lines of a width x height copy resized by `scale` (working /
// photograph, a power of two: the copy's pixels are blocks of the photograph's from its
// top-left corner). The detector puts the centre of pixel (i, j) at (i, j); the calibration
// measures from the picture's centre at (width / 2, height / 2), as if pixel (i, j) spanned
// [i, i + 1] x [j, j + 1]: the lines are in the calibration's convention,
// x' = (x + 0.5) scale, so that a vanishing point lands where the calibration images its
// direction. Each segment is cut to 0..width - 1, 0..height - 1 (the span of the classic
// chain's lines); its line directed from (x0, y0) to (x1, y1), its midpoint and ends, and its
// support the length of what is left in pixels of the photograph, rounded (the same weight at
// every speed). Segments left with no length are dropped.
std::vector<SupportedLine> segmentLines(const std::vector<LineSegment>& segments, double scale,
                                        std::uint32_t width, std::uint32_t height);

// The segments of the polar Hough transform: the local maxima of the high-pass map above the
// threshold, each image line once, measured against the thresholded edges and refitted
// (duplicates merged). The Hough maps, the gray levels and the edges go once measured.
class HoughSegmentSource : public SegmentSource {
 public:
  explicit HoughSegmentSource(const ImageRun& run) : run_(run) {}

  bool needsEdgePicture() const override { return true; }
  bool needsEdgeStages() const override { return true; }
  bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) override;

 private:
  const ImageRun& run_;
};

}  // namespace vorn
