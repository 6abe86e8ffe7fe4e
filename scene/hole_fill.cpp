// Hole filling: an outside-in sweep gives a first surface, then multigrid cycles make each hidden
// texel the mean of its four neighbours. Relaxing the texels alone would take a number of
// sweeps that grows with the hole's thickness (thousands on a person-sized hole of a 1024
// texture); the cycles smooth on the texture, solve what is left on textures of half the size
// in turn, and bring the correction back, in a few cycles whatever the hole's size.
#include "scene/hole_fill.h"

#include <algorithm>
#include <string>
#include <cmath>

#include "core/parallel.h"
#include "core/status.h"

namespace vorn {

namespace {

// The cycles stop when no texel moves by more than this many levels in a cycle (each cycle
// takes away most of what is left, so the surface is then well within a level of its end: the
// texels are rounded to whole levels), or after MAX_CYCLES.
constexpr float SETTLED = 0.01f;
constexpr std::size_t MAX_CYCLES = 40;
// Smoothing sweeps before and after each coarser solve.
constexpr int SMOOTHING_SWEEPS = 3;
// A level of at most this many hidden texels, or this thin, is solved on its own by relaxing it
// (over-relaxed, COARSEST_OMEGA) until it settles to COARSEST_SETTLED, at most COARSEST_SWEEPS.
constexpr std::size_t COARSEST_TEXELS = 256;
constexpr std::size_t COARSEST_SIDE = 4;
constexpr float COARSEST_OMEGA = 1.6f;
constexpr float COARSEST_SETTLED = 1e-4f;
constexpr int COARSEST_SWEEPS = 2000;
// The fewest hidden texels worth a band of their own (a texel costs a few pixels' work).
constexpr std::size_t FILL_GRAIN = MIN_BAND_PIXELS / 4;

// Every refusal here is of an argument: status 5 with its detail.
bool refuse(std::string detail) { return failWith(STATUS_INVALID_ARGUMENT, std::move(detail)); }

// The hidden texels of a texture and of each coarser level: a texel of a level of half the size
// stands for the (up to) four texels under it, and is hidden when all of them are (a coarser
// texel that also held known ones would carry a correction across the hole's border, where
// none belongs: the cycles then diverge on large holes). Each level
// solves for its hidden values u with every known texel fixed: sum of the in-texture four
// neighbours - their count x u = f (f zero on the texture; on a coarser level the finer level's
// residual, summed over the four texels, as the neighbours there lie twice as far).
class HoleLevels {
 public:
  HoleLevels(std::size_t width, std::size_t height, std::vector<std::size_t> hidden) {
    levels_.push_back({width, height, std::move(hidden)});
    while (!isCoarsest(levels_.back())) levels_.push_back(coarser(levels_.back()));
  }

  // One cycle on level l: `u` and `f` hold `channels` floats per texel of that level (known
  // texels: their values, fixed).
  void cycle(std::size_t l, std::vector<float>& u, const std::vector<float>& f,
             std::size_t channels) const {
    const Level& level = levels_[l];
    if (l + 1 == levels_.size()) {
      for (int sweep = 0; sweep < COARSEST_SWEEPS; ++sweep) {
        if (relax(level, u, f, channels, COARSEST_OMEGA) < COARSEST_SETTLED) break;
      }
      return;
    }
    for (int sweep = 0; sweep < SMOOTHING_SWEEPS; ++sweep) relax(level, u, f, channels, 1.0f);
    const Level& coarse = levels_[l + 1];
    std::vector<float> coarseF(coarse.width * coarse.height * channels, 0.0f);
    for (std::size_t k : level.hidden) {
      const std::size_t x = k % level.width, y = k / level.width;
      const std::size_t under = (y / 2) * coarse.width + x / 2;
      for (std::size_t c = 0; c < channels; ++c) {
        coarseF[under * channels + c] += residual(level, u, f, channels, k, c);
      }
    }
    std::vector<float> correction(coarseF.size(), 0.0f);
    cycle(l + 1, correction, coarseF, channels);
    addCorrection(level, coarse, correction, u, channels);
    for (int sweep = 0; sweep < SMOOTHING_SWEEPS; ++sweep) relax(level, u, f, channels, 1.0f);
  }

 private:
  struct Level {
    std::size_t width, height;
    std::vector<std::size_t> hidden;  // row order
  };

  static bool isCoarsest(const Level& level) {
    return level.hidden.size() <= COARSEST_TEXELS || level.width <= COARSEST_SIDE ||
           level.height <= COARSEST_SIDE;
  }

  static Level coarser(const Level& fine) {
    Level coarse{(fine.width + 1) / 2, (fine.height + 1) / 2, {}};
    std::vector<std::uint8_t> hidden(coarse.width * coarse.height, 0);
    for (std::size_t k : fine.hidden) {
      hidden[(k / fine.width / 2) * coarse.width + (k % fine.width) / 2] += 1;
    }
    for (std::size_t k = 0; k < hidden.size(); ++k) {
      const std::size_t x = k % coarse.width, y = k / coarse.width;
      const std::size_t across = std::min<std::size_t>(2, fine.width - 2 * x);
      const std::size_t down = std::min<std::size_t>(2, fine.height - 2 * y);
      if (hidden[k] == across * down) coarse.hidden.push_back(k);
    }
    return coarse;
  }

  // Calls visit(n) for each of the in-texture four neighbours of texel k; returns their count.
  template <class Visit>
  static int forEachSide(const Level& level, std::size_t k, Visit&& visit) {
    const std::size_t x = k % level.width, y = k / level.width;
    int count = 0;
    if (x > 0) visit(k - 1), ++count;
    if (x + 1 < level.width) visit(k + 1), ++count;
    if (y > 0) visit(k - level.width), ++count;
    if (y + 1 < level.height) visit(k + level.width), ++count;
    return count;
  }

  static float residual(const Level& level, const std::vector<float>& u,
                        const std::vector<float>& f, std::size_t channels, std::size_t k,
                        std::size_t c) {
    float sum = 0.0f;
    const int count = forEachSide(level, k, [&](std::size_t n) { sum += u[n * channels + c]; });
    return f[k * channels + c] - (sum - float(count) * u[k * channels + c]);
  }

  // One Gauss-Seidel sweep (over-relaxed by omega) in red-black order: first the texels whose
  // column and row add up to an even number, then the others. A texel's four neighbours are all
  // of the other colour, so the texels of one colour are independent: they are updated by bands
  // side by side, with the same result on any number of threads. The largest change.
  static float relax(const Level& level, std::vector<float>& u, const std::vector<float>& f,
                     std::size_t channels, float omega) {
    float largest = 0.0f;
    for (std::size_t colour = 0; colour < 2; ++colour) {
      const std::size_t count = level.hidden.size();
      const std::size_t bands = bandCount(count, FILL_GRAIN);
      std::vector<float> bandLargest(bands, 0.0f);
      forEachBandOf(count, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
        float most = 0.0f;
        for (std::size_t i = first; i < end; ++i) {
          const std::size_t k = level.hidden[i];
          if ((k % level.width + k / level.width) % 2 != colour) continue;
          for (std::size_t c = 0; c < channels; ++c) {
            float sum = 0.0f;
            const int around =
                forEachSide(level, k, [&](std::size_t n) { sum += u[n * channels + c]; });
            float& v = u[k * channels + c];
            const float change = omega * ((sum - f[k * channels + c]) / float(around) - v);
            v += change;
            most = std::max(most, std::abs(change));
          }
        }
        bandLargest[b] = most;
      });
      for (const float most : bandLargest) largest = std::max(largest, most);
    }
    return largest;
  }

  // Adds the coarser level's correction to the hidden texels, interpolated bilinearly between
  // the coarser texels' centres (at 2 X + 0.5 of this level); known coarser texels have none.
  static void addCorrection(const Level& level, const Level& coarse,
                            const std::vector<float>& correction, std::vector<float>& u,
                            std::size_t channels) {
    const auto position = [](std::size_t i, std::size_t coarseSide) {
      return std::clamp((double(i) - 0.5) / 2.0, 0.0, double(coarseSide - 1));
    };
    const auto addAt = [&](std::size_t k) {
      const double cx = position(k % level.width, coarse.width);
      const double cy = position(k / level.width, coarse.height);
      const std::size_t x0 = std::size_t(cx), x1 = std::min(x0 + 1, coarse.width - 1);
      const std::size_t y0 = std::size_t(cy), y1 = std::min(y0 + 1, coarse.height - 1);
      const float fx = float(cx - double(x0)), fy = float(cy - double(y0));
      for (std::size_t c = 0; c < channels; ++c) {
        const auto at = [&](std::size_t x, std::size_t y) {
          return correction[(y * coarse.width + x) * channels + c];
        };
        const float top = at(x0, y0) + fx * (at(x1, y0) - at(x0, y0));
        const float bottom = at(x0, y1) + fx * (at(x1, y1) - at(x0, y1));
        u[k * channels + c] += top + fy * (bottom - top);
      }
    };
    // Each hidden texel on its own: bands side by side.
    forEachBand(level.hidden.size(), FILL_GRAIN, [&](std::size_t first, std::size_t end) {
      for (std::size_t i = first; i < end; ++i) addAt(level.hidden[i]);
    });
  }

  std::vector<Level> levels_;
};

}  // namespace

std::vector<std::uint8_t> growMask(const std::vector<std::uint8_t>& mask, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t radius) {
  const std::size_t w = width, h = height;
  if (mask.size() != w * h) return {};
  // Separable: first along the rows, then along the columns.
  std::vector<std::uint8_t> across(mask.size(), 0), grown(mask.size(), 0);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      if (mask[y * w + x] == 0) continue;
      const std::size_t first = x >= radius ? x - radius : 0, last = std::min(w - 1, x + radius);
      std::fill(across.begin() + std::ptrdiff_t(y * w + first),
                across.begin() + std::ptrdiff_t(y * w + last + 1), std::uint8_t(1));
    }
  }
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t first = y >= radius ? y - radius : 0, last = std::min(h - 1, y + radius);
    for (std::size_t x = 0; x < w; ++x) {
      if (across[y * w + x] == 0) continue;
      for (std::size_t row = first; row <= last; ++row) grown[row * w + x] = 1;
    }
  }
  return grown;
}

bool fillHole(Image& texture, const std::vector<std::uint8_t>& mask) {
  if (texture.empty() || (texture.bitsPerPixel != 24 && texture.bitsPerPixel != 32)) {
    return refuse("only a 24- or 32-bit texture can be filled");
  }
  const std::size_t w = texture.width, h = texture.height, channels = texture.bytesPerPixel;
  if (mask.size() != w * h) return refuse("the hidden area's mask is not the texture's size");
  const std::size_t hiddenCount =
      std::size_t(std::count_if(mask.begin(), mask.end(), [](std::uint8_t m) { return m != 0; }));
  if (hiddenCount == 0) return true;
  if (hiddenCount == mask.size()) return refuse("the object hides the whole texture");

  std::vector<float> value(w * h * channels);
  for (std::size_t k = 0; k < value.size(); ++k) value[k] = texture.pixels[k];
  std::vector<std::uint8_t> known(w * h);
  for (std::size_t k = 0; k < known.size(); ++k) known[k] = mask[k] == 0 ? 1 : 0;

  // The outside-in sweep: each layer is the hidden texels next to a known one, all given the
  // mean of their known neighbours before any of them counts as known.
  std::vector<std::size_t> hidden, layer, next;
  hidden.reserve(hiddenCount);
  const auto neighbours = [&](std::size_t k, auto&& visit) {
    const std::size_t x = k % w, y = k / w;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || (dx < 0 && x == 0) || (dy < 0 && y == 0) ||
            (dx > 0 && x + 1 == w) || (dy > 0 && y + 1 == h)) {
          continue;
        }
        visit(std::size_t(std::ptrdiff_t(y) + dy) * w + std::size_t(std::ptrdiff_t(x) + dx));
      }
    }
  };
  std::vector<std::uint8_t> queued(w * h, 0);
  for (std::size_t k = 0; k < w * h; ++k) {
    if (known[k]) continue;
    bool border = false;
    neighbours(k, [&](std::size_t n) { border = border || known[n]; });
    if (border) layer.push_back(k), queued[k] = 1;
  }
  while (!layer.empty()) {
    for (std::size_t k : layer) {
      float sum[4] = {0, 0, 0, 0};
      int count = 0;
      neighbours(k, [&](std::size_t n) {
        if (!known[n]) return;
        for (std::size_t c = 0; c < channels; ++c) sum[c] += value[n * channels + c];
        ++count;
      });
      for (std::size_t c = 0; c < channels; ++c) value[k * channels + c] = sum[c] / float(count);
    }
    next.clear();
    for (std::size_t k : layer) known[k] = 1, hidden.push_back(k);
    for (std::size_t k : layer) {
      neighbours(k, [&](std::size_t n) {
        if (!known[n] && !queued[n]) queued[n] = 1, next.push_back(n);
      });
    }
    layer.swap(next);
  }

  // Multigrid cycles on the hidden texels, from the sweep's surface.
  std::sort(hidden.begin(), hidden.end());
  HoleLevels levels(w, h, hidden);
  std::vector<float> zero(value.size(), 0.0f), before(hidden.size() * channels);
  for (std::size_t cycle = 0; cycle < MAX_CYCLES; ++cycle) {
    for (std::size_t i = 0; i < hidden.size(); ++i) {
      for (std::size_t c = 0; c < channels; ++c)
        before[i * channels + c] = value[hidden[i] * channels + c];
    }
    levels.cycle(0, value, zero, channels);
    float largest = 0.0f;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
      for (std::size_t c = 0; c < channels; ++c) {
        largest = std::max(largest,
                           std::abs(value[hidden[i] * channels + c] - before[i * channels + c]));
      }
    }
    if (largest < SETTLED) break;
  }

  for (std::size_t k : hidden) {
    for (std::size_t c = 0; c < channels; ++c) {
      texture.pixels[k * channels + c] =
          std::uint8_t(std::clamp(std::lround(value[k * channels + c]), 0L, 255L));
    }
  }
  return true;
}

}  // namespace vorn
