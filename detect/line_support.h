// Line support: the edge pixels along each main line whose gradient agrees with it, grouped
// into dense runs; the line refitted to them, its segment and midpoint, duplicates merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// A main line measured against the edges of the picture.
struct SupportedLine {
  MainLine line;           // refitted: foot of the perpendicular from pixel (0, 0), unit direction
  std::uint32_t support;   // supported samples of its runs
  float midX, midY;        // centroid of the supporting pixels
  float startX, startY;    // the segment: first and last supported sample of its runs, on the
  float endX, endY;        // line, in the order of its direction
};

// The edge picture the support is measured on: the thresholded edge map (non-zero = edge) and
// the gray image whose Frei-Chen gradient gives each edge pixel's direction, both
// width x height bytes, the picture the lines were found in.
struct SupportPicture {
  const std::uint8_t* edges = nullptr;
  const std::uint8_t* gray = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One line: its visible chord sampled at 1 pixel steps; a sample is supported when one of the
// rounded pixels at -1, 0, +1 along the normal is an edge pixel whose gradient (-X, Y) lies
// within 15 degrees of the normal (either sign). Runs of supported samples bridge gaps of at
// most 3 samples and count when at least 24 samples long and 70 % supported. Fewer than 24
// supported samples in runs drop the line (false). The line is refitted twice by total least
// squares to the pixels of its runs and measured a last time on the second refit.
[[nodiscard]] bool supportLine(const MainLine& line, const SupportPicture& picture,
                               SupportedLine& result);

// Duplicates: a line whose direction lies within 1 degree of a stronger line's (more support;
// on a tie, earlier), whose midpoint lies less than 1.5 pixels from it and whose segment
// overlaps it by more than half of the shorter one is dropped. The kept lines stay in order.
void mergeDuplicateLines(std::vector<SupportedLine>& lines);

// supportLine over every line, then mergeDuplicateLines; `supported` is replaced by the lines
// kept, in line order. Status 5 (nothing changed) for a null line array with a count, a null
// picture or a picture smaller than 3 x 3.
[[nodiscard]] bool measureLineSupport(std::vector<SupportedLine>& supported, const MainLine* lines,
                                      std::size_t count, const SupportPicture& picture);

// The lines alone, and their supports as contributions.
std::vector<MainLine> supportedMainLines(const std::vector<SupportedLine>& lines);
std::vector<std::uint32_t> supportCounts(const std::vector<SupportedLine>& lines);

}  // namespace vorn
