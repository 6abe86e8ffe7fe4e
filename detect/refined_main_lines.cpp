// Main lines by non-maximum suppression over the filtered polar accumulator, on the half of the
// theta circle that holds every image line once.
#include "detect/refined_main_lines.h"

#include <vector>

#include "core/parallel.h"
#include "detect/main_lines.h"

namespace vorn {

bool extractSuppressedMainLines(std::vector<MainLine>& lines,
                                std::vector<std::uint32_t>& contributions,
                                const std::uint32_t* filtered, const std::uint32_t* accumulator,
                                std::uint32_t thetaCells, std::uint32_t rhoCells,
                                std::uint32_t filteredMaximum, float threshold) {
  std::uint32_t level = 0;
  if (!mainLinesLevel(filtered, accumulator, thetaCells, rhoCells, filteredMaximum, threshold,
                      level)) {
    return false;
  }
  const std::uint64_t rows = thetaCells, columns = rhoCells;
  // Theta rows of [pi/2, 3 pi/2): T <= 4 i < 3 T.
  const std::uint64_t firstRow = (rows + 3) / 4;
  const std::uint64_t endRow = (3 * rows + 3) / 4;
  // Value of a cell, -1 outside.
  const auto value = [&](std::int64_t i, std::int64_t j) -> std::int64_t {
    if (i < 0 || j < 0 || std::uint64_t(i) >= rows || std::uint64_t(j) >= columns) return -1;
    return filtered[std::uint64_t(i) * columns + std::uint64_t(j)];
  };
  // Bands of rows side by side, each with its own lists, joined in row order.
  struct Found {
    std::vector<MainLine> lines;
    std::vector<std::uint32_t> counts;
  };
  const std::uint64_t bandRows = endRow > firstRow ? endRow - firstRow : 0;
  const std::size_t bands = bandCount(bandRows, rowGrain(columns));
  std::vector<Found> bandFound(bands);
  forEachBandOf(bandRows, bands, [&](std::size_t b, std::size_t begin, std::size_t end) {
    Found& out = bandFound[b];
    for (std::uint64_t i = firstRow + begin; i < firstRow + end; ++i) {
      const std::uint32_t* row = filtered + i * columns;
      for (std::uint64_t j = 0; j < columns; ++j) {
        const std::uint32_t f = row[j];
        if (f < level) continue;
        const std::int64_t v = f, si = std::int64_t(i), sj = std::int64_t(j);
        // Earlier neighbours must be strictly smaller, later ones not larger: of a plateau the
        // first cell in scan order is kept.
        if (value(si - 1, sj - 1) >= v || value(si - 1, sj) >= v ||
            value(si - 1, sj + 1) >= v || value(si, sj - 1) >= v || value(si, sj + 1) > v ||
            value(si + 1, sj - 1) > v || value(si + 1, sj) > v || value(si + 1, sj + 1) > v) {
          continue;
        }
        out.lines.push_back(
            houghCellLine(std::uint32_t(i), std::uint32_t(j), thetaCells, rhoCells));
        out.counts.push_back(accumulator[i * columns + j]);
      }
    }
  });
  std::vector<MainLine> found;
  std::vector<std::uint32_t> counts;
  for (const Found& band : bandFound) {
    found.insert(found.end(), band.lines.begin(), band.lines.end());
    counts.insert(counts.end(), band.counts.begin(), band.counts.end());
  }
  lines = std::move(found);
  contributions = std::move(counts);
  return true;
}

}  // namespace vorn
