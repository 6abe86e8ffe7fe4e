// Vanishing point search: box-filtered maxima of the hemisphere accumulator, typed finite or
// infinite, each taking its lines (whose votes are then removed), finite points first.
#include "detect/vanishing_point_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/status.h"
#include "detect/accumulator_rows.h"
#include "detect/angles.h"
#include "detect/hemisphere_hough.h"
#include "detect/simd.h"

namespace vorn {

namespace {

// Window sums of one row from its column sums, written to `out` between the borders (which
// get 0): out[c] = columnSums[c - h] + ... + columnSums[c + h].
void windowRow(std::uint32_t* out, const std::uint32_t* columnSums, std::int32_t rowLength,
               std::int32_t half) {
  std::fill(out, out + half, 0u);
  std::fill(out + rowLength - half, out + rowLength, 0u);
  std::int32_t c = half;
#if VORN_SSE2
  // Small windows: w shifted loads per four sums.
  const std::int32_t windowSize = 2 * half + 1;
  if (windowSize <= 9) {
    for (; c + 4 <= rowLength - half; c += 4) {
      const std::uint32_t* first = columnSums + (c - half);
      __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
      for (std::int32_t d = 1; d < windowSize; ++d) {
        sum = _mm_add_epi32(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + d)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), sum);
    }
  }
#endif
  // The rest (all of it for wider windows) by a sliding sum.
  if (c >= rowLength - half) return;
  std::uint32_t sum = 0;
  for (std::int32_t d = c - half; d <= c + half; ++d) sum += columnSums[d];
  out[c] = sum;
  for (++c; c < rowLength - half; ++c) {
    sum += columnSums[c + half] - columnSums[c - half - 1];
    out[c] = sum;
  }
}

// The point of one slot and the lines it takes.
struct Slot {
  VanishingPoint point{};
  std::uint8_t infinite = 1;
  std::vector<MainLine> lines;
};

class Search {
 public:
  Search(std::uint32_t* accumulator, const MainLine* lines, const std::uint32_t* contributions,
         std::uint32_t lineCount, const HemisphereGrid& grid, std::uint32_t width,
         std::uint32_t height, float maxDistance, float infiniteAngle, std::int32_t maxAngle)
      : accumulator_(accumulator),
        lines_(lines),
        contributions_(contributions),
        lineCount_(lineCount),
        grid_(grid),
        filtered_(std::size_t(grid.rowLength) * std::size_t(grid.rowCount)),
        taken_(lineCount, 0),
        maxDistance_(double(maxDistance) * double(std::min(width, height))),
        infiniteAngle_(infiniteAngle),
        minCosine_(std::cos(double(maxAngle) * DEGREE)) {}

  // Searches slot p once: the best window, its type and position, and its lines.
  void searchSlot(Slot& slot) {
    std::uint32_t best = 0;
    std::int32_t column = 0, row = 0;
    // The grid was checked when the search began, so the filter cannot fail.
    (void)boxFilterMaximum(filtered_.data(), accumulator_, grid_.rowLength, grid_.rowCount,
                     grid_.windowSize, best, column, row);
    const std::int32_t k = row - grid_.half;
    const std::int32_t j = column - grid_.half;
    VanishingPoint& point = slot.point;
    // The angles in double, each rounded once to the record's float; cos phi and sin phi are
    // the azimuth tables' entries of the row.
    const double theta = std::acos(double(j) / double(grid_.elevationCells));
    point.phi = float(hemisphereAzimuth(k, grid_.azimuthCells));
    point.theta = float(theta);
    const float cosPhi = grid_.cosAzimuth[std::size_t(row)];
    const float sinPhi = grid_.sinAzimuth[std::size_t(row)];
    slot.infinite = theta >= double(infiniteAngle_) ? 1 : 0;
    if (slot.infinite) {
      // The direction with y up; on the picture (y down) it runs along (cos phi, sin phi).
      point.x = cosPhi;
      point.y = -sinPhi;
    } else {
      const HemisphereCamera& camera = grid_.camera;
      const double radius = double(camera.f) * std::tan(theta);
      point.x = float(double(camera.cx) + radius * double(cosPhi));
      point.y = float(double(camera.cy) + radius * double(sinPhi));
    }
    // Which lines belong depends on the point alone, so their votes come off all together.
    std::vector<MainLine> taken;
    std::vector<std::uint32_t> weights;
    for (std::uint32_t i = 0; i < lineCount_; ++i) {
      if (taken_[i] || !belongs(lines_[i], slot, cosPhi, sinPhi)) continue;
      slot.lines.push_back(lines_[i]);
      taken_[i] = 1;
      taken.push_back(lines_[i]);
      weights.push_back(contributions_ != nullptr ? contributions_[i] : 1);
    }
    removeLineCircles(accumulator_, grid_, taken.data(), weights.data(), taken.size());
  }

  // The lines no point took, in line order.
  std::vector<MainLine> freeLines() const {
    std::vector<MainLine> rest;
    for (std::uint32_t i = 0; i < lineCount_; ++i) {
      if (!taken_[i]) rest.push_back(lines_[i]);
    }
    return rest;
  }

 private:
  bool belongs(const MainLine& line, const Slot& slot, float cosPhi, float sinPhi) const {
    // A line without a direction passes through every point: it belongs to none.
    if (line.dx == 0.0f && line.dy == 0.0f) return false;
    const double dx = line.dx, dy = line.dy;
    if (slot.infinite) {
      // Cosine between the line and the point's direction, both on the picture (y down).
      return std::fabs(dx * double(cosPhi) + dy * double(sinPhi)) >= minCosine_;
    }
    // Distance of the point to the line.
    const VanishingPoint& point = slot.point;
    return std::fabs(dy * (double(line.px) - double(point.x)) -
                     dx * (double(line.py) - double(point.y))) <= maxDistance_;
  }

  std::uint32_t* accumulator_;
  const MainLine* lines_;
  const std::uint32_t* contributions_;
  std::uint32_t lineCount_;
  const HemisphereGrid& grid_;
  std::vector<std::uint32_t> filtered_;
  std::vector<std::uint8_t> taken_;  // 1 once a point took the line
  double maxDistance_;  // pixels
  float infiniteAngle_;
  double minCosine_;
};

bool sameDirection(const Slot& a, const Slot& b) {
  return a.infinite == b.infinite &&
         std::fabs(directionDot(a.point.phi, a.point.theta, b.point.phi, b.point.theta)) >
             VP_DUPLICATE_DOT;
}

}  // namespace

bool boxFilterMaximum(std::uint32_t* filtered, const std::uint32_t* accumulator,
                      std::int32_t rowLength, std::int32_t rowCount, std::int32_t windowSize,
                      std::uint32_t& maximum, std::int32_t& maxColumn, std::int32_t& maxRow) {
  if (filtered == nullptr || accumulator == nullptr || windowSize < 3 || windowSize % 2 == 0 ||
      rowLength < windowSize || rowCount < windowSize) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::int32_t half = (windowSize - 1) / 2;
  const std::size_t length = std::size_t(rowLength);
  // Sums of the w rows around the current row, column by column (unsigned arithmetic wraps
  // consistently, so adding and subtracting rows keeps the exact window sums).
  std::vector<std::uint32_t> columnSums(length, 0);
  for (std::int32_t r = 0; r < windowSize; ++r) {
    const std::uint32_t* source = accumulator + std::size_t(r) * length;
    for (std::size_t c = 0; c < length; ++c) columnSums[c] += source[c];
  }
  std::memset(filtered, 0, std::size_t(half) * length * sizeof(std::uint32_t));
  std::memset(filtered + std::size_t(rowCount - half) * length, 0,
              std::size_t(half) * length * sizeof(std::uint32_t));

  // The first window (h, h) starts as the best; the path then only takes strictly greater.
  maximum = 0;
  maxColumn = half;
  maxRow = half;
  for (std::int32_t r = half; r < rowCount - half; ++r) {
    if (r > half) {
      const std::uint32_t* entering = accumulator + std::size_t(r + half) * length;
      const std::uint32_t* leaving = accumulator + std::size_t(r - half - 1) * length;
      slideRow(columnSums.data(), entering, leaving, length);
    }
    std::uint32_t* out = filtered + std::size_t(r) * length;
    windowRow(out, columnSums.data(), rowLength, half);
    // Along the path the best changes in this row only if the row holds a greater sum, and
    // then it ends on the first cell of the row's largest sum in the path's direction.
    const std::uint32_t rowBest = largestValue(out + half, std::size_t(rowLength - 2 * half));
    if (rowBest <= maximum) continue;
    maximum = rowBest;
    if ((r - half) % 2 == 0) {
      std::int32_t c = half;
      while (out[c] != rowBest) ++c;
      maxColumn = c;
    } else {
      std::int32_t c = rowLength - half - 1;
      while (out[c] != rowBest) --c;
      maxColumn = c;
    }
    maxRow = r;
  }
  return true;
}

double directionDot(float phi1, float theta1, float phi2, float theta2) {
  const double p1 = phi1, t1 = theta1, p2 = phi2, t2 = theta2;
  return (std::cos(p1) * std::cos(p2) + std::sin(p1) * std::sin(p2)) * std::sin(t1) *
             std::sin(t2) +
         std::cos(t1) * std::cos(t2);
}

bool findVanishingPoints(VanishingPoint* points, std::uint8_t* infinite, VpLineClusters& clusters,
                         std::uint32_t* accumulator, const MainLine* lines,
                         const std::uint32_t* contributions, std::uint32_t lineCount,
                         std::int32_t elevationCells, std::int32_t azimuthCells,
                         std::int32_t windowSize, std::uint32_t width, std::uint32_t height,
                         float maxDistanceFromFiniteVp, float infiniteVpAngle,
                         std::int32_t maxAngleFromInfiniteVp) {
  if (points == nullptr || infinite == nullptr || accumulator == nullptr || lines == nullptr ||
      lineCount == 0 || width == 0 || height == 0 || elevationCells <= 3 || azimuthCells <= 3 ||
      !validHemisphereLayout(elevationCells, azimuthCells, windowSize)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const HemisphereGrid grid =
      makeHemisphereGrid(elevationCells, azimuthCells, windowSize, width, height);
  Search search(accumulator, lines, contributions, lineCount, grid, width, height,
                maxDistanceFromFiniteVp, infiniteVpAngle, maxAngleFromInfiniteVp);

  std::array<Slot, 3> slots;
  int duplicates = 0;  // shared by the three slots
  for (int p = 0; p < 3; ++p) {
    for (;;) {
      // A retried slot keeps the lines it took: they stay taken and their votes removed.
      search.searchSlot(slots[p]);
      points[p] = slots[p].point;
      infinite[p] = slots[p].infinite;
      bool duplicate = false;
      for (int q = 0; q < p; ++q) duplicate = duplicate || sameDirection(slots[q], slots[p]);
      if (!duplicate) break;
      if (++duplicates == VP_SEARCH_RETRIES) {
        setStatus(STATUS_NO_THREE_VPS);
        return false;
      }
    }
  }

  // Finite points first, each type in its order of discovery; the lines move with them.
  int next = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint8_t type = pass == 0 ? 0 : 1;
    for (Slot& slot : slots) {
      if ((slot.infinite != 0 ? 1 : 0) != type) continue;
      points[next] = slot.point;
      infinite[next] = slot.infinite;
      clusters[std::size_t(next)] = std::move(slot.lines);
      ++next;
    }
  }
  clusters[3] = search.freeLines();
  return true;
}

}  // namespace vorn
