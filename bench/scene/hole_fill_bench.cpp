// Filling a square hole in the middle of a 1024 x 1024 shaded texture, by the hole's side.
#include <benchmark/benchmark.h>

#include <cmath>

#include "scene/hole_fill.h"

namespace {

constexpr std::uint32_t SIDE = 1024;

void FillSquareHole(benchmark::State& state) {
  const std::uint32_t hole = std::uint32_t(state.range(0));
  vorn::Image shaded(SIDE, SIDE, 24);
  for (std::uint32_t y = 0; y < SIDE; ++y) {
    for (std::uint32_t x = 0; x < SIDE; ++x) {
      std::uint8_t* texel = shaded.rows[y] + 3 * x;
      // Dividing by 4 maps 0 to 1023 onto 0 to 255 without wrapping, and the sine stays within 28
      // to 228.
      texel[0] = std::uint8_t(x / 4), texel[1] = std::uint8_t(y / 4);
      texel[2] = std::uint8_t(128 + 100 * std::sin(double(x + y) / 97.0));
    }
  }
  std::vector<std::uint8_t> mask(std::size_t(SIDE) * SIDE, 0);
  // Centres the hole: a side of 100 starts at 462 and its last row and column are 561.
  const std::uint32_t first = (SIDE - hole) / 2;
  for (std::uint32_t y = first; y < first + hole; ++y) {
    for (std::uint32_t x = first; x < first + hole; ++x) mask[std::size_t(y) * SIDE + x] = 1;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration fills a new copy of the unfilled picture, since a texture already filled
    // would be different work; the copy is made with the timer paused.
    vorn::Image texture = shaded;
    state.ResumeTiming();
    if (!vorn::fillHole(texture, mask)) {
      state.SkipWithError("the fill failed");
      return;
    }
    benchmark::DoNotOptimize(texture.pixels.get());
  }
}
BENCHMARK(FillSquareHole)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
