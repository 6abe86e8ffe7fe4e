// Drawing of image lines on 24-bit RGB buffers: the visible chord of a line and a segment.
#pragma once

#include <cstdint>

#include "detect/lines.h"

namespace vorn {

// The end points of the part of `line` drawn over a width x height picture: the parameters
// where the line meets x = 0, x = width-1, y = 0 and y = height-1 give an interval per axis;
// the drawn part runs between the larger lower bound and the smaller upper bound (for a line
// that misses the picture, the gap between the two intervals). Ends are floored and clamped.
void lineChord(const MainLine& line, std::uint32_t width, std::uint32_t height, int& x0, int& y0,
               int& x1, int& y1);

// Writes a segment in the channel bytes (c0, c1, c2). Vertical and horizontal segments are
// drawn end to end inclusive; others by integer stepping along the major axis, the end point
// itself not written. Pixels outside the buffer are never written.
void drawSegment(std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int x0, int y0,
                 int x1, int y1, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2);

}  // namespace vorn
