// Texture extraction of five 1024 x 1024 textures out of a 4000 x 3000 photograph, in samples
// (texels) per second.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "scene/box.h"
#include "scene/textures.h"
#include "testing/image_fixtures.h"
#include "testing/synthetic_room.h"

namespace {

constexpr std::uint32_t WIDTH = 4000, HEIGHT = 3000;

const vorn::Image& photograph() {
  static const vorn::Image photo =
      vorn::testing::makeRgbImage(WIDTH, HEIGHT, [](std::uint32_t x, std::uint32_t y) {
        return ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF);
      });
  return photo;
}

// The default box seen by a camera turned a little from the background, so that each of the
// five polygons covers well over 1024 photograph pixels each way.
void buildScene(vorn::TipScene& scene) {
  vorn::testing::SyntheticRoom room;
  vorn::testing::SyntheticCamera camera;
  camera.width = WIDTH, camera.height = HEIGHT;
  camera.focalLength = vorn::testing::focalLengthForFov(60.0);
  camera.rotation = vorn::testing::cameraRotation(4.0, 3.0, 0.0);
  vorn::testing::putTrueCalibration(scene, room, camera);
  vorn::buildBox(scene);
}

void ExtractFiveTextures(benchmark::State& state) {
  vorn::setMaxTextureSize(1024);
  vorn::TipScene scene;
  buildScene(scene);
  const vorn::Image& photo = photograph();
  std::int64_t samples = 0;
  for (auto _ : state) {
    if (!vorn::extractTextures(scene, photo)) {
      state.SkipWithError("extraction failed");
      return;
    }
    samples = 0;
    for (const auto& texture : scene.textures) {
      if (texture) samples += std::int64_t(texture->width) * texture->height;
    }
    benchmark::DoNotOptimize(scene.textures[0]->pixels.get());
  }
  if (samples != 5 * 1024 * 1024) state.SkipWithError("the five textures are not 1024 x 1024");
  state.counters["samples_per_second"] =
      benchmark::Counter(double(samples) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["samples"] = double(samples);
}
BENCHMARK(ExtractFiveTextures)->Unit(benchmark::kMillisecond);

}  // namespace
