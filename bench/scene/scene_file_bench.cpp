// Time to write a scene file: without textures, and with five 1024 x 1024 textures (their JPEG
// encoding included), in milliseconds per file and megabytes written per second.
#include <benchmark/benchmark.h>

#include "scene/box.h"
#include "scene/scene_file.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace {

void prepare(vorn::TipScene& scene, std::uint32_t textureSide) {
  vorn::resetSceneForDetection(scene);
  scene.imageWidth = 4000, scene.imageHeight = 3000;
  scene.focalLength = 1.7f, scene.detectedFov = 60.0f;
  vorn::buildBox(scene);
  if (textureSide == 0) return;
  for (std::size_t p = 0; p < scene.textures.size(); ++p) {
    // Photograph-like content: smooth shading with fine detail, which JPEG cannot drop.
    scene.textures[p] = std::make_unique<vorn::Image>(vorn::testing::makeRgbImage(
        textureSide, textureSide, [p](std::uint32_t x, std::uint32_t y) {
          const std::uint32_t detail = (x * 13 + y * 7 + std::uint32_t(p) * 29) % 17;
          return ((x / 4 + detail) & 0xFF) << 16 | ((y / 4 + detail) & 0xFF) << 8 |
                 (((x + y) / 8) & 0xFF);
        }));
  }
}

void WriteSceneFile(benchmark::State& state) {
  vorn::TipScene scene;
  prepare(scene, std::uint32_t(state.range(0)));
  vorn::testing::TempDir dir;
  const std::string path = dir.file("scene.vorn");
  for (auto _ : state) {
    if (!vorn::writeSceneFile(path, scene)) {
      state.SkipWithError("the scene file could not be written");
      return;
    }
  }
  const double bytes = double(vorn::testing::readFileBytes(path).size());
  state.counters["file_bytes"] = bytes;
  state.counters["MB_written"] =
      benchmark::Counter(bytes * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(WriteSceneFile)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
