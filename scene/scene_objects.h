// The scene's foreground objects as a whole: placed through the scene's camera, cut out of the
// photograph, and taken out of the walls they stand in front of.
#pragma once

#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"
#include "scene/foreground_object.h"

namespace vorn {

// Places every object of the scene, in order. True when each was placed; on the first refusal
// false with status 5 and a detail naming the object ("object 2: ..."), `placed` unchanged.
[[nodiscard]] bool placeSceneObjects(const TipScene& scene, std::vector<ForegroundObject>& placed);

// After the five textures were cut from `photograph`: gives each object its RGBA cut-out
// (scene.objectTextures, one per object) and fills what the objects hide in the wall textures
// from the surroundings. A scene without objects is left as it is. On a refusal (an object
// that cannot be placed through this camera, a texture that cannot be cut) false with the
// status pending and no object textures; the walls are filled only once every object is cut.
[[nodiscard]] bool cutObjectTextures(TipScene& scene, const Image& photograph);

}  // namespace vorn
