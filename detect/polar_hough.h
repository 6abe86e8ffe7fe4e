// The polar Hough transform of edge points into a (theta, rho) accumulator of straight lines,
// and the 4-neighbour high-pass filter that sharpens the accumulator's peaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "detect/lines.h"

namespace vorn {

// Theta of accumulator row i of T: (2 pi i) / T in double (2 pi as SAMPLED_TWO_PI, angles.h).
// The rows sweep the whole circle, so every line has two cells: (theta, rho) and
// (theta + pi, -rho).
double houghTheta(std::uint32_t i, std::uint32_t thetaCells);

// D = ceil(sqrt(width^2 + height^2)): rho cell j covers rho of about 2j - D (2-pixel cells).
std::uint64_t houghRhoCells(std::uint32_t width, std::uint32_t height);

// The voting tables: C_i = floor(65535 cos theta_i), S_i = floor(65535 sin theta_i), all in
// double from the unrounded theta_i of houghTheta (65535, not 65536).
void houghTables(std::int32_t* cosines, std::int32_t* sines, std::uint32_t thetaCells);

// Votes every point into a new accumulator of T rows (one per theta) of D cells (unsigned
// 32-bit counts, row-major), which replaces the one `accumulator` held (released first); sets
// rhoCells to D and maximum to the largest count. Point (x, y) votes in row i for cell
//   j = (D + ((x C_i + y S_i) >> 16)) >> 1   (shifts with sign, the products in 64 bits),
// so a line at distance rho from pixel (0, 0) gathers its points in cell (D + rho) / 2.
// Status 5 (nothing changed) for a null point array, no point, T = 0, or a point outside the
// width x height image (which includes a zero width or height).
[[nodiscard]] bool polarHough(std::unique_ptr<std::uint32_t[]>& accumulator,
                              std::uint32_t& rhoCells,
                std::uint32_t& maximum, const EdgePoint* points, std::size_t pointCount,
                              std::uint32_t width, std::uint32_t height, std::uint32_t thetaCells);

// filtered (T x D, caller-allocated) = 4 centre - left - right - up - down of the accumulator,
// negative values made 0; the first and last row and column are 0 (the theta axis does not
// wrap around). filteredMaximum is the largest value. Status 5 for a null pointer or a zero
// size. With T or D of 2 or less everything is 0.
[[nodiscard]] bool houghHighPass(std::uint32_t* filtered, const std::uint32_t* accumulator,
                                 std::uint32_t rhoCells, std::uint32_t thetaCells,
                                 std::uint32_t& filteredMaximum);

// Row `row` (1 <= row <= T - 2) of that filter into out[0 .. D), from rows row - 1 .. row + 1 of
// the accumulator (D at least 1); returns its largest value. No argument checks.
std::uint32_t houghHighPassRow(std::uint32_t* out, const std::uint32_t* accumulator,
                               std::uint32_t rhoCells, std::size_t row);

// The filteredMaximum of houghHighPass without keeping the filtered accumulator, with the same
// status 5.
[[nodiscard]] bool houghHighPassMaximum(const std::uint32_t* accumulator, std::uint32_t rhoCells,
                                        std::uint32_t thetaCells, std::uint32_t& filteredMaximum);

}  // namespace vorn
