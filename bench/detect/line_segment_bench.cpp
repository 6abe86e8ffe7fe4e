// Speed of the line segment detector on one core: 640 x 480 photographs and a synthetic room,
// and 4000 x 3000 pictures at several working scales (the default one, the reduction chosen for
// large pictures, and others around it), with how many long segments each scale keeps; and at
// the chosen reduction on 1 thread, 8 and every processor (the growing of the regions stays on
// one: its order is the method's).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_pictures.h"
#include "core/image.h"
#include "core/parallel.h"
#include "detect/line_segment_detector.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

// Segments the refined chain takes: at least this long in the input picture.
constexpr float LONG_SEGMENT = 20.0f;

struct Gray {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

Gray toGray(const Image& rgb) {
  Gray gray{rgb.width, rgb.height, std::vector<std::uint8_t>(std::size_t(rgb.width) * rgb.height)};
  for (std::uint32_t y = 0; y < rgb.height; ++y) {
    for (std::uint32_t x = 0; x < rgb.width; ++x) {
      const std::uint8_t* p = rgb.rows[y] + 3 * x;
      gray.pixels[std::size_t(y) * rgb.width + x] =
          std::uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
    }
  }
  return gray;
}

// A shared photograph as gray levels, mirrored into tiles up to the size asked for (a 640 x 480
// photograph stays itself).
Gray photograph(const std::string& name, std::uint32_t width, std::uint32_t height) {
  return {width, height, bench::mirroredGrayPhotograph(name, width, height)};
}

// The tiled room seen with three finite vanishing points, rendered at the size asked for.
Gray syntheticRoom(std::uint32_t width, std::uint32_t height) {
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  testing::SyntheticCamera camera;
  camera.width = width, camera.height = height;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(20.0, 10.0, 0.0);
  return toGray(testing::renderRoom(room, camera, 1));
}

enum Source { CORRIDOR, BUILDING, ROOM };

const Gray& input(Source source, std::uint32_t width, std::uint32_t height) {
  static std::map<std::tuple<int, std::uint32_t, std::uint32_t>, Gray> inputs;
  Gray& gray = inputs[{source, width, height}];
  if (gray.width != 0) return gray;
  switch (source) {
    case CORRIDOR:
      gray = photograph("P1020833.jpg", width, height);
      break;
    case BUILDING:
      gray = photograph("P1020177.jpg", width, height);
      break;
    case ROOM:
      gray = syntheticRoom(width, height);
      break;
  }
  return gray;
}

// Arguments: source, width, height, working scale in thousandths (0: segmentDetectionScale).
void BM_LineSegments(benchmark::State& state) {
  const Gray& gray =
      input(Source(state.range(0)), std::uint32_t(state.range(1)), std::uint32_t(state.range(2)));
  LineSegmentOptions options;
  options.scale = state.range(3) == 0 ? segmentDetectionScale(gray.width, gray.height)
                                      : double(state.range(3)) / 1000.0;
  std::vector<LineSegment> segments;
  setThreadCount(1);
  for (auto _ : state) {
    (void)detectLineSegments(segments, gray.pixels.data(), gray.width, gray.height, options);
    benchmark::DoNotOptimize(segments.data());
  }
  setThreadCount(0);
  double longOnes = 0.0, longLength = 0.0;
  for (const LineSegment& s : segments) {
    if (s.length() < LONG_SEGMENT) continue;
    longOnes += 1.0, longLength += s.length();
  }
  state.counters["scale"] = options.scale;
  state.counters["segments"] = double(segments.size());
  state.counters["long"] = longOnes;
  state.counters["long_px"] = longLength;
}

// Arguments: source, threads (0: every processor); 4000 x 3000 at segmentDetectionScale.
void BM_LineSegmentThreads(benchmark::State& state) {
  const Gray& gray = input(Source(state.range(0)), 4000, 3000);
  LineSegmentOptions options;
  options.scale = segmentDetectionScale(gray.width, gray.height);
  std::vector<LineSegment> segments;
  setThreadCount(int(state.range(1)));
  for (auto _ : state) {
    (void)detectLineSegments(segments, gray.pixels.data(), gray.width, gray.height, options);
    benchmark::DoNotOptimize(segments.data());
  }
  state.counters["threads"] = threadCount();
  setThreadCount(0);
  state.counters["segments"] = double(segments.size());
}

void smallPictures(benchmark::internal::Benchmark* b) {
  for (const int source : {CORRIDOR, BUILDING, ROOM}) {
    for (const int scale : {800, 1000}) b->Args({source, 640, 480, scale});
  }
}

void largePictures(benchmark::internal::Benchmark* b) {
  for (const int source : {BUILDING, ROOM}) {
    for (const int scale : {800, 500, 0, 250, 160}) b->Args({source, 4000, 3000, scale});
  }
}

BENCHMARK(BM_LineSegments)->Apply(smallPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSegments)->Apply(largePictures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LineSegmentThreads)
    ->ArgsProduct({{BUILDING, ROOM}, {1, 8, 0}})
    ->ArgNames({"source", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace vorn
