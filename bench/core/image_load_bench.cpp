// What decoding in a helper process costs: a 640 x 480 photograph and a 4000 x 3000 JPEG made
// from it, loaded in this process and through the decoder helper, and the helper's start alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/image.h"
#include "core/isolated_decode.h"
#include "core/status.h"
#include "testing/photos.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

// The two pictures: the photograph itself, and a 4000 x 3000 JPEG of it tiled, so that the
// large picture has a photograph's detail everywhere.
struct Pictures {
  Pictures() {
    small = testing::photoPath("P1020177.jpg");
    Image photo(1, 1, 24);
    if (!photo.loadImageInProcess(small.c_str())) return;
    photo.convertToRgb24();
    Image tiled(4000, 3000, 24);
    for (std::uint32_t y = 0; y < tiled.height; ++y) {
      const std::uint8_t* source = photo.rows[y % photo.height];
      for (std::uint32_t x = 0; x < tiled.width; ++x) {
        std::copy_n(source + 3 * (x % photo.width), 3, tiled.rows[y] + 3 * x);
      }
    }
    large = dir.file("tiled-4000x3000.jpg");
    if (!tiled.saveImage(large.c_str())) large.clear();
  }
  testing::TempDir dir;
  std::string small;
  std::string large;
};

const std::string& picture(const benchmark::State& state) {
  static const Pictures pictures;
  return state.range(0) == 640 ? pictures.small : pictures.large;
}

bool usable(benchmark::State& state, const std::string& path) {
  if (path.empty() || !std::filesystem::exists(path)) {
    state.SkipWithError("the shared photograph could not be read");
    return false;
  }
  return true;
}

void countPixels(benchmark::State& state, const Image& image) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(image.width) * image.height * double(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

// A load of the picture in this process (isolated:0) or through the decoder (isolated:1).
void BM_Load(benchmark::State& state) {
  const std::string& path = picture(state);
  if (!usable(state, path)) return;
  const bool isolated = state.range(1) != 0;
  Image image(1, 1, 24);
  for (auto _ : state) {
    const bool loaded =
        isolated ? image.loadImage(path.c_str()) : image.loadImageInProcess(path.c_str());
    if (!loaded) state.SkipWithError("load failed");
  }
  countPixels(state, image);
}

// One load each way per iteration; the time is what the helper adds, and the counters give
// both load times and the share the helper adds to the plain load.
void BM_IsolationCost(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& path = picture(state);
  if (!usable(state, path)) return;
  Image image(1, 1, 24);
  double inProcess = 0, isolated = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool plain = image.loadImageInProcess(path.c_str());
    const auto middle = Clock::now();
    const bool helped = image.loadImage(path.c_str());
    const auto end = Clock::now();
    if (!plain || !helped) state.SkipWithError("load failed");
    const double plainSeconds = std::chrono::duration<double>(middle - start).count();
    const double helpedSeconds = std::chrono::duration<double>(end - middle).count();
    inProcess += plainSeconds;
    isolated += helpedSeconds;
    state.SetIterationTime(std::max(helpedSeconds - plainSeconds, 0.0));
  }
  const double n = double(state.iterations());
  state.counters["in_process_ms"] = inProcess / n * 1e3;
  state.counters["isolated_ms"] = isolated / n * 1e3;
  state.counters["added_%"] = (isolated - inProcess) / inProcess * 100.0;
}

// The fixed part: starting the helper, which answers that the file cannot be opened.
void BM_DecoderStart(benchmark::State& state) {
  const testing::TempDir dir;
  const std::string missing = dir.file("missing.jpg");
  Image image(1, 1, 24);
  for (auto _ : state) {
    if (image.loadImage(missing.c_str()) || takeStatus() != STATUS_READ_ERROR) {
      state.SkipWithError("the decoder did not answer");
    }
  }
}

BENCHMARK(BM_Load)
    ->ArgNames({"width", "isolated"})
    ->ArgsProduct({{640, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IsolationCost)
    ->ArgName("width")
    ->Arg(640)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_DecoderStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorn
