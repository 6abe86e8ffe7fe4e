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

// A flat gray panel standing on the tiled floor, seen by a camera panned 15 and tilted -12
// degrees with a 60 degree field of view at the given size: the room, the camera and its
// photograph.
struct PanelRoom {
  SyntheticRoom room;
  SyntheticCamera camera;
  Image photo{1, 1, 24};

  explicit PanelRoom(std::uint32_t width = 640, std::uint32_t height = 480) {
    paintTiles(room);
    room.block = SyntheticBlock{-6.0, -45.0, 14.0, 0.0, 16.0, 15.0};
    camera.width = width;
    camera.height = height;
    camera.focalLength = focalLengthForFov(60.0);
    camera.rotation = cameraRotation(15.0, -12.0, 0.0);
    photo = renderRoom(room, camera);
  }
};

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
