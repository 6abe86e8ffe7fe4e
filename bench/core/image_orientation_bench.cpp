// What turning a photograph upright on loading costs: a 4000 x 3000 RGB picture in each of the
// eight orientations.
#include <benchmark/benchmark.h>

#include "core/image.h"
#include "core/image_orientation.h"

namespace vorn {
namespace {

void BM_UprightPixels(benchmark::State& state) {
  const Orientation orientation = orientationFromValue(int(state.range(0)));
  Image stored(4000, 3000, 24);
  for (std::size_t i = 0; i < stored.pixelBytes(); ++i) stored.pixels[i] = std::uint8_t(i * 7);
  for (auto _ : state) {
    auto upright = uprightPixels(stored.pixels.get(), stored.width, stored.height, 3, orientation);
    benchmark::DoNotOptimize(upright.get());
  }
  state.counters["Mpx/s"] = benchmark::Counter(12.0 * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

BENCHMARK(BM_UprightPixels)->DenseRange(1, 8)->ArgName("orientation")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
