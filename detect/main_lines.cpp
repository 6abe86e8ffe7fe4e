// Main lines: a relative level over the filtered polar accumulator, the line of a cell, and the
// drawing of the lines in gray levels of their contributions.
#include "detect/main_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/line_drawing.h"
#include "detect/polar_hough.h"
#include "detect/work_buffer.h"

namespace vorn {

namespace {

// pi / 2 with the digits of the line direction.
constexpr double QUARTER_TURN = 1.5707963268;

}  // namespace

MainLine houghCellLine(std::uint32_t i, std::uint32_t j, std::uint32_t thetaCells,
                       std::uint32_t rhoCells) {
  const double theta = houghTheta(i, thetaCells);
  const double rho = double(2 * std::int64_t(j) - std::int64_t(rhoCells)) * 65536.0 / 65535.0;
  return {float(rho * std::cos(theta)), float(rho * std::sin(theta)),
          float(std::cos(theta + QUARTER_TURN)), float(std::sin(theta + QUARTER_TURN))};
}

bool mainLinesLevel(const std::uint32_t* filtered, const std::uint32_t* accumulator,
                    std::uint32_t thetaCells, std::uint32_t rhoCells,
                    std::uint32_t filteredMaximum, float threshold, std::uint32_t& level) {
  if (filtered == nullptr || accumulator == nullptr || thetaCells == 0 || rhoCells == 0 ||
      filteredMaximum == 0 || !(threshold > 0.0f && threshold < 1.0f)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  // A level of 0 (a small maximum) must not turn every empty cell into a line.
  level = std::max<std::uint32_t>(1, std::uint32_t(std::floor(threshold * float(filteredMaximum))));
  return true;
}

bool extractMainLines(std::vector<MainLine>& lines, std::vector<std::uint32_t>& contributions,
                      const std::uint32_t* filtered, const std::uint32_t* accumulator,
                      std::uint32_t thetaCells, std::uint32_t rhoCells,
                      std::uint32_t filteredMaximum, float threshold) {
  std::uint32_t level = 0;
  if (!mainLinesLevel(filtered, accumulator, thetaCells, rhoCells, filteredMaximum, threshold,
                      level)) {
    return false;
  }
  const std::size_t cells = std::size_t(thetaCells) * rhoCells;
  const std::size_t count = std::size_t(
      std::count_if(filtered, filtered + cells, [level](std::uint32_t v) { return v >= level; }));
  lines = std::vector<MainLine>();
  contributions = std::vector<std::uint32_t>();
  lines.reserve(count);
  contributions.reserve(count);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    if (filtered[cell] < level) continue;
    lines.push_back(houghCellLine(std::uint32_t(cell / rhoCells), std::uint32_t(cell % rhoCells),
                                  thetaCells, rhoCells));
    contributions.push_back(accumulator[cell]);
  }
  return true;
}

bool extractHighPassMainLines(std::vector<MainLine>& lines,
                              std::vector<std::uint32_t>& contributions,
                              const std::uint32_t* accumulator, std::uint32_t thetaCells,
                              std::uint32_t rhoCells, std::uint32_t filteredMaximum,
                              float threshold) {
  std::uint32_t level = 0;
  if (!mainLinesLevel(accumulator, accumulator, thetaCells, rhoCells, filteredMaximum, threshold,
                      level)) {
    return false;
  }
  lines = std::vector<MainLine>();
  contributions = std::vector<std::uint32_t>();
  // The first and last theta rows filter to 0, which never reaches the level.
  if (thetaCells < 3) return true;
  // Bands of interior theta rows side by side, each filtering its rows one at a time into a
  // row of its own and listing its lines in scan order; the lists are joined in band order.
  const std::size_t d = rhoCells, interior = thetaCells - 2;
  const std::size_t bands = bandCount(interior, rowGrain(d));
  std::vector<std::vector<std::size_t>> found(bands);
  forEachBandOf(interior, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
    auto row = workBuffer<std::uint32_t>(d);
    for (std::size_t i = first + 1; i < end + 1; ++i) {
      if (houghHighPassRow(row.get(), accumulator, rhoCells, i) < level) continue;
      for (std::size_t j = 0; j < d; ++j) {
        if (row[j] >= level) found[b].push_back(i * d + j);
      }
    }
  });
  std::size_t count = 0;
  for (const auto& cells : found) count += cells.size();
  lines.reserve(count);
  contributions.reserve(count);
  for (const auto& cells : found) {
    for (const std::size_t cell : cells) {
      lines.push_back(houghCellLine(std::uint32_t(cell / d), std::uint32_t(cell % d), thetaCells,
                                    rhoCells));
      contributions.push_back(accumulator[cell]);
    }
  }
  return true;
}

bool drawMainLines(std::uint8_t* output, const std::uint8_t* source, std::uint32_t width,
                   std::uint32_t height, const MainLine* lines, const std::uint32_t* contributions,
                   std::uint32_t maximum, std::size_t count) {
  constexpr std::uint32_t LARGEST_SIDE = std::numeric_limits<std::int32_t>::max();
  if (output == nullptr || source == nullptr || lines == nullptr || contributions == nullptr ||
      width == 0 || height == 0 || width > LARGEST_SIDE || height > LARGEST_SIDE || count == 0 ||
      maximum == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  std::memmove(output, source, std::size_t(width) * height * 3);
  for (std::size_t k = 0; k < count; ++k) {
    int x0, y0, x1, y1;
    lineChord(lines[k], width, height, x0, y0, x1, y1);
    // A contribution above the maximum (inconsistent inputs) stays white.
    const std::uint8_t g =
        std::uint8_t(std::min<std::uint64_t>(255, std::uint64_t(contributions[k]) * 255 / maximum));
    drawSegment(output, width, height, x0, y0, x1, y1, g, g, g);
  }
  return true;
}

}  // namespace vorn
