// Cutting a foreground object out at the default texture size: placing it, its RGBA cut-out,
// and the walls it hides filled, on a 1600 x 1200 photograph of a synthetic room with a block.
#include <benchmark/benchmark.h>

#include <vector>

#include "scene/object_texture.h"
#include "scene/scene_objects.h"
#include "testing/block_scene.h"

namespace {

using BlockRoom = vorn::testing::PanelRoom;

const BlockRoom& blockRoom() {
  static const BlockRoom room(1600, 1200);
  return room;
}

// The whole of it, as a texture run does after the five textures.
void CutObjectTextures(benchmark::State& state) {
  const BlockRoom& r = blockRoom();
  for (auto _ : state) {
    state.PauseTiming();
    vorn::TipScene scene;
    if (!vorn::testing::makeBlockScene(r.room, r.camera, r.photo, scene)) {
      state.SkipWithError("no scene");
      return;
    }
    state.ResumeTiming();
    if (!vorn::cutObjectTextures(scene, r.photo)) {
      state.SkipWithError("the object was not cut");
      return;
    }
  }
}
BENCHMARK(CutObjectTextures)->Unit(benchmark::kMillisecond);

// Its parts, on the scene with its one object placed: the cut-out alone, and the hidden texels
// of the five walls.
struct PlacedBlock {
  vorn::TipScene scene;
  std::vector<vorn::ForegroundObject> placed;
  vorn::ObjectCamera camera{};
  bool ready = false;
  PlacedBlock() {
    const BlockRoom& r = blockRoom();
    ready = vorn::testing::makeBlockScene(r.room, r.camera, r.photo, scene) &&
            vorn::placeSceneObjects(scene, placed);
    camera = vorn::objectCamera(scene.record());
  }
};

void ObjectCutOut(benchmark::State& state) {
  const PlacedBlock block;
  if (!block.ready) return state.SkipWithError("no scene");
  for (auto _ : state) {
    std::unique_ptr<vorn::Image> texture;
    if (!vorn::extractObjectTexture(block.camera, block.placed[0], blockRoom().photo, texture))
      return state.SkipWithError("no cut-out");
    benchmark::DoNotOptimize(texture.get());
  }
}
BENCHMARK(ObjectCutOut)->Unit(benchmark::kMillisecond);

void HiddenTexelsOfTheWalls(benchmark::State& state) {
  const PlacedBlock block;
  if (!block.ready) return state.SkipWithError("no scene");
  const vorn::TipScene& scene = block.scene;
  for (auto _ : state) {
    for (int wall = 0; wall < vorn::POLYGON_COUNT; ++wall) {
      const vorn::Image* texture = scene.textures[std::size_t(wall)].get();
      if (texture == nullptr) continue;
      const std::int32_t* c = scene.polygons[wall];
      benchmark::DoNotOptimize(vorn::hiddenTexels(
          block.camera, block.placed[0], scene.sceneVertices[c[0]], scene.sceneVertices[c[1]],
          scene.sceneVertices[c[3]], texture->width, texture->height,
          vorn::HIDDEN_MARGIN_PIXELS));
    }
  }
}
BENCHMARK(HiddenTexelsOfTheWalls)->Unit(benchmark::kMillisecond);

}  // namespace
