// Line support: sampling of each line's chord against the edge map and the gradient
// directions, runs of supported samples, total least squares refits and duplicate merging.
#include "detect/line_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/status.h"
#include "detect/frei_chen.h"
#include "detect/refined_parameters.h"

namespace vorn {

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// A line in double precision: a point and a unit direction.
struct Line {
  double px, py, dx, dy;
};

// Sums of the supporting pixels of one sample or of a set of samples, relative to an origin
// near the line (for a well-conditioned refit).
struct PixelSums {
  double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
  void add(double px, double py) {
    n += 1, x += px, y += py, xx += px * px, xy += px * py, yy += py * py;
  }
  void add(const PixelSums& o) {
    n += o.n, x += o.x, y += o.y, xx += o.xx, xy += o.xy, yy += o.yy;
  }
};

// What one pass along a line measured.
struct Pass {
  std::uint32_t support = 0;
  PixelSums pixels;   // relative to the line's point (px, py)
  double first = 0, last = 0;  // parameters of the first and last supported sample in runs
};

// Parameter interval of the line inside [0, lastX] x [0, lastY]; false when it misses.
bool chord(const Line& line, double lastX, double lastY, double& t0, double& t1) {
  t0 = -std::numeric_limits<double>::infinity();
  t1 = std::numeric_limits<double>::infinity();
  const double p[2] = {line.px, line.py}, d[2] = {line.dx, line.dy}, last[2] = {lastX, lastY};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0.0) {
      if (p[axis] < 0.0 || p[axis] > last[axis]) return false;
      continue;
    }
    const double a = -p[axis] / d[axis], b = (last[axis] - p[axis]) / d[axis];
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  return t0 <= t1 && std::isfinite(t0) && std::isfinite(t1);
}

class Sampler {
 public:
  explicit Sampler(const SupportPicture& picture)
      : picture_(picture), minCosine_(std::cos(refined::GRADIENT_ANGLE_DEGREES * DEGREE)) {}

  // Measures the support of `line`; false when its chord misses the picture.
  bool measure(const Line& line, Pass& pass) {
    pass = Pass{};
    double t0, t1;
    if (!chord(line, double(picture_.width) - 1.0, double(picture_.height) - 1.0, t0, t1)) {
      return false;
    }
    const std::size_t samples = std::size_t(std::floor(t1 - t0)) + 1;
    supported_.assign(samples, 0);
    sums_.assign(samples, PixelSums{});
    const double nx = -line.dy, ny = line.dx;
    for (std::size_t k = 0; k < samples; ++k) {
      const double t = t0 + double(k);
      const double sx = line.px + t * line.dx, sy = line.py + t * line.dy;
      long previousX = std::numeric_limits<long>::min(), previousY = previousX;
      for (int o = -refined::NORMAL_REACH; o <= refined::NORMAL_REACH; ++o) {
        const long x = std::lround(sx + o * nx), y = std::lround(sy + o * ny);
        if (x == previousX && y == previousY) continue;
        previousX = x, previousY = y;
        if (!supports(x, y, nx, ny)) continue;
        supported_[k] = 1;
        sums_[k].add(double(x) - line.px, double(y) - line.py);
      }
    }
    collectRuns(t0, pass);
    return true;
  }

 private:
  // An edge pixel whose gradient lies within the angle of the normal (nx, ny).
  bool supports(long x, long y, double nx, double ny) const {
    const long w = long(picture_.width), h = long(picture_.height);
    if (x < 1 || y < 1 || x > w - 2 || y > h - 2) return false;
    const std::size_t at = std::size_t(y) * picture_.width + std::size_t(x);
    if (picture_.edges[at] == 0) return false;
    const std::uint8_t* g = picture_.gray;
    const std::size_t up = at - picture_.width, down = at + picture_.width;
    const float tl = g[up - 1], t = g[up], tr = g[up + 1];
    const float l = g[at - 1], r = g[at + 1];
    const float bl = g[down - 1], b = g[down], br = g[down + 1];
    const float gx = FREI_CHEN_CORNER * (tl + bl - tr - br) + FREI_CHEN_EDGE * (l - r);
    const float gy = FREI_CHEN_CORNER * (bl + br - tl - tr) + FREI_CHEN_EDGE * (b - t);
    // (-X, Y) is the gradient with x to the right and y down.
    const double ux = -double(gx), uy = double(gy);
    const double magnitude = std::sqrt(ux * ux + uy * uy);
    if (magnitude == 0.0) return false;
    return std::fabs(ux * nx + uy * ny) >= minCosine_ * magnitude;
  }

  // The runs of supported samples; those long and dense enough make the pass's support.
  void collectRuns(double t0, Pass& pass) const {
    const std::size_t samples = supported_.size();
    bool any = false;
    std::size_t start = 0, last = 0, count = 0;
    const auto close = [&] {
      const std::size_t length = last - start + 1;
      if (length < std::size_t(refined::MIN_RUN) ||
          double(count) < refined::MIN_DENSITY * double(length)) {
        return;
      }
      for (std::size_t k = start; k <= last; ++k) pass.pixels.add(sums_[k]);
      if (pass.support == 0) pass.first = t0 + double(start);
      pass.last = t0 + double(last);
      pass.support += std::uint32_t(count);
    };
    for (std::size_t k = 0; k < samples; ++k) {
      if (!supported_[k]) continue;
      if (any && k - last - 1 > std::size_t(refined::MAX_GAP)) {
        close();
        any = false;
      }
      if (!any) start = k, count = 0, any = true;
      last = k;
      ++count;
    }
    if (any) close();
  }

  const SupportPicture& picture_;
  const double minCosine_;
  std::vector<std::uint8_t> supported_;
  std::vector<PixelSums> sums_;
};

// The total least squares line of the pass's pixels (relative to the line's point), keeping the
// direction's orientation; false without a spread to fit.
bool refit(Line& line, const Pass& pass) {
  const PixelSums& s = pass.pixels;
  if (s.n < 2) return false;
  const double mx = s.x / s.n, my = s.y / s.n;
  const double cxx = s.xx / s.n - mx * mx, cxy = s.xy / s.n - mx * my, cyy = s.yy / s.n - my * my;
  if (!(cxx + cyy > 0.0)) return false;
  const double angle = 0.5 * std::atan2(2.0 * cxy, cxx - cyy);
  double dx = std::cos(angle), dy = std::sin(angle);
  if (dx * line.dx + dy * line.dy < 0.0) dx = -dx, dy = -dy;
  line = {line.px + mx, line.py + my, dx, dy};
  return true;
}

// The foot of the perpendicular from pixel (0, 0) to the line through (x, y) along (dx, dy).
MainLine mainLine(double x, double y, double dx, double dy) {
  const double along = x * dx + y * dy;
  return {float(x - along * dx), float(y - along * dy), float(dx), float(dy)};
}

bool validPicture(const SupportPicture& picture) {
  return picture.edges != nullptr && picture.gray != nullptr && picture.width >= 3 &&
         picture.height >= 3 && picture.scale >= 1.0 && std::isfinite(picture.scale);
}

bool supportLineWith(Sampler& sampler, const MainLine& main, const SupportPicture& picture,
                     SupportedLine& result) {
  const double length = std::hypot(double(main.dx), double(main.dy));
  if (!(length > 0.0) || !std::isfinite(main.px) || !std::isfinite(main.py)) return false;
  // Lines of a reduced copy: pixel i of it covers pixels scale i .. scale i + scale - 1.
  const double scale = picture.scale, offset = (scale - 1.0) / 2.0;
  Line line{main.px * scale + offset, main.py * scale + offset, main.dx / length,
            main.dy / length};
  Pass pass;
  for (int fit = 0;; ++fit) {
    if (!sampler.measure(line, pass) || pass.support < refined::MIN_SUPPORT) return false;
    if (fit == refined::REFITS) break;
    if (!refit(line, pass)) return false;
  }
  const auto back = [&](double v) { return (v - offset) / scale; };
  const double mx = back(line.px + pass.pixels.x / pass.pixels.n);
  const double my = back(line.py + pass.pixels.y / pass.pixels.n);
  result.line = mainLine(back(line.px), back(line.py), line.dx, line.dy);
  result.support = pass.support;
  result.midX = float(mx), result.midY = float(my);
  result.startX = float(back(line.px + pass.first * line.dx));
  result.startY = float(back(line.py + pass.first * line.dy));
  result.endX = float(back(line.px + pass.last * line.dx));
  result.endY = float(back(line.py + pass.last * line.dy));
  return true;
}

// Whether `weak` repeats `strong`.
bool repeats(const SupportedLine& strong, const SupportedLine& weak) {
  const double ux = strong.line.dx, uy = strong.line.dy;
  if (std::fabs(ux * weak.line.dy - uy * weak.line.dx) >
      std::sin(refined::MERGE_ANGLE_DEGREES * DEGREE)) {
    return false;
  }
  const double distance =
      std::fabs((weak.midX - strong.line.px) * uy - (weak.midY - strong.line.py) * ux);
  if (!(distance < refined::MERGE_DISTANCE)) return false;
  const auto along = [&](double x, double y) { return x * ux + y * uy; };
  double a0 = along(strong.startX, strong.startY), a1 = along(strong.endX, strong.endY);
  double b0 = along(weak.startX, weak.startY), b1 = along(weak.endX, weak.endY);
  if (a0 > a1) std::swap(a0, a1);
  if (b0 > b1) std::swap(b0, b1);
  const double overlap = std::min(a1, b1) - std::max(a0, b0);
  return overlap > refined::MERGE_OVERLAP * std::min(a1 - a0, b1 - b0);
}

}  // namespace

bool supportLine(const MainLine& line, const SupportPicture& picture, SupportedLine& result) {
  if (!validPicture(picture)) return false;
  Sampler sampler(picture);
  return supportLineWith(sampler, line, picture, result);
}

void mergeDuplicateLines(std::vector<SupportedLine>& lines) {
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return lines[a].support > lines[b].support;
  });
  std::vector<std::uint8_t> keep(lines.size(), 0);
  std::vector<std::size_t> kept;
  for (const std::size_t candidate : order) {
    bool duplicate = false;
    for (const std::size_t strong : kept) {
      if (repeats(lines[strong], lines[candidate])) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;
    kept.push_back(candidate);
    keep[candidate] = 1;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (keep[i]) lines[next++] = lines[i];
  }
  lines.resize(next);
}

bool measureLineSupport(std::vector<SupportedLine>& supported, const MainLine* lines,
                        std::size_t count, const SupportPicture& picture) {
  if ((lines == nullptr && count != 0) || !validPicture(picture)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  Sampler sampler(picture);
  std::vector<SupportedLine> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    SupportedLine line{};
    if (supportLineWith(sampler, lines[i], picture, line)) result.push_back(line);
  }
  mergeDuplicateLines(result);
  supported = std::move(result);
  return true;
}

std::vector<MainLine> supportedMainLines(const std::vector<SupportedLine>& lines) {
  std::vector<MainLine> out;
  out.reserve(lines.size());
  for (const SupportedLine& line : lines) out.push_back(line.line);
  return out;
}

std::vector<std::uint32_t> supportCounts(const std::vector<SupportedLine>& lines) {
  std::vector<std::uint32_t> out;
  out.reserve(lines.size());
  for (const SupportedLine& line : lines) out.push_back(line.support);
  return out;
}

}  // namespace vorn
