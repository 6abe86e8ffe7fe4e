// Vanishing points of the refined detection: hemisphere peaks refined by the lines that agree
// with them in direction, duplicates joined, and the most supported orthogonal frame chosen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "detect/line_direction.h"
#include "detect/line_support.h"
#include "detect/vector3.h"

namespace vorn {

// A searched point: its unit direction on the hemisphere of focal length f0 (pixels frame: x
// right, y down, z along the optical axis, z >= 0) and the lines it took.
struct DirectionCluster {
  Vector3 direction{0, 0, 1};
  std::vector<std::uint32_t> lines;  // indices into the supported lines, ascending
  double support = 0;                // the lines' supports added up
};

struct RefinedVanishingPoints {
  // The three directions of the chosen frame, on the f0 hemisphere, with their lines. Without a
  // valid triple the third is the cross product of the chosen pair and has no lines.
  std::array<DirectionCluster, 3> frame;
  double focal = 0;        // F of the selection, pixels
  bool triple = false;     // the frame is three searched points
  int pointsFound = 0;     // points the search kept (duplicates joined)
};

// The hemisphere's camera of a width x height picture: principal point and f0 = min(cx, cy).
PixelCamera hemispherePixelCamera(std::uint32_t width, std::uint32_t height);

// F0 = (height / 2) / tan 24 degrees: the nominal focal length in pixels.
double nominalFocal(std::uint32_t height);

// The unit eigenvector of the smallest eigenvalue of sum w n n^T over the lines (n their
// interpretation normals with f0, w their supports), with z >= 0: the direction the lines
// meet at. Fewer than two lines keep `previous`.
Vector3 fitDirection(const std::vector<SupportedLine>& lines,
                     const std::vector<std::uint32_t>& members, const PixelCamera& camera,
                     const Vector3& previous);

// The true direction of a hemisphere direction a for a camera of focal F:
// normalise(f0 a.x, f0 a.y, F a.z).
Vector3 trueDirection(const Vector3& a, double f0, double focal);

// The search on the accumulator of hemisphereHough over the supported lines (E, A, w, width
// and height as there; `weights`, the lines' vote weights, or null for 1). Per point: the
// largest w x w window gives a direction d; the free lines within 4 degrees of it (direction to
// its image from their midpoints), or passing the pixel test of a finite point
// (maxDistanceFromFiniteVp x min(width, height)), join it unless its image lies inside their
// segment; d is refitted to them and the lines taken again within 2 degrees, at most 3 rounds;
// the lines' votes are then removed. A point within 6 degrees of an earlier one is a duplicate:
// its lines join the earlier one, which is refitted and takes its lines again within 2 degrees
// (lines it no longer takes are free again). A peak no line agrees with has the cells within
// w - 1 of it cleared. Up to 8 points; the search stops at the tenth duplicate or empty peak,
// or when no vote is left. The frame: the triple of points whose directions, at the
// focal length that makes them most orthogonal on the grid F0 e^s (s in [-1.6, 1.6], 81 steps,
// with a prior on ln(F/F0)), are all within 90 +- 5 degrees of each other and that has the
// largest support; else the best such pair and their cross product.
// Status 23 when fewer than two points are found; status 5 for invalid arguments (as
// findVanishingPoints). The accumulator loses the votes of the lines taken.
[[nodiscard]] bool findRefinedVanishingPoints(RefinedVanishingPoints& result,
                                              std::uint32_t* accumulator,
                                              const std::vector<SupportedLine>& lines,
                                const std::uint32_t* weights, std::int32_t elevationCells,
                                              std::int32_t azimuthCells, std::int32_t windowSize,
                                              std::uint32_t width, std::uint32_t height,
                                              float maxDistanceFromFiniteVp, float infiniteVpAngle);

}  // namespace vorn
