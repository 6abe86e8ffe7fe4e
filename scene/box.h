// The scene box: eight corners from the five distances, turned into the camera frame by the
// calibrated rotation, and the five fixed polygons.
#pragma once

#include "core/tip_scene.h"

namespace vorn {

// Writes boxVertices, sceneVertices and polygons from the distances and rotation. Never fails;
// distances are used as they are (a negative one mirrors its wall).
void buildBox(TipSceneRecord& scene);

}  // namespace vorn
