// The Hough segments of the refined chain.
#include "pipeline/segment_source.h"

#include "detect/refined_main_lines.h"

namespace vorn {

bool HoughSegmentSource::findSegments(DetectionFrontEnd& front,
                                      std::vector<SupportedLine>& segments) {
  const PolarHoughMaps& maps = front.hough();
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  const bool extracted = extractSuppressedMainLines(
      lines, contributions, maps.filtered.get(), maps.raw.get(), maps.thetaCells, maps.rhoCells,
      maps.filteredMaximum, run_.settings.polarHoughThreshold);
  front.releaseHough();
  if (!extracted) return false;
  SupportPicture picture;
  picture.edges = front.edges();
  picture.gray = front.gray();
  picture.width = front.width();
  picture.height = front.height();
  const bool measured = measureLineSupport(segments, lines.data(), lines.size(), picture);
  front.releaseEdgePicture();
  return measured;
}

}  // namespace vorn
