// Speed of the hemisphere accumulator (microseconds per line at 800 x 600 cells) and of the
// whole vanishing point search with the default settings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/parallel.h"
#include "core/settings.h"
#include "detect/hemisphere_hough.h"
#include "detect/vanishing_point_search.h"
#include "testing/vanishing_test_scenes.h"

namespace {

using vorn::MainLine;
using vorn::testing::lineThrough;

constexpr std::uint32_t WIDTH = 640;
constexpr std::uint32_t HEIGHT = 480;

// A street corner seen at 640 x 480: lines toward a left and a right vanishing point outside
// the picture, near-vertical lines (vertical edges, slightly tilted by noise) and clutter, a
// few hundred in all, as the main lines of a photograph come.
std::vector<MainLine> streetLines() {
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> across(0.0, WIDTH - 1.0), down(0.0, HEIGHT - 1.0);
  std::normal_distribution<double> jitter(0.0, 0.6);
  std::vector<MainLine> lines;
  const double vanishing[2][2] = {{-420.0, 215.0}, {1350.0, 240.0}};
  for (const auto& v : vanishing) {
    for (int i = 0; i < 110; ++i) {
      lines.push_back(lineThrough(v[0] + jitter(random), v[1] + jitter(random), across(random),
                                  down(random)));
    }
  }
  for (int i = 0; i < 90; ++i) {
    const double x = across(random);
    lines.push_back(lineThrough(x, 0.0, x + 0.02 * jitter(random), HEIGHT - 1.0));
  }
  for (int i = 0; i < 60; ++i) {
    lines.push_back(lineThrough(across(random), down(random), across(random), down(random)));
  }
  return lines;
}

// Arguments: the thread count (0: every processor) and how many times the street's lines are
// drawn (a 12-megapixel photograph gives thousands of lines).
void BM_HemisphereHough(benchmark::State& state) {
  vorn::setThreadCount(int(state.range(0)));
  const std::vector<MainLine> street = streetLines();
  std::vector<MainLine> lines;
  for (std::int64_t copy = 0; copy < state.range(1); ++copy) {
    lines.insert(lines.end(), street.begin(), street.end());
  }
  const vorn::Settings settings;
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  for (auto _ : state) {
    (void)vorn::hemisphereHough(accumulator, maximum, lines.data(), nullptr,
                          std::uint32_t(lines.size()), settings.elevationCells,
                          settings.azimuthCells, settings.filterWindowSize, WIDTH, HEIGHT);
    benchmark::DoNotOptimize(accumulator.get());
  }
  state.counters["lines"] = double(lines.size());
  // Seconds per line, shown with its SI prefix (u = microseconds).
  state.counters["time_per_line"] =
      benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_HemisphereHough)
    ->ArgsProduct({{1, 2, 4, 8, 0}, {1, 10}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The search alone, with the default settings, on a fresh copy of the accumulator each time.
void searchBenchmark(benchmark::State& state, const std::vector<MainLine>& lines,
                     std::uint32_t width, std::uint32_t height) {
  const vorn::Settings settings;
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  const auto count = std::uint32_t(lines.size());
  (void)vorn::hemisphereHough(accumulator, maximum, lines.data(), nullptr, count,
                        settings.elevationCells, settings.azimuthCells,
                        settings.filterWindowSize, width, height);
  const std::size_t cells = std::size_t(settings.azimuthCells + settings.filterWindowSize - 1) *
                            std::size_t(settings.elevationCells + settings.filterWindowSize - 1);
  std::vector<std::uint32_t> work(cells);
  vorn::VanishingPoint points[3];
  std::uint8_t infinite[3];
  vorn::VpLineClusters clusters;
  bool found = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), accumulator.get(), cells * sizeof(std::uint32_t));
    state.ResumeTiming();
    found = vorn::findVanishingPoints(
        points, infinite, clusters, work.data(), lines.data(), nullptr, count,
        settings.elevationCells, settings.azimuthCells, settings.filterWindowSize, width, height,
        settings.maxDistanceFromFiniteVp, settings.infiniteVpAngle,
        settings.maxAngleFromInfiniteVp);
    benchmark::DoNotOptimize(points);
  }
  state.counters["lines"] = double(count);
  state.counters["found"] = found ? 1.0 : 0.0;
  state.counters["finite"] = double(!infinite[0] + !infinite[1] + !infinite[2]);
  state.counters["unclustered"] = double(clusters[3].size());
}

void BM_FindVanishingPointsSynthetic(benchmark::State& state) {
  searchBenchmark(state, streetLines(), WIDTH, HEIGHT);
}
BENCHMARK(BM_FindVanishingPointsSynthetic)->Unit(benchmark::kMillisecond);

}  // namespace
