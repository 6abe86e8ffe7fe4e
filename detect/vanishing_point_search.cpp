// Vanishing point search: box-filtered maxima of the hemisphere accumulator, typed finite or
// infinite, each taking its lines (whose votes are then removed), finite points first.
#include "detect/vanishing_point_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/status.h"
#include "detect/hemisphere_hough.h"

namespace vorn {

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// Horizontal sliding sums of one row of column sums, written to `out` between the borders.
void windowRow(std::uint32_t* out, const std::uint32_t* columnSums, std::int32_t rowLength,
               std::int32_t half) {
  const std::int32_t windowSize = 2 * half + 1;
  std::uint32_t sum = 0;
  for (std::int32_t c = 0; c < windowSize; ++c) sum += columnSums[c];
  std::fill(out, out + half, 0u);
  out[half] = sum;
  for (std::int32_t c = half + 1; c < rowLength - half; ++c) {
    sum += columnSums[c + half] - columnSums[c - half - 1];
    out[c] = sum;
  }
  std::fill(out + rowLength - half, out + rowLength, 0u);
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
        maxDistance_(maxDistance * float(std::min(width, height))),
        infiniteAngle_(infiniteAngle),
        minCosine_(float(std::cos(double(maxAngle) * DEGREE))) {}

  // Searches slot p once: the best window, its type and position, and its lines.
  void searchSlot(Slot& slot) {
    std::uint32_t best = 0;
    std::int32_t column = 0, row = 0;
    boxFilterMaximum(filtered_.data(), accumulator_, grid_.rowLength, grid_.rowCount,
                     grid_.windowSize, best, column, row);
    const std::int32_t k = row - grid_.half;
    const std::int32_t j = column - grid_.half;
    VanishingPoint& point = slot.point;
    point.phi = hemisphereAzimuth(k, grid_.azimuthCells);
    // Real division: j / E is a cosine between 0 and 1.
    point.theta = std::acos(float(j) / float(grid_.elevationCells));
    const float cosPhi = std::cos(point.phi);
    const float sinPhi = std::sin(point.phi);
    slot.infinite = point.theta >= infiniteAngle_ ? 1 : 0;
    if (slot.infinite) {
      // The direction with y up; on the picture (y down) it runs along (cos phi, sin phi).
      point.x = cosPhi;
      point.y = -sinPhi;
    } else {
      const HemisphereCamera& camera = grid_.camera;
      const float radius = camera.f * std::tan(point.theta);
      point.x = camera.cx + radius * cosPhi;
      point.y = camera.cy + radius * sinPhi;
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
    if (slot.infinite) {
      // Cosine between the line and the point's direction, both on the picture (y down).
      return std::fabs(line.dx * cosPhi + line.dy * sinPhi) >= minCosine_;
    }
    // Distance of the point to the line.
    const VanishingPoint& point = slot.point;
    return std::fabs(line.dy * (line.px - point.x) - line.dx * (line.py - point.y)) <=
           maxDistance_;
  }

  std::uint32_t* accumulator_;
  const MainLine* lines_;
  const std::uint32_t* contributions_;
  std::uint32_t lineCount_;
  const HemisphereGrid& grid_;
  std::vector<std::uint32_t> filtered_;
  std::vector<std::uint8_t> taken_;  // 1 once a point took the line
  float maxDistance_;                // pixels
  float infiniteAngle_;
  float minCosine_;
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
      for (std::size_t c = 0; c < length; ++c) columnSums[c] += entering[c] - leaving[c];
    }
    std::uint32_t* out = filtered + std::size_t(r) * length;
    windowRow(out, columnSums.data(), rowLength, half);
    if ((r - half) % 2 == 0) {
      for (std::int32_t c = half; c < rowLength - half; ++c) {
        if (out[c] > maximum) maximum = out[c], maxColumn = c, maxRow = r;
      }
    } else {
      for (std::int32_t c = rowLength - half - 1; c >= half; --c) {
        if (out[c] > maximum) maximum = out[c], maxColumn = c, maxRow = r;
      }
    }
  }
  return true;
}

float directionDot(float phi1, float theta1, float phi2, float theta2) {
  return (std::cos(phi1) * std::cos(phi2) + std::sin(phi1) * std::sin(phi2)) * std::sin(theta1) *
             std::sin(theta2) +
         std::cos(theta1) * std::cos(theta2);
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
