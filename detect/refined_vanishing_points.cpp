// Refined vanishing point search: peaks of the hemisphere, clustering of the supported lines by
// direction with refits, duplicates joined, and the choice of the most supported orthogonal frame.
#include "detect/refined_vanishing_points.h"

#include <algorithm>
#include <cmath>

#include "core/status.h"
#include "detect/angles.h"
#include "detect/hemisphere_hough.h"
#include "detect/refined_parameters.h"
#include "detect/vanishing_point_search.h"
#include "detect/window_maxima.h"

namespace vorn {

namespace {

// v and -v stand for the same vanishing point, so the sign is free and z settles it. With z
// exactly 0 the input comes back as it is, so a direction on the horizon can still have either
// sign, which duplicateOf allows for.
Vector3 upperHemisphere(const Vector3& v) { return v[2] < 0.0 ? Vector3{-v[0], -v[1], -v[2]} : v; }

// The focal grid of the selection and the cost of making directions orthogonal on it.
class FocalGrid {
 public:
  FocalGrid(double f0, double nominal) : f0_(f0), nominal_(nominal) {}

  // The grid focal length that minimises sum (t_i . t_j)^2 + prior over the directions given.
  double bestFocal(const Vector3* directions, int count) const {
    double best = nominal_, bestCost = INFINITY;
    for (int k = 0; k < refined::FOCAL_STEPS; ++k) {
      // The steps are even in ln F: s runs from -1.6 to 1.6 by 0.04, and k = 40 gives s = 0, the
      // nominal focal length itself.
      const double s = -refined::FOCAL_SPAN +
                       2.0 * refined::FOCAL_SPAN * k / double(refined::FOCAL_STEPS - 1);
      const double focal = nominal_ * std::exp(s);
      // A weak pull towards the nominal focal length: at s = 1.6 this is 0.01745 x 3.2 = 0.056, as
      // costly as one pair some 3.2 degrees off a right angle. It decides where the directions
      // barely constrain the focal length.
      const double prior = std::sin(DEGREE) * s / refined::SELECTION_PRIOR_SCALE;
      double cost = prior * prior;
      // Room for a pair or a triple; a count above 3 would run past the array.
      Vector3 t[3];
      for (int i = 0; i < count; ++i) t[i] = trueDirection(directions[i], f0_, focal);
      for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) cost += dot(t[i], t[j]) * dot(t[i], t[j]);
      }
      if (cost < bestCost) bestCost = cost, best = focal;
    }
    return best;
  }

  // Every pair within the tolerance of a right angle at that focal length.
  bool orthogonal(const Vector3* directions, int count, double focal) const {
    // The dot product of unit vectors is the cosine of their angle, and sin 5 degrees = 0.087 =
    // cos 85 degrees; the absolute value below covers the side up to 95 degrees.
    const double limit = std::sin(refined::ORTHOGONALITY_TOLERANCE_DEGREES * DEGREE);
    for (int i = 0; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        const double c = dot(trueDirection(directions[i], f0_, focal),
                             trueDirection(directions[j], f0_, focal));
        if (std::fabs(c) > limit) return false;
      }
    }
    return true;
  }

  double f0() const { return f0_; }

 private:
  double f0_, nominal_;
};

// Greedy search over one accumulator: each turn turns the highest window into a direction with its
// lines, removes their votes, then keeps the point or joins it to an earlier one. owner_ holds
// indices into points_, so points must not be erased or reordered. The lines, weights, grid and
// accumulator are not copied and must outlive the object.
class RefinedSearch {
 public:
  RefinedSearch(std::uint32_t* accumulator, const std::vector<SupportedLine>& lines,
                const std::uint32_t* weights, const HemisphereGrid& grid, std::uint32_t width,
                std::uint32_t height, float maxDistance, float infiniteAngle)
      : accumulator_(accumulator),
        lines_(lines),
        weights_(weights),
        grid_(grid),
        camera_(hemispherePixelCamera(width, height)),
        owner_(lines.size(), -1),
        maxDistance_(double(maxDistance) * double(std::min(width, height))),
        infiniteAngle_(infiniteAngle) {}

  // Searches points until there are MAX_POINTS or the duplicates reach STOP_RETRIES.
  void run() {
    // Counts empty peaks as well as duplicates. Each turn adds a point, raises this count or
    // leaves the loop, so with limits of 8 and 10 there are at most 17 turns.
    int retries = 0;
    while (int(points_.size()) < refined::MAX_POINTS && retries < refined::STOP_RETRIES) {
      std::uint32_t best = 0;
      std::int32_t column = 0, row = 0;
      largestWindowSum(accumulator_, grid_.rowLength, grid_.rowCount, grid_.windowSize, best,
                       column, row, windowWork_);
      if (best == 0) break;  // every vote is gone
      DirectionCluster point;
      // Accumulator rows run over azimuth and columns over elevation, both shifted by grid_.half,
      // which is taken off here.
      point.direction = peakDirection(row - grid_.half, column - grid_.half);
      refine(point);
      if (point.lines.empty()) {
        // A peak no line agrees with: its window is cleared so the search moves on.
        clearAround(row, column);
        ++retries;
        continue;
      }
      // This must precede the duplicate test: the votes have to go in either case, or the same
      // peak could win again.
      take(point);
      const int earlier = duplicateOf(point);
      if (earlier >= 0) {
        join(points_[std::size_t(earlier)], point);
        ++retries;
        continue;
      }
      points_.push_back(std::move(point));
    }
  }

  const std::vector<DirectionCluster>& points() const { return points_; }
  const PixelCamera& camera() const { return camera_; }

 private:
  // The unit direction of accumulator azimuth index k and elevation index j.
  Vector3 peakDirection(std::int32_t k, std::int32_t j) const {
    const double phi = double(hemisphereAzimuth(k, grid_.azimuthCells));
    const double cosTheta = double(j) / double(grid_.elevationCells);
    // The clamp keeps the root real if a peak lies beyond the last elevation cell. Index 0 is the
    // horizon (z = 0), index elevationCells the optical axis (z = 1).
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  }

  // Rounding can leave z slightly above 1, where acos gives NaN and the comparison would call the
  // optical axis infinite; hence the min.
  bool finite(const Vector3& d) const { return std::acos(std::min(1.0, d[2])) < infiniteAngle_; }

  // Whether free line i belongs to direction d within the angle whose sine is given.
  bool belongs(std::size_t i, const Vector3& d, double sine) const {
    const SupportedLine& line = lines_[i];
    // This veto comes first, so neither the angle nor the pixel distance can bring such a line
    // back.
    if (imageInsideSegment(line, d, camera_, refined::INSIDE_MARGIN)) return false;
    if (directionSine(line, d, camera_) <= sine) return true;
    // The pixel test divides by z, so directions at or near the horizon are judged by angle alone.
    if (!finite(d) || d[2] <= 0.0) return false;
    // The pixel test of a finite point: its distance to the line.
    const double x = camera_.cx + camera_.focal * d[0] / d[2];
    const double y = camera_.cy + camera_.focal * d[1] / d[2];
    // The cross product of the line's direction and the offset from the image point is the
    // perpendicular distance in pixels, given that (dx, dy) has unit length. It does not depend on
    // the sine, so it is equally wide in every round.
    return std::fabs(double(line.line.dy) * (line.line.px - x) -
                     double(line.line.dx) * (line.line.py - y)) <= maxDistance_;
  }

  // The lines free or already taken by point `self` that belong to direction d.
  std::vector<std::uint32_t> cluster(const Vector3& d, double degrees, int self = -1) const {
    const double sine = std::sin(degrees * DEGREE);
    std::vector<std::uint32_t> members;
    // Members come out in ascending order, which lets refine and join compare two clusters with
    // ==.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if ((owner_[i] < 0 || owner_[i] == self) && belongs(i, d, sine)) {
        members.push_back(std::uint32_t(i));
      }
    }
    return members;
  }

  // Clusters, refits the direction to the cluster and clusters again, at most CLUSTER_ROUNDS.
  void refine(DirectionCluster& point) const {
    // The first round is wider because a peak is only as exact as its cell; later rounds work from
    // a fitted direction. No line is owned yet, so a peak can be given up without undoing
    // anything.
    point.lines = cluster(point.direction, refined::FIRST_CLUSTER_ANGLE_DEGREES);
    // A single line cannot fix a direction, so the loop stops below two lines and the point keeps
    // the direction it has. The list may also end up empty, which run treats as an empty peak.
    for (int round = 0; round < refined::CLUSTER_ROUNDS && point.lines.size() >= 2; ++round) {
      point.direction = fitDirection(lines_, point.lines, camera_, point.direction);
      std::vector<std::uint32_t> again = cluster(point.direction, refined::CLUSTER_ANGLE_DEGREES);
      // The fit depends on the members alone here, so an unchanged cluster would only give the
      // same direction again.
      if (again == point.lines) break;
      point.lines = std::move(again);
    }
  }

  // Marks the point's lines as taken and removes their votes.
  void take(DirectionCluster& point) {
    std::vector<MainLine> taken;
    std::vector<std::uint32_t> weights;
    point.support = 0;
    for (const std::uint32_t i : point.lines) {
      // The index the point will get if run keeps it. For a duplicate, join overwrites it before
      // the next search.
      owner_[i] = int(points_.size());
      taken.push_back(lines_[i].line);
      // The weights must be those the lines voted with, so that the removal matches the votes.
      // They do not enter the support, which adds up the lines' own values.
      weights.push_back(weights_ != nullptr ? weights_[i] : 1);
      point.support += lines_[i].support;
    }
    removeLineCircles(accumulator_, grid_, taken.data(), weights.data(), taken.size());
  }

  int duplicateOf(const DirectionCluster& point) const {
    const double limit = std::cos(refined::DUPLICATE_ANGLE_DEGREES * DEGREE);
    for (std::size_t q = 0; q < points_.size(); ++q) {
      // The absolute value matters near the horizon: (1, 0, 0.01) and (-1, 0, 0.01) are almost the
      // same point, yet their dot product is close to -1. The first match is returned, not the
      // nearest.
      if (std::fabs(dot(points_[q].direction, point.direction)) >= limit) return int(q);
    }
    return -1;
  }

  // The duplicate's lines join the earlier point, whose direction is refitted and whose lines
  // are taken again around it; lines it no longer takes are free again.
  void join(DirectionCluster& earlier, const DirectionCluster& point) {
    // Valid only because the reference is to an element of points_.
    const int index = int(&earlier - points_.data());
    // Ownership moves first, so that cluster with this index sees the lines of both points as
    // available.
    for (const std::uint32_t i : point.lines) owner_[i] = index;
    earlier.lines.insert(earlier.lines.end(), point.lines.begin(), point.lines.end());
    // Sorted to match the order cluster returns; otherwise the comparison below could fail for
    // equal sets.
    std::sort(earlier.lines.begin(), earlier.lines.end());
    for (int round = 0; round < refined::CLUSTER_ROUNDS && earlier.lines.size() >= 2; ++round) {
      earlier.direction = fitDirection(lines_, earlier.lines, camera_, earlier.direction);
      std::vector<std::uint32_t> again =
          cluster(earlier.direction, refined::CLUSTER_ANGLE_DEGREES, index);
      if (again == earlier.lines) break;
      earlier.lines = std::move(again);
    }
    earlier.support = 0;
    // Everything is released before the final list is marked, so lines dropped during the refit
    // become free. Their votes went in take, so they can only return through a cluster around
    // another peak.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (owner_[i] == index) owner_[i] = -1;
    }
    for (const std::uint32_t i : earlier.lines) {
      owner_[i] = index;
      earlier.support += lines_[i].support;
    }
  }

  void clearAround(std::int32_t row, std::int32_t column) {
    // With a window of 5 the reach is 4, up to 9 x 9 cells. That covers the whole window whether
    // the position is its corner or its centre, so its sum drops to zero and the next search finds
    // another.
    const std::int32_t reach = grid_.windowSize - 1;
    for (std::int32_t r = std::max(0, row - reach); r <= std::min(grid_.rowCount - 1, row + reach);
         ++r) {
      std::uint32_t* cells = accumulator_ + std::size_t(r) * std::size_t(grid_.rowLength);
      for (std::int32_t c = std::max(0, column - reach);
           c <= std::min(grid_.rowLength - 1, column + reach); ++c) {
        cells[c] = 0;
      }
    }
  }

  std::uint32_t* accumulator_;
  const std::vector<SupportedLine>& lines_;
  const std::uint32_t* weights_;
  const HemisphereGrid& grid_;
  PixelCamera camera_;
  std::vector<std::uint32_t> windowWork_;
  std::vector<int> owner_;  // the point that took each line, -1 while free
  double maxDistance_;
  double infiniteAngle_;
  std::vector<DirectionCluster> points_;
};

// The most supported valid triple, else the most supported valid pair and its cross product
// (with no valid pair, the two strongest points).
void selectFrame(const std::vector<DirectionCluster>& points, const FocalGrid& grid,
                 RefinedVanishingPoints& result) {
  // At least two points are required: with fewer, no pair is picked and the indices below stay -1.
  // The caller checks this.
  const int n = int(points.size());
  double bestSupport = -1;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      for (int c = b + 1; c < n; ++c) {
        const Vector3 d[3] = {points[std::size_t(a)].direction, points[std::size_t(b)].direction,
                              points[std::size_t(c)].direction};
        const double support = points[std::size_t(a)].support + points[std::size_t(b)].support +
                               points[std::size_t(c)].support;
        // Tested before the focal length because bestFocal walks the whole grid. On equal support
        // the earlier triple stays.
        if (support <= bestSupport) continue;
        const double focal = grid.bestFocal(d, 3);
        if (!grid.orthogonal(d, 3, focal)) continue;
        bestSupport = support;
        result.frame = {points[std::size_t(a)], points[std::size_t(b)], points[std::size_t(c)]};
        result.focal = focal;
        result.triple = true;
      }
    }
  }
  if (result.triple) return;
  int pickA = -1, pickB = -1;
  double pickFocal = 0;
  // The second pass runs only if the first found no orthogonal pair. Starting from -1, it accepts
  // even a pair without support.
  for (int pass = 0; pass < 2 && pickA < 0; ++pass) {
    bestSupport = -1;
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        const Vector3 d[2] = {points[std::size_t(a)].direction, points[std::size_t(b)].direction};
        const double support = points[std::size_t(a)].support + points[std::size_t(b)].support;
        if (support <= bestSupport) continue;
        const double focal = grid.bestFocal(d, 2);
        // The second pass takes the strongest pair, orthogonal or not.
        if (pass == 0 && !grid.orthogonal(d, 2, focal)) continue;
        bestSupport = support, pickA = a, pickB = b, pickFocal = focal;
      }
    }
  }
  const DirectionCluster& first = points[std::size_t(pickA)];
  const DirectionCluster& second = points[std::size_t(pickB)];
  // Right angles hold between true directions, not on the f0 hemisphere, so the product is formed
  // at the chosen focal length.
  const Vector3 t = cross(trueDirection(first.direction, grid.f0(), pickFocal),
                          trueDirection(second.direction, grid.f0(), pickFocal));
  DirectionCluster third;
  // Undoes trueDirection: dividing by (f0, f0, F) and scaling by f0 F gives (F x, F y, f0 z). With
  // f0 = 240 and F = 480, (0, 0.6, 0.8) becomes (0, 288, 192) before normalising.
  third.direction = upperHemisphere(normalised({t[0] * pickFocal, t[1] * pickFocal, t[2] * grid.f0()}));
  result.frame = {first, second, third};
  result.focal = pickFocal;
  result.triple = false;
}

}  // namespace

PixelCamera hemispherePixelCamera(std::uint32_t width, std::uint32_t height) {
  const HemisphereCamera camera = hemisphereCamera(width, height);
  return {double(camera.cx), double(camera.cy), double(camera.f)};
}

// A height of 480 gives 240 / 0.4452, about 539 pixels.
double nominalFocal(std::uint32_t height) {
  return double(height) / 2.0 / std::tan(refined::NOMINAL_HALF_FOV_DEGREES * DEGREE);
}

// Each normal is perpendicular to the plane through the camera centre and its line, and the common
// direction lies in all these planes. The smallest eigenvector minimises the weighted sum of (n .
// v)^2; its sign is arbitrary, hence the flip to z >= 0.
Vector3 fitDirection(const std::vector<SupportedLine>& lines,
                     const std::vector<std::uint32_t>& members, const PixelCamera& camera,
                     const Vector3& previous) {
  if (members.size() < 2) return previous;
  Matrix3 scatter{};
  for (const std::uint32_t i : members) {
    const Vector3 n = interpretationNormal(lines[i], camera);
    const double w = lines[i].support;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) scatter[std::size_t(3 * r + c)] += w * n[std::size_t(r)] * n[std::size_t(c)];
  }
  return upperHemisphere(smallestEigenvector(scatter));
}

Vector3 trueDirection(const Vector3& a, double f0, double focal) {
  return normalised({f0 * a[0], f0 * a[1], focal * a[2]});
}

bool findRefinedVanishingPoints(RefinedVanishingPoints& result, std::uint32_t* accumulator,
                                const std::vector<SupportedLine>& lines,
                                const std::uint32_t* weights, std::int32_t elevationCells,
                                std::int32_t azimuthCells, std::int32_t windowSize,
                                std::uint32_t width, std::uint32_t height,
                                float maxDistanceFromFiniteVp, float infiniteVpAngle) {
  if (accumulator == nullptr || lines.empty() || width == 0 || height == 0 ||
      elevationCells <= 3 || azimuthCells <= 3 ||
      !validHemisphereLayout(elevationCells, azimuthCells, windowSize)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const HemisphereGrid grid =
      makeHemisphereGrid(elevationCells, azimuthCells, windowSize, width, height);
  RefinedSearch search(accumulator, lines, weights, grid, width, height, maxDistanceFromFiniteVp,
                       infiniteVpAngle);
  search.run();
  const std::vector<DirectionCluster>& points = search.points();
  // By now the accumulator has changed, so a failure here leaves result untouched but not the
  // votes.
  if (int(points.size()) < refined::MIN_POINTS) {
    setStatus(STATUS_NO_THREE_VPS);
    return false;
  }
  RefinedVanishingPoints chosen;
  chosen.pointsFound = int(points.size());
  selectFrame(points, FocalGrid(search.camera().focal, nominalFocal(height)), chosen);
  result = std::move(chosen);
  return true;
}

}  // namespace vorn
