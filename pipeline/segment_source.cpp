// The segments of the refined chain: the line segment detector's, or the Hough lines measured
// against the edges.
#include "pipeline/segment_source.h"

#include <algorithm>
#include <cmath>

#include "detect/refined_main_lines.h"

namespace vorn {

namespace {

// Cuts the segment from (x0, y0) to (x1, y1) to the box [0, maxX] x [0, maxY] (the parameter
// range of the part inside); false when nothing is left.
bool clipToBox(double x0, double y0, double x1, double y1, double maxX, double maxY,
               double& from, double& to) {
  from = 0.0, to = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  // A point at parameter t lies inside side k when p[k] * t <= q[k]; the sides are left, right,
  // top and bottom. For x running from -2 to 8 with maxX = 5, the left side gives t = -2 / -10 =
  // 0.2 and the right one t = 7 / 10 = 0.7, so 0.2 to 0.7 is kept.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, maxX - x0, y0, maxY - y0};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this side: there is no crossing to divide for, and the segment is wholly inside
    // or wholly outside it.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p means the segment enters across this side, so the latest entry counts;
    // otherwise it leaves, and the earliest exit counts.
    if (p[k] < 0.0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
  }
  // Strict, so a segment that only touches the box at one point is dropped.
  return from < to;
}

}  // namespace

std::vector<SupportedLine> segmentLines(const std::vector<LineSegment>& segments, double scale,
                                        std::uint32_t width, std::uint32_t height) {
  std::vector<SupportedLine> lines;
  // Written as a negation so that a NaN scale is turned away too.
  if (width == 0 || height == 0 || !(scale > 0.0)) return lines;
  lines.reserve(segments.size());
  const auto working = [scale](float v) { return (double(v) + 0.5) * scale; };
  for (const LineSegment& segment : segments) {
    const double x0 = working(segment.x0), y0 = working(segment.y0);
    const double x1 = working(segment.x1), y1 = working(segment.y1);
    double from, to;
    if (!clipToBox(x0, y0, x1, y1, double(width) - 1.0, double(height) - 1.0, from, to)) {
      continue;
    }
    const double ex = x1 - x0, ey = y1 - y0;
    const double length = std::hypot(ex, ey);
    const double norm = length * (to - from);
    // A segment whose two ends coincide passes the clipping when it lies inside the box; it has to
    // stop here, before the division by its length.
    if (!(norm > 0.0)) continue;
    SupportedLine line{};
    line.startX = float(x0 + from * ex), line.startY = float(y0 + from * ey);
    line.endX = float(x0 + to * ex), line.endY = float(y0 + to * ey);
    const double dx = ex / length, dy = ey / length;
    // The foot of the perpendicular from (0, 0): a point of the line less its part along the
    // direction.
    const double along = x0 * dx + y0 * dy;
    line.line = {float(x0 - along * dx), float(y0 - along * dy), float(dx), float(dy)};
    line.midX = float(x0 + (from + to) / 2.0 * ex);
    line.midY = float(y0 + (from + to) / 2.0 * ey);
    // Back to photograph pixels: 25.25 working pixels at scale 0.5 are 50.5, which rounds to 51.
    line.support = std::uint32_t(std::lround(norm / scale));
    if (line.support == 0) continue;
    lines.push_back(line);
  }
  return lines;
}

bool LineSegmentSource::findSegments(DetectionFrontEnd& front,
                                     std::vector<SupportedLine>& segments) {
  front.releaseHough();
  std::unique_ptr<std::uint8_t[]> gray;
  const bool made = front.takeFullResolutionGray(gray);
  // Comes before the check of `made`, so the edge picture goes on failure as well.
  front.releaseEdgePicture();
  if (!made) return false;
  const Image& image = front.image();
  LineSegmentOptions options;
  options.scale = segmentDetectionScale(image.width, image.height);
  options.minLength = MIN_SEGMENT_LENGTH;
  std::vector<LineSegment> found;
  if (!detectLineSegments(found, gray.get(), image.width, image.height, options)) return false;
  gray.reset();
  std::vector<SupportedLine> lines =
      segmentLines(found, workingScale(run_.settings), front.width(), front.height());
  mergeDuplicateLines(lines);
  // Assigned only at the end: a failure above leaves the caller's list as it was.
  segments = std::move(lines);
  return true;
}

bool HoughSegmentSource::findSegments(DetectionFrontEnd& front,
                                      std::vector<SupportedLine>& segments) {
  // A reference into the front end, to be read only until releaseHough() below.
  const PolarHoughMaps& maps = front.hough();
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  // The suppression compares neighbouring filtered cells: it reads the whole filtered copy.
  std::unique_ptr<std::uint32_t[]> filtered;
  const bool extracted =
      front.filteredHough(filtered) &&
      extractSuppressedMainLines(lines, contributions, filtered.get(), maps.raw.get(),
                                 maps.thetaCells, maps.rhoCells, maps.filteredMaximum,
                                 run_.settings.polarHoughThreshold);
  filtered.reset();
  front.releaseHough();
  if (!extracted) return false;
  // The picture borrows the front end's edges and gray levels, so they can be released only after
  // the measuring.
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
