// Hole filling by an outside-in sweep followed by over-relaxed averaging of the hidden texels.
#include "scene/hole_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/status.h"

namespace vorn {

namespace {

// The relaxation stops when no texel moves by more than this many levels in a sweep, or after
// SWEEPS_PER_LAYER sweeps per layer of the hole (the membrane settles in a number of sweeps
// that grows with the hole's thickness when over-relaxed), and never before MIN_SWEEPS.
constexpr float SETTLED = 0.002f;
constexpr std::size_t SWEEPS_PER_LAYER = 20;
constexpr std::size_t MIN_SWEEPS = 50;

bool refuse(const char* detail) {
  setStatus(STATUS_INVALID_ARGUMENT);
  setStatusDetail(detail);
  return false;
}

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
  std::size_t layers = 0;
  while (!layer.empty()) {
    ++layers;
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

  // Over-relaxed Gauss-Seidel on the hidden texels towards the mean of their four neighbours;
  // at the texture's edges a missing neighbour does not count (the surface meets the edge
  // flat). In row order: over-relaxation converges at its best rate only with the texels swept in a
  // consistent order, which the layers of the first pass are not.
  std::sort(hidden.begin(), hidden.end());
  const double thickness = 2.0 * double(layers) + 2.0;
  const float omega = float(2.0 / (1.0 + std::sin(std::numbers::pi / thickness)));
  const std::size_t sweeps = std::max(MIN_SWEEPS, SWEEPS_PER_LAYER * layers);
  for (std::size_t sweep = 0; sweep < sweeps; ++sweep) {
    float largest = 0.0f;
    for (std::size_t k : hidden) {
      const std::size_t x = k % w, y = k / w;
      std::size_t around[4];
      int count = 0;
      if (x > 0) around[count++] = k - 1;
      if (x + 1 < w) around[count++] = k + 1;
      if (y > 0) around[count++] = k - w;
      if (y + 1 < h) around[count++] = k + w;
      for (std::size_t c = 0; c < channels; ++c) {
        float sum = 0.0f;
        for (int n = 0; n < count; ++n) sum += value[around[n] * channels + c];
        float& v = value[k * channels + c];
        const float change = omega * (sum / float(count) - v);
        v += change;
        largest = std::max(largest, std::abs(change));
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
