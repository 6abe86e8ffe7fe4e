// The whole pipeline on a 640 x 480 photograph and on a 4000 x 3000 one at each computing
// speed: milliseconds per photograph, the time of every stage, edge points and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"
#include "testing/photos.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A photograph scaled up bilinearly, so the large case has a photograph's content.
vorn::Image scaled(const vorn::Image& source, std::uint32_t width, std::uint32_t height) {
  vorn::Image out(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    const double sy = (y + 0.5) * source.height / height - 0.5;
    const std::uint32_t y0 = std::uint32_t(std::max(0.0, sy));
    const std::uint32_t y1 = std::min(y0 + 1, source.height - 1);
    const double fy = std::max(0.0, sy - y0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const double sx = (x + 0.5) * source.width / width - 0.5;
      const std::uint32_t x0 = std::uint32_t(std::max(0.0, sx));
      const std::uint32_t x1 = std::min(x0 + 1, source.width - 1);
      const double fx = std::max(0.0, sx - x0);
      for (int c = 0; c < 3; ++c) {
        const double top = source.rows[y0][3 * x0 + c] * (1 - fx) + source.rows[y0][3 * x1 + c] * fx;
        const double bottom =
            source.rows[y1][3 * x0 + c] * (1 - fx) + source.rows[y1][3 * x1 + c] * fx;
        out.rows[y][3 * x + c] = std::uint8_t(top * (1 - fy) + bottom * fy + 0.5);
      }
    }
  }
  return out;
}

// The whole runs use a synthetic room, whose box distances are known, so that the textures of
// all five walls are really cut; detection alone uses a real photograph.
const vorn::testing::SyntheticRoom& benchRoom() {
  static const vorn::testing::SyntheticRoom room = [] {
    vorn::testing::SyntheticRoom r;
    vorn::testing::paintTiles(r);
    return r;
  }();
  return room;
}

vorn::testing::SyntheticCamera benchCamera(std::uint32_t width) {
  vorn::testing::SyntheticCamera camera;
  camera.width = width;
  camera.height = width * 3 / 4;
  camera.focalLength = vorn::testing::focalLengthForFov(60.0);
  camera.rotation = vorn::testing::cameraRotation(30.0, 15.0, 0.0);
  return camera;
}

// Puts the photograph of the given size alone into the image list.
void loadPhotograph(std::uint32_t width, bool synthetic) {
  static vorn::testing::TempDir dir;
  const std::string path =
      dir.file((synthetic ? "room-" : "photo-") + std::to_string(width) + ".png");
  if (synthetic) {
    vorn::testing::renderRoom(benchRoom(), benchCamera(width), width > 1000 ? 1 : 2).saveImage(path.c_str());
  } else {
    vorn::Image photo(1, 1, 24);
    photo.loadImage(vorn::testing::photoPath("P1020841.jpg").c_str());
    photo.convertToRgb24();
    if (width != photo.width) {
      scaled(photo, width, width * 3 / 4).saveImage(path.c_str());
    } else {
      photo.saveImage(path.c_str());
    }
  }
  vorn::imageList().clear();
  vorn::imageList().add(path.c_str());
}

const char* stageName(int step, int speed) {
  static const char* fixed[] = {"floats", "edges", "threshold", "polarHough", "highPass",
                                "mainLines", "hemisphere", "vanishingPoints", "calibration",
                                "edit", "textures"};
  if (step == 0) return "gray";
  if (step <= speed) return step == 1 ? "halving1" : "halving2";
  return fixed[step - 1 - speed];
}

// The edge point count, read from the caption of the accumulator picture.
long edgePoints(vorn::TipScene& scene) {
  long points = -1;
  vorn::setIntermediateResults(vorn::SHOW_POLAR_HOUGH);
  vorn::setShowImageCallback([&](const vorn::Image&, const char* caption) {
    std::sscanf(caption, "Image %*d : Polar Hough transform, %ld points", &points);
    return true;
  });
  (void)vorn::processScene(scene, vorn::PROCESS_DETECT);
  vorn::takeStatus();
  vorn::setIntermediateResults(0);
  vorn::setShowImageCallback(nullptr);
  return points;
}

void runPipeline(benchmark::State& state, std::uint32_t width, std::uint32_t flags) {
  const int speed = int(state.range(0));
  const bool whole = (flags & vorn::PROCESS_TEXTURES) != 0;
  loadPhotograph(width, whole);
  vorn::setComputingSpeed(vorn::ComputingSpeed(speed));
  // The editor's OK with the room's own distances.
  vorn::setEditPolygonsCallback([](vorn::TipScene& scene, vorn::Image&, int, int) {
    vorn::buildBox(scene);
    return true;
  });
  vorn::TipScene scene;
  std::vector<double> stageSeconds;
  Clock::time_point last;
  vorn::setProgressCallback([&](float) {
    const Clock::time_point now = Clock::now();
    stageSeconds.push_back(std::chrono::duration<double>(now - last).count());
    last = now;
  });
  std::vector<double> totals;
  for (auto _ : state) {
    stageSeconds.clear();
    stageSeconds.reserve(32);
    last = Clock::now();
    const bool ok = vorn::processScene(scene, flags);
    if (!ok) {
      state.SkipWithError(vorn::statusMessage(vorn::takeStatus()));
      break;
    }
    if (totals.size() < stageSeconds.size()) totals.resize(stageSeconds.size(), 0.0);
    for (std::size_t i = 0; i < stageSeconds.size(); ++i) totals[i] += stageSeconds[i];
  }
  vorn::setProgressCallback(nullptr);
  const double iterations = double(state.iterations());
  for (std::size_t i = 0; i < totals.size(); ++i) {
    state.counters[std::string("ms_") + std::to_string(i) + "_" + stageName(int(i), speed)] =
        totals[i] / iterations * 1e3;
  }
  int textures = 0;
  for (const auto& texture : scene.textures) textures += texture ? 1 : 0;
  state.counters["textures"] = textures;
  state.counters["edge_points"] = double(edgePoints(scene));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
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
