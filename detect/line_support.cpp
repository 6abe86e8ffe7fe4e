// Line support: sampling of each line's chord against the edge map and the gradient
// directions, runs of supported samples, total least squares refits and duplicate merging.
#include "detect/line_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/angles.h"
#include "detect/frei_chen.h"
#include "detect/refined_parameters.h"

namespace vorn {

namespace {

// A line in double precision: a point and a unit direction.
struct Line {
  double px, py, dx, dy;
};

// Sums of supporting pixels, relative to a point of the line (for a well-conditioned refit).
struct PixelSums {
  double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
  void add(double px, double py) {
    n += 1, x += px, y += py, xx += px * px, xy += px * py, yy += py * py;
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

// The interior edge pixels as bits, with a margin of one empty pixel all round: the lines
// visit the map in every direction, a map eight times smaller stays in the cache, and the
// pixels across a sample of the chord never leave the margin. Made by bands of rows side by
// side; the samplers of all lines read it.
class EdgeBits {
 public:
  explicit EdgeBits(const SupportPicture& picture)
      : wordsPerRow_((std::size_t(picture.width) + 2 + 63) / 64),
        bits_(wordsPerRow_ * (std::size_t(picture.height) + 2), 0) {
    forEachBand(picture.height, rowGrain(picture.width), [&](std::size_t first,
                                                              std::size_t end) {
      for (std::size_t y = std::max<std::size_t>(first, 1); y < end && y + 1 < picture.height;
           ++y) {
        const std::uint8_t* row = picture.edges + y * picture.width;
        std::uint64_t* bits = bits_.data() + (y + 1) * wordsPerRow_;
        for (std::size_t x = 1; x + 1 < picture.width; ++x) {
          bits[(x + 1) >> 6] |= std::uint64_t(row[x] != 0) << ((x + 1) & 63);
        }
      }
    });
  }

  std::size_t wordsPerRow() const { return wordsPerRow_; }
  const std::uint64_t* data() const { return bits_.data(); }

 private:
  std::size_t wordsPerRow_;
  std::vector<std::uint64_t> bits_;
};

// Measures lines one after the other against the shared bit map, with its own room for the
// samples of a line.
class Sampler {
 public:
  Sampler(const SupportPicture& picture, const EdgeBits& edgeBits)
      : picture_(picture),
        minCosine2_(std::pow(std::cos(refined::GRADIENT_ANGLE_DEGREES * DEGREE), 2)),
        wordsPerRow_(edgeBits.wordsPerRow()),
        edgeBits_(edgeBits.data()) {}

  // Measures the support of `line`; false when its chord misses the picture.
  bool measure(const Line& line, Pass& pass) {
    pass = Pass{};
    double t0, t1;
    if (!chord(line, double(picture_.width) - 1.0, double(picture_.height) - 1.0, t0, t1)) {
      return false;
    }
    const std::size_t samples = std::size_t(std::floor(t1 - t0)) + 1;
    constexpr int REACH = refined::NORMAL_REACH, PER_SAMPLE = 2 * REACH + 1;
    supported_.resize(samples);
    pixels_.resize(samples * PER_SAMPLE);
    const double nx = -line.dy, ny = line.dx;
    // The pixels across the line walk along it in fixed point (32 fraction bits): pixel
    // floor(position + 0.5) of each offset, one step of the direction per sample. The samples
    // lie in the picture, so these pixels lie in it or in the margin of the bit map.
    constexpr double ONE = 4294967296.0;
    const std::int64_t stepX = std::int64_t(line.dx * ONE), stepY = std::int64_t(line.dy * ONE);
    std::int64_t fixedX[PER_SAMPLE], fixedY[PER_SAMPLE];
    const double lastX = double(picture_.width), lastY = double(picture_.height);
    for (int o = -REACH; o <= REACH; ++o) {
      // Clamped into the margin against the rounding of the chord's ends.
      const double x = std::clamp(line.px + t0 * line.dx + o * nx, -1.0, lastX);
      const double y = std::clamp(line.py + t0 * line.dy + o * ny, -1.0, lastY);
      fixedX[o + REACH] = std::int64_t(std::floor((x + 1.5) * ONE));
      fixedY[o + REACH] = std::int64_t(std::floor((y + 1.5) * ONE));
    }
    for (std::size_t k = 0; k < samples; ++k) {
      // Pixels in the coordinates of the bit map (shifted by the margin).
      std::int32_t acrossX[PER_SAMPLE], acrossY[PER_SAMPLE];
      std::uint8_t edge[PER_SAMPLE];
      std::uint8_t anyEdge = 0;
      for (int i = 0; i < PER_SAMPLE; ++i) {
        const std::int32_t x = std::int32_t(fixedX[i] >> 32), y = std::int32_t(fixedY[i] >> 32);
        fixedX[i] += stepX, fixedY[i] += stepY;
        acrossX[i] = x, acrossY[i] = y;
        edge[i] = isEdge(x, y);
        anyEdge |= edge[i];
      }
      supported_[k] = 0;
      if (anyEdge == 0) continue;  // the common case off the edges, without a branch per pixel
      std::uint8_t found = 0;
      for (int i = 0; i < PER_SAMPLE; ++i) {
        const std::int32_t x = acrossX[i] - 1, y = acrossY[i] - 1;
        if (!edge[i] || (i > 0 && acrossX[i] == acrossX[i - 1] && acrossY[i] == acrossY[i - 1])) {
          continue;
        }
        if (!supports(x, y, nx, ny)) continue;
        pixels_[k * PER_SAMPLE + found] = {x, y};
        ++found;
      }
      supported_[k] = found;
    }
    collectRuns(line, t0, pass);
    return true;
  }

 private:
  // Bit (x, y) of the map: pixel (x - 1, y - 1) of the picture.
  std::uint8_t isEdge(std::int32_t x, std::int32_t y) const {
    const std::uint64_t word =
        edgeBits_[std::size_t(std::uint32_t(y)) * wordsPerRow_ + (std::uint32_t(x) >> 6)];
    return std::uint8_t((word >> (std::uint32_t(x) & 63)) & 1u);
  }

  // Whether the gradient at the interior edge pixel (x, y) lies within the angle of the
  // normal (nx, ny).
  bool supports(std::int32_t x, std::int32_t y, double nx, double ny) const {
    const std::size_t at = std::size_t(y) * picture_.width + std::size_t(x);
    const std::uint8_t* g = picture_.gray;
    const std::size_t up = at - picture_.width, down = at + picture_.width;
    const float tl = g[up - 1], t = g[up], tr = g[up + 1];
    const float l = g[at - 1], r = g[at + 1];
    const float bl = g[down - 1], b = g[down], br = g[down + 1];
    const float gx = FREI_CHEN_CORNER * (tl + bl - tr - br) + FREI_CHEN_EDGE * (l - r);
    const float gy = FREI_CHEN_CORNER * (bl + br - tl - tr) + FREI_CHEN_EDGE * (b - t);
    // (-X, Y) is the gradient with x to the right and y down.
    const double ux = -double(gx), uy = double(gy);
    const double along = ux * nx + uy * ny;
    const double magnitude2 = ux * ux + uy * uy;
    return magnitude2 > 0.0 && along * along >= minCosine2_ * magnitude2;
  }

  // The runs of supported samples; those long and dense enough make the pass's support, and
  // their pixels the pass's sums (relative to the line's point).
  void collectRuns(const Line& line, double t0, Pass& pass) const {
    const std::size_t samples = supported_.size();
    constexpr std::size_t PER_SAMPLE = 2 * refined::NORMAL_REACH + 1;
    bool any = false;
    std::size_t start = 0, last = 0, count = 0;
    const auto close = [&] {
      const std::size_t length = last - start + 1;
      if (length < std::size_t(refined::MIN_RUN) ||
          double(count) < refined::MIN_DENSITY * double(length)) {
        return;
      }
      for (std::size_t k = start; k <= last; ++k) {
        for (std::size_t i = 0; i < supported_[k]; ++i) {
          const Pixel& p = pixels_[k * PER_SAMPLE + i];
          pass.pixels.add(double(p.x) - line.px, double(p.y) - line.py);
        }
      }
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
  const double minCosine2_;
  std::vector<std::uint8_t> supported_;  // supporting pixels of each sample
  struct Pixel {
    std::int32_t x, y;
  };
  std::vector<Pixel> pixels_;            // those pixels, room for three per sample
  const std::size_t wordsPerRow_;
  const std::uint64_t* edgeBits_;  // bit x of row y: an edge pixel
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
         picture.height >= 3;
}

bool supportLineWith(Sampler& sampler, const MainLine& main, SupportedLine& result) {
  const double length = std::hypot(double(main.dx), double(main.dy));
  if (!(length > 0.0) || !std::isfinite(main.px) || !std::isfinite(main.py)) return false;
  Line line{main.px, main.py, main.dx / length, main.dy / length};
  Pass pass;
  for (int fit = 0;; ++fit) {
    if (!sampler.measure(line, pass) || pass.support < refined::MIN_SUPPORT) return false;
    if (fit == refined::REFITS) break;
    if (!refit(line, pass)) return false;
  }
  result.line = mainLine(line.px, line.py, line.dx, line.dy);
  result.support = pass.support;
  result.midX = float(line.px + pass.pixels.x / pass.pixels.n);
  result.midY = float(line.py + pass.pixels.y / pass.pixels.n);
  result.startX = float(line.px + pass.first * line.dx);
  result.startY = float(line.py + pass.first * line.dy);
  result.endX = float(line.px + pass.last * line.dx);
  result.endY = float(line.py + pass.last * line.dy);
  return true;
}

// Candidates of the duplicate test taken together, and the fewest tests worth a band of their
// own.
constexpr std::size_t MERGE_CHUNK = 256;
constexpr std::size_t MERGE_GRAIN = std::size_t(1) << 14;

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
  const EdgeBits edgeBits(picture);
  Sampler sampler(picture, edgeBits);
  return supportLineWith(sampler, line, result);
}

void mergeDuplicateLines(std::vector<SupportedLine>& lines) {
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return lines[a].support > lines[b].support;
  });
  // A candidate is dropped when it repeats a line kept before it. The candidates go by chunks:
  // each one of a chunk is tested side by side against the lines kept before the chunk, then,
  // in order, against those the chunk itself keeps before it.
  std::vector<std::uint8_t> keep(lines.size(), 0);
  std::vector<std::size_t> kept;
  std::vector<std::uint8_t> repeated(MERGE_CHUNK);
  for (std::size_t from = 0; from < order.size(); from += MERGE_CHUNK) {
    const std::size_t chunk = std::min(MERGE_CHUNK, order.size() - from);
    const std::size_t before = kept.size();
    const auto repeatsKept = [&](std::size_t candidate, std::size_t first, std::size_t end) {
      for (std::size_t k = first; k < end; ++k) {
        if (repeats(lines[kept[k]], lines[candidate])) return true;
      }
      return false;
    };
    forEachBand(chunk, MERGE_GRAIN / std::max<std::size_t>(1, before),
                [&](std::size_t first, std::size_t end) {
                  for (std::size_t c = first; c < end; ++c) {
                    repeated[c] = repeatsKept(order[from + c], 0, before) ? 1 : 0;
                  }
                });
    for (std::size_t c = 0; c < chunk; ++c) {
      const std::size_t candidate = order[from + c];
      if (repeated[c] || repeatsKept(candidate, before, kept.size())) continue;
      kept.push_back(candidate);
      keep[candidate] = 1;
    }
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
  // The lines by bands side by side, each band with its own sampler; the supported ones are
  // then kept in the lines' order.
  const EdgeBits edgeBits(picture);
  std::vector<SupportedLine> measured(count);
  std::vector<std::uint8_t> found(count, 0);
  forEachBand(count, 1, [&](std::size_t first, std::size_t end) {
    Sampler sampler(picture, edgeBits);
    for (std::size_t i = first; i < end; ++i) {
      found[i] = supportLineWith(sampler, lines[i], measured[i]) ? 1 : 0;
    }
  });
  std::vector<SupportedLine> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i]) result.push_back(measured[i]);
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
