// The main straight lines of a photograph, read out of the high-pass filtered polar Hough
// accumulator by a level relative to its maximum, and their drawing over the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// The line of accumulator cell (i, j) of T theta rows and D rho cells: theta = houghTheta(i, T)
// (polar_hough.h), rho = (2j - D) 65536 / 65535 (undoing the 65535 / 65536 scale of the voting
// tables); px = rho cos theta, py = rho sin theta, dx = cos(theta + 1.5707963268),
// dy = sin(theta + 1.5707963268). Everything is computed in double, and each of the four
// values is rounded once to the stored float.
MainLine houghCellLine(std::uint32_t i, std::uint32_t j, std::uint32_t thetaCells,
                       std::uint32_t rhoCells);

// The level L = floor(threshold * filteredMaximum) (the product in single precision, at least 1
// so that empty cells never pass) that a cell must reach to be a main line, after the argument
// checks of extractMainLines (status 5 and false on failure).
[[nodiscard]] bool mainLinesLevel(const std::uint32_t* filtered, const std::uint32_t* accumulator,
                                  std::uint32_t thetaCells, std::uint32_t rhoCells,
                    std::uint32_t filteredMaximum, float threshold, std::uint32_t& level);

// Every cell of the filtered accumulator (T x D, row-major) whose value is at least
// L = floor(threshold * filteredMaximum) (the product in single precision) and not 0 becomes a
// line, in scan order (theta rows ascending, then rho cells), with the raw accumulator's count
// of the same cell as its contribution. There is no suppression of neighbouring cells. `lines`
// and `contributions` are replaced by arrays exactly as long as the number of lines; fewer
// than 4 lines is no failure here.
// Status 5 (outputs untouched) for a null accumulator, T or D of 0, a maximum of 0, or a
// threshold not strictly between 0 and 1.
[[nodiscard]] bool extractMainLines(std::vector<MainLine>& lines,
                                    std::vector<std::uint32_t>& contributions,
                                    const std::uint32_t* filtered, const std::uint32_t* accumulator,
                                    std::uint32_t thetaCells, std::uint32_t rhoCells,
                                    std::uint32_t filteredMaximum, float threshold);

// The lines of extractMainLines over the high-pass filter (houghHighPass, polar_hough.h) of the
// raw accumulator, its rows filtered one at a time rather than kept: the same lines and
// contributions, the same status 5 (the accumulator standing for both arrays). filteredMaximum
// is the filter's (houghHighPassMaximum).
[[nodiscard]] bool extractHighPassMainLines(std::vector<MainLine>& lines,
                                            std::vector<std::uint32_t>& contributions,
                                            const std::uint32_t* accumulator,
                                            std::uint32_t thetaCells, std::uint32_t rhoCells,
                                            std::uint32_t filteredMaximum, float threshold);

// Copies the RGB source (width x height x 3 bytes) into the output (caller-allocated, the same
// size; it may be the source itself), then draws each line's visible chord (lineChord,
// line_drawing.h) in gray g = contribution * 255 / maximum (integer division; the maximum of
// the raw accumulator, so the strongest line is white), in list order.
// Status 5 for a null pointer, a zero size or count, a maximum of 0, or a side of more than
// 2^31 - 1 pixels.
[[nodiscard]] bool drawMainLines(std::uint8_t* output, const std::uint8_t* source,
                                 std::uint32_t width,
                   std::uint32_t height, const MainLine* lines, const std::uint32_t* contributions,
                                 std::uint32_t maximum, std::size_t count);

}  // namespace vorn
