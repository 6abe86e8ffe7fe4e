// A run over a list of three 12-megapixel photographs at Normal on every processor (detection,
// box and textures of each): whether the work buffers of the first image serve the next ones.
// Counters: the median milliseconds, system milliseconds and minor page faults of the first image and of each later
// one (an image ends with its textures' progress step), the run's resident peak in MB and the
// peak of the bytes held through operator new per pixel of one photograph.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/scaling/counting_allocator.h"
#include "bench/support/bench_pictures.h"
#include "core/callbacks.h"
#include "core/image_list.h"
#include "core/parallel.h"
#include "core/settings.h"
#include "core/status.h"
#include "pipeline/image_run.h"
#include "pipeline/process_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t WIDTH = 4000;
constexpr std::size_t IMAGES = 3;

struct Mark {
  Clock::time_point time;
  long faults;
  double systemSeconds;  // the kernel's time for this process: page faults, zeroing, mapping
};

Mark now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {Clock::now(), usage.ru_minflt,
          double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6};
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void ImageListRun(benchmark::State& state) {
  const std::string photo = vorn::bench::picturePath(WIDTH, true, ".jpg");
  vorn::setThreadCount(0);
  vorn::setComputingSpeed(vorn::ComputingSpeed::NORMAL);
  vorn::imageList().clear();
  for (std::size_t i = 0; i < IMAGES; ++i) vorn::imageList().add(photo.c_str());
  // Each image's detection steps, then the editor's and the textures' steps.
  const std::uint32_t steps = vorn::detectionSteps(vorn::currentSettings()) + 2;
  std::vector<Mark> marks;
  std::uint32_t reports = 0;
  vorn::setProgressCallback([&](float) {
    if (++reports % steps == 0) marks.push_back(now());
  });
  vorn::bench::installBoxBuildingEditor();
  std::vector<double> firstMs, laterMs, firstFaults, laterFaults, firstSystem, laterSystem;
  std::size_t peak = 0;
  for (auto _ : state) {
    vorn::TipScene scene;
    marks.clear();
    reports = 0;
    const std::size_t before = vorn::bench::heapInUse();
    vorn::bench::resetHeapPeak();
    marks.push_back(now());
    const bool done = vorn::processScene(
        scene, vorn::PROCESS_DETECT | vorn::PROCESS_EDIT_POLYGONS | vorn::PROCESS_TEXTURES);
    const Mark end = now();
    state.SetIterationTime(std::chrono::duration<double>(end.time - marks.front().time).count());
    vorn::destroyTextures(scene);
    if (!done || marks.size() != IMAGES + 1) {
      state.SkipWithError(vorn::statusMessage(vorn::takeStatus()));
      break;
    }
    peak = std::max(peak, vorn::bench::heapPeak() - before);
    for (std::size_t i = 1; i <= IMAGES; ++i) {
      const double ms = std::chrono::duration<double>(marks[i].time - marks[i - 1].time).count();
      const double faults = double(marks[i].faults - marks[i - 1].faults);
      (i == 1 ? firstMs : laterMs).push_back(ms * 1e3);
      (i == 1 ? firstFaults : laterFaults).push_back(faults);
      const double system = marks[i].systemSeconds - marks[i - 1].systemSeconds;
      (i == 1 ? firstSystem : laterSystem).push_back(system * 1e3);
    }
  }
  vorn::imageList().clear();
  vorn::setEditPolygonsCallback(nullptr);
  vorn::setProgressCallback(nullptr);
  state.counters["first_ms"] = medianOf(firstMs);
  state.counters["later_ms"] = medianOf(laterMs);
  state.counters["first_faults"] = medianOf(firstFaults);
  state.counters["later_faults"] = medianOf(laterFaults);
  state.counters["first_sys_ms"] = medianOf(firstSystem);
  state.counters["later_sys_ms"] = medianOf(laterSystem);
  state.counters["peak_B_per_px"] = double(peak) / (double(WIDTH) * (WIDTH * 3 / 4));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(ImageListRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
