// Hough transform on the Gaussian hemisphere: each image line votes along the great circle of
// the 3D directions that project onto it, into an azimuth x elevation accumulator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// The camera the hemisphere assumes for a processed image of width x height pixels: the
// principal point (cx, cy) = (width/2 - 0.25, height/2 - 0.25) and the focal length
// f = min(cx, cy), in pixels.
struct HemisphereCamera {
  float cx;
  float cy;
  float f;
};

HemisphereCamera hemisphereCamera(std::uint32_t width, std::uint32_t height);

// Azimuth of accumulator azimuth index k (row k + h): 2 pi k / azimuthCells, radians, in double
// (2 pi as SAMPLED_TWO_PI, angles.h).
double hemisphereAzimuth(std::int32_t k, std::int32_t azimuthCells);

// Accumulator layout and the tables every circle walk needs. With E elevation cells, A azimuth
// cells and an odd window size w (h = (w - 1)/2):
// - rowCount = A + w - 1 rows; row r stands for azimuth 2 pi (r - h)/A, the first and last h
//   rows repeating azimuths modulo 2 pi (a margin for the window of the search);
// - rowLength = E + w - 1 cells per row; column c stands for cos(theta) = (c - h)/E, theta
//   being the angle from the optical axis (c = h: theta = pi/2, a direction at infinity;
//   c = h + E: the image centre).
struct HemisphereGrid {
  std::int32_t elevationCells = 0;
  std::int32_t azimuthCells = 0;
  std::int32_t windowSize = 0;
  std::int32_t half = 0;  // h
  std::int32_t rowLength = 0;
  std::int32_t rowCount = 0;
  HemisphereCamera camera{};
  // cos and sin of every row's azimuth, each computed in double from the double azimuth and
  // rounded once to float; padded with (1, 0) to a multiple of four rows.
  std::vector<float> cosAzimuth;
  std::vector<float> sinAzimuth;
};

// Whether E, A and w lay out an accumulator: E and A positive, w odd and at least 3, and both
// margins' sizes countable in 32 bits.
[[nodiscard]] bool validHemisphereLayout(std::int32_t elevationCells, std::int32_t azimuthCells,
                                         std::int32_t windowSize);

// The grid of a valid layout (see validHemisphereLayout).
HemisphereGrid makeHemisphereGrid(std::int32_t elevationCells, std::int32_t azimuthCells,
                                  std::int32_t windowSize, std::uint32_t width,
                                  std::uint32_t height);

// The column h + e_r of a line's circle in every row of the grid's tables (padding included;
// `columns` holds grid.cosAzimuth.size() entries): with B, C and v of hemisphereHough in double,
// e_r = floor(E H / sqrt(H^2 + v^2)), the product first, in double, held within -E..E; exactly
// +E or -E where v = 0, and 0 where also H = 0. Uses the vector instructions where available;
// circleColumnsScalar computes the same columns one row at a time.
void circleColumns(const HemisphereGrid& grid, const MainLine& line, std::int32_t* columns);
void circleColumnsScalar(const HemisphereGrid& grid, const MainLine& line, std::int32_t* columns);

// Takes the votes of `count` lines away again, each with its weight (1 for all when `weights`
// is null): exactly the cells that hemisphereHough gave them (a cell never goes below 0).
void removeLineCircles(std::uint32_t* accumulator, const HemisphereGrid& grid,
                       const MainLine* lines, const std::uint32_t* weights, std::size_t count);

// One step of a circle between two rows: from column a of `row` to column n (n is the start of
// the following step). The cells up to the midpoint are in `row`, the rest in the row after it
// (row + rowLength). Columns are clamped into 0..rowLength-1; nothing is drawn when a and n are
// both below 0 or both at or beyond rowLength. `addRun` adds `weight` and raises `maximum`;
// `removeRun` walks exactly the same cells and takes `weight` away (never below 0).
void addRun(std::int32_t a, std::int32_t n, std::uint32_t* row, std::int32_t rowLength,
            std::uint32_t& maximum, std::uint32_t weight);
void removeRun(std::int32_t a, std::int32_t n, std::uint32_t* row, std::int32_t rowLength,
               std::uint32_t weight);

// Fills the hemisphere accumulator with the great circles of `lineCount` lines of a
// width x height processed image. For a line (px, py, dx, dy): v = (px - cx) dy - (py - cy) dx,
// B = -f dx, C = f dy (all three negated when v < 0); in row r, H = B sin phi_r + C cos phi_r
// and e_r = floor(E H / sqrt(H^2 + v^2)) (circleColumns); then every step r - 1 -> r is
// addRun(h + e_(r-1), h + e_r) on row r - 1.
// The accumulator, rowCount = A + w - 1 rows (azimuths) of rowLength = E + w - 1 cells
// (elevations), row-major, unsigned 32-bit, is allocated into `accumulator` (the previous
// array freed first); `maximum` is its largest cell. Each line weighs its contribution, or 1
// when `contributions` is null. Status 5 when `lines` is null, lineCount, width or height is 0,
// E or A is not positive (or beyond 2^24 with the margin), or w is even or below 3.
[[nodiscard]] bool hemisphereHough(std::unique_ptr<std::uint32_t[]>& accumulator,
                                   std::uint32_t& maximum,
                                   const MainLine* lines, const std::uint32_t* contributions,
                                   std::uint32_t lineCount, std::int32_t elevationCells,
                     std::int32_t azimuthCells, std::int32_t windowSize, std::uint32_t width,
                                   std::uint32_t height);

}  // namespace vorn
