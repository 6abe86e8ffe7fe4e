// Search of three different vanishing points in the hemisphere accumulator: box-filtered
// maximum, finite or infinite typing, clustering of the lines and removal of their votes.
#pragma once

#include <cstdint>

#include "detect/lines.h"
#include "detect/vanishing_point.h"

namespace vorn {

// Number of duplicate points the whole search (all three slots together) tolerates before it
// gives up with status 23.
constexpr int VP_SEARCH_RETRIES = 10;

// |directionDot| above this makes two points of the same type duplicates (about 2.56 degrees).
constexpr double VP_DUPLICATE_DOT = 0.999;

// Sums of the w x w windows of a rowCount x rowLength accumulator (w odd, h = (w - 1)/2):
// `filtered` (caller-allocated, same layout) receives at each cell at least h from every border
// the sum of the window centred on it, and 0 on the h-wide border. The maximum window and its
// cell are searched along a serpentine path (row h left to right, row h + 1 right to left, and
// so on) and only a strictly greater sum replaces the best, so ties go to the window met first
// on that path. Status 5 for a null buffer, w even or below 3, or fewer than w rows or columns.
[[nodiscard]] bool boxFilterMaximum(std::uint32_t* filtered, const std::uint32_t* accumulator,
                      std::int32_t rowLength, std::int32_t rowCount, std::int32_t windowSize,
                      std::uint32_t& maximum, std::int32_t& maxColumn, std::int32_t& maxRow);

// Cosine of the angle between the hemisphere directions (phi1, theta1) and (phi2, theta2):
// (cos phi1 cos phi2 + sin phi1 sin phi2) sin theta1 sin theta2 + cos theta1 cos theta2, in
// double.
double directionDot(float phi1, float theta1, float phi2, float theta2);

// Finds three different vanishing points in the accumulator of hemisphereHough (same lines,
// contributions or null, E, A, w, width and height), one slot after the other:
// - the largest w x w window gives azimuth index k and elevation index j, hence
//   phi = 2 pi k / A and theta = acos(j / E), both in double and rounded once to the record's
//   floats; cos phi and sin phi are the entries of the hemisphere's azimuth tables;
// - theta >= infiniteVpAngle (radians) makes the point infinite: x, y = cos phi, -sin phi (its
//   direction with y up), and it takes the free lines within maxAngleFromInfiniteVp (whole
//   degrees) of that direction as it runs on the picture, (cos phi, sin phi) with y down:
//   |dx cos phi + dy sin phi| >= cos(maxAngleFromInfiniteVp). Otherwise it is finite: x, y its
//   pixel position (y down, computed in double), and it takes the free lines passing within
//   maxDistanceFromFiniteVp x min(width, height) pixels (the tests in double);
// - every line taken (in line order) has its votes removed from the accumulator;
// - a point of the same type as an earlier one with |directionDot| > 0.999 is a duplicate: the
//   slot is searched again, keeping the lines it took. The tenth duplicate of the whole search
//   fails with status 23 (records and flags then hold partial results, clusters are untouched).
// On success the points are reordered, finite ones first and each type in its order of
// discovery; `points` (three records) and `infinite` (three bytes, 1 = infinite) follow that
// order, clusters[0..2] hold the lines of each point and clusters[3] the lines of none (their
// sizes are the four counts), each in line order (a retried slot's list: pass after pass),
// every line in exactly one list (a line without a direction, dx = dy = 0, in clusters[3]).
// The accumulator loses the taken lines' votes.
// Status 5 when a pointer other than `contributions` is null, lineCount, width or height is 0,
// E or A is 3 or less, or w is even or below 3.
[[nodiscard]] bool findVanishingPoints(VanishingPoint* points, std::uint8_t* infinite,
                                       VpLineClusters& clusters,
                                       std::uint32_t* accumulator, const MainLine* lines,
                                       const std::uint32_t* contributions, std::uint32_t lineCount,
                                       std::int32_t elevationCells, std::int32_t azimuthCells,
                         std::int32_t windowSize, std::uint32_t width, std::uint32_t height,
                                       float maxDistanceFromFiniteVp, float infiniteVpAngle,
                                       std::int32_t maxAngleFromInfiniteVp);

}  // namespace vorn
