// The report's lines of both chains.
#include "pipeline/detected_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

namespace vorn {

namespace {

// Strongest first; equal weights keep their order.
void sortByWeight(std::vector<DetectedLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const DetectedLine& a, const DetectedLine& b) {
    return a.weight > b.weight;
  });
}

// Narrows [lower, upper] to the parameters t where start + t step lies in [0, last].
void clipAxis(double start, double step, double last, double& lower, double& upper) {
  if (step == 0.0) {
    if (start < 0.0 || start > last) lower = 1.0, upper = 0.0;
    return;
  }
  double a = (0.0 - start) / step, b = (last - start) / step;
  if (a > b) std::swap(a, b);
  lower = std::max(lower, a);
  upper = std::min(upper, b);
}

// A line's bytes, so that copies of it compare equal.
using LineKey = std::array<std::uint32_t, 4>;
static_assert(sizeof(MainLine) == sizeof(LineKey));
LineKey keyOf(const MainLine& line) {
  LineKey key;
  std::memcpy(key.data(), &line, sizeof line);
  return key;
}

}  // namespace

std::vector<DetectedLine> detectedMainLines(const std::vector<MainLine>& lines,
                                            const std::vector<std::uint32_t>& contributions,
                                            const VpLineClusters& clusters, std::uint32_t width,
                                            std::uint32_t height) {
  // Each clustered copy marks the first line of the same value not yet matched.
  std::map<LineKey, std::deque<std::size_t>> unmatched;
  for (std::size_t k = 0; k < lines.size(); ++k) unmatched[keyOf(lines[k])].push_back(k);
  std::vector<std::int8_t> axis(lines.size(), DETECTED_LINE_NO_AXIS);
  for (std::size_t c = 0; c < 3; ++c) {
    for (const MainLine& copy : clusters[c]) {
      const auto found = unmatched.find(keyOf(copy));
      if (found == unmatched.end() || found->second.empty()) continue;
      axis[found->second.front()] = std::int8_t(c);
      found->second.pop_front();
    }
  }
  std::vector<DetectedLine> result;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const MainLine& line = lines[k];
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    clipAxis(line.px, line.dx, double(width) - 1.0, lower, upper);
    clipAxis(line.py, line.dy, double(height) - 1.0, lower, upper);
    if (!(lower <= upper) || !std::isfinite(lower) || !std::isfinite(upper)) continue;
    // Clamped: the rounding of an end on the border must not put it outside the picture.
    const auto inside = [](double value, std::uint32_t size) {
      return float(std::clamp(value, 0.0, double(size) - 1.0));
    };
    DetectedLine out;
    out.x0 = inside(line.px + lower * line.dx, width);
    out.y0 = inside(line.py + lower * line.dy, height);
    out.x1 = inside(line.px + upper * line.dx, width);
    out.y1 = inside(line.py + upper * line.dy, height);
    out.weight = k < contributions.size() ? float(contributions[k]) : 0.0f;
    out.axis = axis[k];
    result.push_back(out);
  }
  sortByWeight(result);
  return result;
}

std::vector<DetectedLine> detectedSegments(
    const std::vector<SupportedLine>& lines,
    const std::array<std::vector<std::uint32_t>, 4>& clusters) {
  std::vector<DetectedLine> result(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const SupportedLine& line = lines[k];
    result[k] = {line.startX, line.startY, line.endX, line.endY, float(line.support),
                 DETECTED_LINE_NO_AXIS};
  }
  for (std::size_t c = 0; c < 3; ++c) {
    for (const std::uint32_t index : clusters[c]) {
      if (index < result.size()) result[index].axis = std::int8_t(c);
    }
  }
  sortByWeight(result);
  return result;
}

}  // namespace vorn
