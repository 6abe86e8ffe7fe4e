// The whole pipeline on a 640 x 480 photograph and on a 4000 x 3000 one at each computing
// speed: milliseconds per photograph, the time of every stage, edge points and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_pictures.h"
#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// The edge point count, read from the caption of the accumulator picture.
long edgePoints(vorn::TipScene& scene) {
  // Stays -1 when no caption matches, and is then reported as it is.
  long points = -1;
  vorn::setIntermediateResults(vorn::SHOW_POLAR_HOUGH);
  vorn::setShowImageCallback([&](const vorn::Image&, const char* caption) {
    // %*d skips the picture's number without storing it. A caption with other words stops matching
    // before %ld, so it leaves points alone.
    std::sscanf(caption, "Image %*d : Polar Hough transform, %ld points", &points);
    return true;
  });
  (void)vorn::processScene(scene, vorn::PROCESS_DETECT);
  vorn::takeStatus();
  vorn::setIntermediateResults(0);
  // The callback holds a reference to the local points, so it must be gone before this function
  // returns.
  vorn::setShowImageCallback(nullptr);
  return points;
}

void runPipeline(benchmark::State& state, std::uint32_t width, std::uint32_t flags) {
  const int speed = int(state.range(0));
  const bool whole = (flags & vorn::PROCESS_TEXTURES) != 0;
  vorn::bench::loadPicture(width, whole);
  vorn::setComputingSpeed(vorn::ComputingSpeed(speed));
  vorn::bench::installBoxBuildingEditor();
  vorn::TipScene scene;
  std::vector<double> stageSeconds;
  Clock::time_point last;
  // Each progress call closes a stage: entry i is the time since the previous call, or since the
  // start of the run for entry 0. Work after the last call is in the benchmark's total but in no
  // stage.
  vorn::setProgressCallback([&](float) {
    const Clock::time_point now = Clock::now();
    stageSeconds.push_back(std::chrono::duration<double>(now - last).count());
    last = now;
  });
  std::vector<double> totals;
  for (auto _ : state) {
    stageSeconds.clear();
    // Keeps push_back from reallocating inside the timed run, up to 32 stages.
    stageSeconds.reserve(32);
    last = Clock::now();
    const bool ok = vorn::processScene(scene, flags);
    if (!ok) {
      state.SkipWithError(vorn::statusMessage(vorn::takeStatus()));
      break;
    }
    // Grows to the longest run seen; a stage that a run did not report adds nothing.
    if (totals.size() < stageSeconds.size()) totals.resize(stageSeconds.size(), 0.0);
    for (std::size_t i = 0; i < stageSeconds.size(); ++i) totals[i] += stageSeconds[i];
  }
  // The callback refers to locals, and edgePoints below runs the pipeline again.
  vorn::setProgressCallback(nullptr);
  const double iterations = double(state.iterations());
  // Mean per run: 0.6 s summed over 3 runs gives 200 ms. The index keeps the counter names
  // distinct even where two stages share a name.
  for (std::size_t i = 0; i < totals.size(); ++i) {
    state.counters[std::string("ms_") + std::to_string(i) + "_" + vorn::bench::stageName(int(i), speed)] =
        totals[i] / iterations * 1e3;
  }
  // Counted before edgePoints, which processes the same scene again with detection alone.
  int textures = 0;
  for (const auto& texture : scene.textures) textures += texture ? 1 : 0;
  state.counters["textures"] = textures;
  // An extra detection after the loop, so showing the intermediate picture costs the timings
  // nothing. It does come before the memory reading below.
  state.counters["edge_points"] = double(edgePoints(scene));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process and never falls, so a
  // benchmark run after a larger one shows at least that one's peak.
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
  vorn::setEditPolygonsCallback(nullptr);
}

void Detect640(benchmark::State& state) { runPipeline(state, 640, vorn::PROCESS_DETECT); }
void WholeRun640(benchmark::State& state) {
  runPipeline(state, 640,
              vorn::PROCESS_DETECT | vorn::PROCESS_EDIT_POLYGONS | vorn::PROCESS_TEXTURES);
}
void Detect4000(benchmark::State& state) { runPipeline(state, 4000, vorn::PROCESS_DETECT); }
void WholeRun4000(benchmark::State& state) {
  runPipeline(state, 4000,
              vorn::PROCESS_DETECT | vorn::PROCESS_EDIT_POLYGONS | vorn::PROCESS_TEXTURES);
}

BENCHMARK(Detect640)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeRun640)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Detect4000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WholeRun4000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
