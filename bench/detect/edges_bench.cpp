// Speed of the edge and line detection stages on a real photograph at 640 x 480 and, mirrored
// into tiles, at 4000 x 3000: time per pixel of the filters, votes per second of the Hough.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/support/bench_pictures.h"
#include "core/image.h"
#include "detect/edge_thresholding.h"
#include "detect/frei_chen.h"
#include "detect/laplacian.h"
#include "detect/main_lines.h"
#include "detect/polar_hough.h"

namespace vorn {
namespace {

// The result of each detection stage for one picture size, where one stage's output feeds the
// next. With all of it prepared, a benchmark can time a single stage on realistic data.
struct Input {
  // A width of 0 marks an entry that has not been filled yet.
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> gray;
  std::vector<float> grayFloats;
  std::vector<std::uint8_t> crossings;      // simple laplacian
  std::vector<float> gradientX, gradientY;  // Frei-Chen
  std::vector<EdgePoint> points;            // simple laplacian + simple threshold at 20
  // Votes of the points, rhoCells for each angle; the angle count equals the picture width here.
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t rhoCells = 0, maximum = 0;
  std::vector<std::uint32_t> filtered;
  std::uint32_t filteredMaximum = 0;
  // Widened before the multiplication so that the product is not formed in 32 bits.
  std::size_t pixels() const { return std::size_t(width) * height; }
};

// The photograph as gray levels, mirrored into tiles up to the size asked for.
std::vector<std::uint8_t> photograph(std::uint32_t width, std::uint32_t height) {
  return bench::mirroredGrayPhotograph("P1020177.jpg", width, height);
}

// Runs the stages once per size and keeps the results. The benchmark library may call a benchmark
// function several times while it settles on an iteration count, and later calls get the stored
// entry.
const Input& input(std::uint32_t width, std::uint32_t height) {
  // The key is the width alone, so two sizes of equal width must not be used. References into a
  // std::map survive later insertions, so an input handed out earlier stays valid.
  static std::map<std::uint32_t, Input> inputs;
  Input& in = inputs[width];
  if (in.width != 0) return in;
  in.width = width, in.height = height;
  in.gray = photograph(width, height);
  // The Deriche filter and the thresholding take the gray levels as floats.
  in.grayFloats.assign(in.gray.begin(), in.gray.end());
  in.crossings.resize(in.pixels());
  (void)simpleLaplacian(in.crossings.data(), in.gray.data(), width, height);
  in.gradientX.resize(in.pixels());
  in.gradientY.resize(in.pixels());
  (void)freiChenGradients(in.gradientX.data(), in.gradientY.data(), in.gray.data(), width, height);
  // An output that thresholding requires; it is dropped when the function returns.
  std::unique_ptr<std::uint8_t[]> map;
  std::size_t count = 0;
  // Room for the worst case, a point at every pixel; cut down to the real count afterwards.
  in.points.resize(in.pixels());
  (void)thresholdSimple(map, in.points.data(), count, in.crossings.data(), in.grayFloats.data(), width,
                  height, 20.0f);
  in.points.resize(count);
  (void)polarHough(in.accumulator, in.rhoCells, in.maximum, in.points.data(), count, width, height,
             width);
  // The number of rho cells is known only after the Hough transform has run.
  in.filtered.resize(std::size_t(width) * in.rhoCells);
  (void)houghHighPass(in.filtered.data(), in.accumulator.get(), in.rhoCells, width, in.filteredMaximum);
  return in;
}

// The two arguments are the width and height given by SIZES.
const Input& input(const benchmark::State& state) {
  return input(std::uint32_t(state.range(0)), std::uint32_t(state.range(1)));
}

// The inverted rate is seconds per pixel: 640 x 480 has 307200 pixels, so 3.072 ms per iteration
// shows as 10 ns.
void perPixel(benchmark::State& state, const Input& in) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(double(in.pixels()), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_SimpleLaplacian(benchmark::State& state) {
  // Fetched before the loop, so building the input is not part of the measured time.
  const Input& in = input(state);
  std::vector<std::uint8_t> map(in.pixels());
  for (auto _ : state) {
    (void)simpleLaplacian(map.data(), in.gray.data(), in.width, in.height);
    // Makes the result count as used, so the compiler cannot drop the work.
    benchmark::DoNotOptimize(map.data());
  }
  perPixel(state, in);
}

void BM_DericheLaplacian(benchmark::State& state) {
  const Input& in = input(state);
  std::vector<std::uint8_t> map(in.pixels());
  for (auto _ : state) {
    (void)dericheLaplacian(map.data(), in.grayFloats.data(), in.width, in.height, 1.0f);
    benchmark::DoNotOptimize(map.data());
  }
  perPixel(state, in);
}

void BM_FreiChenGradients(benchmark::State& state) {
  const Input& in = input(state);
  // Allocated once outside the loop, which keeps these allocations out of the time.
  std::vector<float> gx(in.pixels()), gy(in.pixels());
  for (auto _ : state) {
    (void)freiChenGradients(gx.data(), gy.data(), in.gray.data(), in.width, in.height);
    benchmark::DoNotOptimize(gx.data());
  }
  perPixel(state, in);
}

// One thresholding per operation, at the default levels 5 and 20.
enum Operation { SIMPLE, HYSTERESIS, ALL_NEIGHBOURS, GRADIENTS_SIMPLE, GRADIENTS_HYSTERESIS };

// The first three operations read the laplacian crossings and gray levels, the last two the
// Frei-Chen gradients; both kinds fill the same point buffer.
void BM_Threshold(benchmark::State& state, Operation operation) {
  const Input& in = input(state);
  // Sized for a point at every pixel, because the count is not known beforehand.
  std::vector<EdgePoint> points(in.pixels());
  std::unique_ptr<std::uint8_t[]> map;
  std::size_t count = 0;
  const auto w = in.width, h = in.height;
  for (auto _ : state) {
    switch (operation) {
      case SIMPLE:
        (void)thresholdSimple(map, points.data(), count, in.crossings.data(), in.grayFloats.data(), w, h,
                        20.0f);
        break;
      case HYSTERESIS:
        (void)thresholdHysteresis(map, points.data(), count, in.crossings.data(), in.grayFloats.data(), w,
                            h, 5.0f, 20.0f);
        break;
      case ALL_NEIGHBOURS:
        (void)thresholdHysteresisAllNeighbours(map, points.data(), count, in.crossings.data(),
                                         in.grayFloats.data(), w, h, 5.0f, 20.0f);
        break;
      case GRADIENTS_SIMPLE:
        (void)thresholdGradientsSimple(map, points.data(), count, in.gradientX.data(),
                                 in.gradientY.data(), w, h, 20.0f);
        break;
      case GRADIENTS_HYSTERESIS:
        (void)thresholdGradientsHysteresis(map, points.data(), count, in.gradientX.data(),
                                     in.gradientY.data(), w, h, 5.0f, 20.0f);
        break;
    }
    benchmark::DoNotOptimize(points.data());
  }
  perPixel(state, in);
  // The count left by the last iteration; the input is the same each time. It helps compare
  // operations that keep different numbers of points.
  state.counters["points"] = double(count);
}

void BM_PolarHough(benchmark::State& state) {
  const Input& in = input(state);
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t rhoCells = 0, maximum = 0;
  for (auto _ : state) {
    (void)polarHough(accumulator, rhoCells, maximum, in.points.data(), in.points.size(), in.width,
               in.height, in.width);
    benchmark::DoNotOptimize(accumulator.get());
  }
  state.counters["points"] = double(in.points.size());
  // Counted as one vote per point and angle, with as many angles as the picture is wide: 100000
  // points at width 640 make 64 million votes.
  state.counters["votes_per_second"] = benchmark::Counter(
      double(in.points.size()) * in.width, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HoughHighPass(benchmark::State& state) {
  const Input& in = input(state);
  std::vector<std::uint32_t> filtered(in.filtered.size());
  std::uint32_t maximum = 0;
  for (auto _ : state) {
    (void)houghHighPass(filtered.data(), in.accumulator.get(), in.rhoCells, in.width, maximum);
    benchmark::DoNotOptimize(filtered.data());
  }
  // Measured per accumulator cell, since the filter runs over angles times rho cells and not over
  // the picture.
  state.counters["time_per_cell"] =
      benchmark::Counter(double(filtered.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The filtered cells, their maximum and the raw accumulator must come from the same Hough run, as
// they do in the prepared input.
void BM_ExtractMainLines(benchmark::State& state) {
  const Input& in = input(state);
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  for (auto _ : state) {
    (void)extractMainLines(lines, contributions, in.filtered.data(), in.accumulator.get(), in.width,
                     in.rhoCells, in.filteredMaximum, 0.2f);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = double(lines.size());
}

// Written as the tail of a registration, so each benchmark runs at both sizes and reports
// milliseconds.
#define SIZES Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond)

BENCHMARK(BM_SimpleLaplacian)->SIZES;
BENCHMARK(BM_DericheLaplacian)->SIZES;
BENCHMARK(BM_FreiChenGradients)->SIZES;
// The middle argument becomes part of the benchmark's name and the last is passed on as the
// operation.
BENCHMARK_CAPTURE(BM_Threshold, simple, SIMPLE)->SIZES;
BENCHMARK_CAPTURE(BM_Threshold, hysteresis, HYSTERESIS)->SIZES;
BENCHMARK_CAPTURE(BM_Threshold, hysteresis_all_neighbours, ALL_NEIGHBOURS)->SIZES;
BENCHMARK_CAPTURE(BM_Threshold, gradients_simple, GRADIENTS_SIMPLE)->SIZES;
BENCHMARK_CAPTURE(BM_Threshold, gradients_hysteresis, GRADIENTS_HYSTERESIS)->SIZES;
BENCHMARK(BM_PolarHough)->SIZES;
BENCHMARK(BM_HoughHighPass)->SIZES;
BENCHMARK(BM_ExtractMainLines)->SIZES;

}  // namespace
}  // namespace vorn
