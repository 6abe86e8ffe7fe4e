// Whole runs at Normal as the command line makes them (the JPEG photograph loaded, the scene
// found and cut, the scene file written) at 640 x 480, 4000 x 3000 and 8000 x 6000, on 1, 2, 4
// and 8 threads and on every processor (thread argument 0); and the detection alone of a
// 12-megapixel photograph. Counters: the median run, the milliseconds of each stage, and the
// peak of the bytes held through operator new during a run per pixel of the photograph (the
// photograph in the image list included; DevIL's own buffers are not counted), with the stage
// where it was reached. Both take the refined chain (refined 1) or the classic one (0); the
// detection alone also runs a 48-megapixel photograph.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/scaling/counting_allocator.h"
#include "bench/support/bench_pictures.h"
#include "core/callbacks.h"
#include "core/context.h"
#include "core/image_list.h"
#include "core/parallel.h"
#include "core/settings.h"
#include "pipeline/process_scene.h"
#include "scene/scene_file.h"
#include "testing/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Stage times from the progress reports: one entry per report, the time since the last one;
// and the peak of the bytes held during each stage, above those held at its start.
class StageClock {
 public:
  StageClock() {
    vorn::setProgressCallback([this](float) {
      current_.push_back(secondsSince(last_));
      last_ = Clock::now();
      peaks_.push_back(vorn::bench::heapPeak());
      vorn::bench::resetHeapPeak();
    });
  }
  ~StageClock() { vorn::setProgressCallback(nullptr); }
  void start(std::size_t heldBefore) {
    current_.clear();
    peaks_.clear();
    before_ = heldBefore;
    last_ = Clock::now();
  }
  // Keeps the stage times of the run just ended.
  void keep() { runs_.push_back(current_); }
  // The largest peak of the stages of the last run (above the bytes held before it), and the
  // name of the stage that had it.
  std::size_t peak(int speed, std::string& stage) const {
    std::size_t best = 0;
    for (std::size_t i = 0; i < peaks_.size(); ++i) {
      if (peaks_[i] - before_ <= best) continue;
      best = peaks_[i] - before_;
      stage = vorn::bench::stageName(int(i), speed);
    }
    return best;
  }
  // The median time of each stage over the runs, in milliseconds, as counters.
  void report(benchmark::State& state, int speed) const {
    if (runs_.empty()) return;
    for (std::size_t i = 0; i < runs_.front().size(); ++i) {
      std::vector<double> times;
      for (const auto& run : runs_) times.push_back(i < run.size() ? run[i] : 0.0);
      state.counters[std::string("ms_") + (i < 10 ? "0" : "") + std::to_string(i) + "_" +
                     vorn::bench::stageName(int(i), speed)] = median(times) * 1e3;
    }
  }

 private:
  std::vector<double> current_;
  std::vector<std::size_t> peaks_;
  std::size_t before_ = 0;
  std::vector<std::vector<double>> runs_;
  Clock::time_point last_;
};

void setThreadsOf(benchmark::State& state) {
  vorn::setThreadCount(int(state.range(1)));
  state.counters["threads"] = vorn::threadCount();
}

// The largest peak of the runs above the bytes held before each, and the stage where it was.
class RunPeak {
 public:
  // Before a run: the bytes held now, and a new peak.
  void start() {
    before_ = vorn::bench::heapInUse();
    vorn::bench::resetHeapPeak();
  }
  std::size_t before() const { return before_; }
  // After a run, with the stage peaks of its clock.
  void end(const StageClock& stages) {
    std::string stage;
    const std::size_t stagePeak = stages.peak(0, stage);
    if (stagePeak > peak_) peak_ = stagePeak, stage_ = stage;
    if (vorn::bench::heapPeak() - before_ > peak_) {
      peak_ = vorn::bench::heapPeak() - before_, stage_ = "after the last stage";
    }
  }
  void report(benchmark::State& state, std::size_t pixels) const {
    if (pixels != 0) state.counters["peak_B_per_px"] = double(peak_) / double(pixels);
    state.SetLabel("peak in " + stage_);
  }

 private:
  std::size_t before_ = 0, peak_ = 0;
  std::string stage_;
};

// The chain of argument 2 when there is one: 1 refined (the default), 0 classic.
void setChainOf(benchmark::State& state) {
  vorn::setRefinedDetection(state.range(2) != 0);
  state.counters["refined"] = vorn::refinedDetection();
}

void WholeRun(benchmark::State& state) {
  const auto width = std::uint32_t(state.range(0));
  const std::string photo = vorn::bench::picturePath(width, true, ".jpg");
  setThreadsOf(state);
  setChainOf(state);
  vorn::setComputingSpeed(vorn::ComputingSpeed::NORMAL);
  vorn::bench::installBoxBuildingEditor();
  static vorn::testing::TempDir dir;
  const std::string sceneFile = dir.file("scene.vorn");
  StageClock stages;
  std::vector<double> runs, loads, writes;
  std::size_t pixels = 0;
  RunPeak peak;
  for (auto _ : state) {
    vorn::imageList().clear();
    peak.start();
    const Clock::time_point start = Clock::now();
    vorn::imageList().add(photo.c_str());
    loads.push_back(secondsSince(start));
    vorn::TipScene scene;
    stages.start(peak.before());
    const bool done = vorn::processScene(
        scene, vorn::PROCESS_DETECT | vorn::PROCESS_EDIT_POLYGONS | vorn::PROCESS_TEXTURES);
    stages.keep();
    const Clock::time_point written = Clock::now();
    const bool saved = done && vorn::writeSceneFile(sceneFile, scene);
    writes.push_back(secondsSince(written));
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    runs.push_back(seconds);
    if (!saved) {
      state.SkipWithError(vorn::statusMessage(vorn::takeStatus()));
      break;
    }
    pixels = vorn::imageList().entry(0)->width * std::size_t(vorn::imageList().entry(0)->height);
    peak.end(stages);
  }
  vorn::imageList().clear();
  vorn::setEditPolygonsCallback(nullptr);
  vorn::setRefinedDetection(true);
  stages.report(state, 0);
  state.counters["median_ms"] = median(runs) * 1e3;
  state.counters["ms_load"] = median(loads) * 1e3;
  state.counters["ms_write"] = median(writes) * 1e3;
  peak.report(state, pixels);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The detection alone (the photograph already in the list, so not in its peak), on the scaled
// shared photograph.
void Detection(benchmark::State& state) {
  const auto width = std::uint32_t(state.range(0));
  vorn::bench::loadPicture(width, false, ".jpg");
  setThreadsOf(state);
  setChainOf(state);
  vorn::setComputingSpeed(vorn::ComputingSpeed::NORMAL);
  StageClock stages;
  std::vector<double> runs;
  RunPeak peak;
  for (auto _ : state) {
    vorn::TipScene scene;
    peak.start();
    stages.start(peak.before());
    const Clock::time_point start = Clock::now();
    const bool done = vorn::processScene(scene, vorn::PROCESS_DETECT);
    const double seconds = secondsSince(start);
    stages.keep();
    state.SetIterationTime(seconds);
    runs.push_back(seconds);
    if (!done) {
      state.SkipWithError(vorn::statusMessage(vorn::takeStatus()));
      break;
    }
    peak.end(stages);
  }
  peak.report(state, std::size_t(width) * (width * 3 / 4));
  vorn::imageList().clear();
  vorn::setRefinedDetection(true);
  stages.report(state, 0);
  state.counters["median_ms"] = median(runs) * 1e3;
}

constexpr std::int64_t ALL_PROCESSORS = 0;
const std::vector<std::int64_t> THREADS = {1, 2, 4, 8, ALL_PROCESSORS};
const std::vector<std::int64_t> CHAINS = {1, 0};

BENCHMARK(WholeRun)
    ->ArgsProduct({{640}, THREADS, CHAINS})
    ->ArgNames({"width", "threads", "refined"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(WholeRun)
    ->ArgsProduct({{4000}, THREADS, CHAINS})
    ->ArgNames({"width", "threads", "refined"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(WholeRun)
    ->ArgsProduct({{8000}, THREADS, CHAINS})
    ->ArgNames({"width", "threads", "refined"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Detection)
    ->ArgsProduct({{4000}, {1, 8, ALL_PROCESSORS}, CHAINS})
    ->ArgNames({"width", "threads", "refined"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(Detection)
    ->ArgsProduct({{8000}, {ALL_PROCESSORS}, CHAINS})
    ->ArgNames({"width", "threads", "refined"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
