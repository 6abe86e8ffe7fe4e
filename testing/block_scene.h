// The scene a photograph of a synthetic room with a block gives when everything about it is
// known: the true calibration, the box, the five wall textures, and the block's outline as the
// scene's one foreground object.
#pragma once

#include "core/image.h"
#include "core/tip_scene.h"
#include "scene/box.h"
#include "scene/textures.h"
#include "testing/synthetic_room.h"

namespace vorn::testing {

// The block's outline in the photograph as an object's outline.
inline ObjectOutline blockObject(const SyntheticRoom& room, const SyntheticCamera& camera) {
  ObjectOutline outline;
  for (const auto& p : blockOutline(room, camera)) outline.points.push_back({p[0], p[1]});
  return outline;
}

// Fills `scene` from the room's photograph; false when its textures cannot be cut.
inline bool makeBlockScene(const SyntheticRoom& room, const SyntheticCamera& camera,
                           const Image& photo, TipScene& scene) {
  putTrueCalibration(scene, room, camera);
  buildBox(scene);
  if (!extractTextures(scene, photo)) return false;
  scene.objects = {blockObject(room, camera)};
  return true;
}

}  // namespace vorn::testing
