// The scene's foreground objects: placement of all, their cut-outs, the walls behind them.
#include "scene/scene_objects.h"

#include <string>

#include "core/status.h"
#include "scene/object_texture.h"

namespace vorn {

bool placeSceneObjects(const TipScene& scene, std::vector<ForegroundObject>& placed) {
  // Filled apart from the caller's vector and moved out only after the loop, which is what keeps
  // `placed` unchanged on a refusal.
  std::vector<ForegroundObject> objects(scene.objects.size());
  for (std::size_t i = 0; i < scene.objects.size(); ++i) {
    if (!placeObject(scene.record(), scene.objects[i].points, objects[i])) {
      // Counts from 1, so index 1 is reported as object 2, and keeps the detail already set as the
      // ending.
      setStatusDetail("object " + std::to_string(i + 1) + ": " + statusDetail());
      return false;
    }
  }
  placed = std::move(objects);
  return true;
}

bool cutObjectTextures(TipScene& scene, const Image& photograph) {
  scene.objectTextures.clear();
  if (scene.objects.empty()) return true;
  std::vector<ForegroundObject> placed;
  if (!placeSceneObjects(scene, placed)) return false;

  const ObjectCamera camera = objectCamera(scene.record());
  std::vector<std::unique_ptr<Image>> cutOuts(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!extractObjectTexture(camera, placed[i], photograph, cutOuts[i])) return false;
  }
  // The cut-outs are still local here, so a failure leaves objectTextures empty from the clear
  // above.
  if (!removeObjectsFromWalls(scene, placed)) return false;
  scene.objectTextures = std::move(cutOuts);
  return true;
}

}  // namespace vorn
