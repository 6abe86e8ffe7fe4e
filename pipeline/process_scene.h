// processScene: the whole chain from the photographs of the image list to the textured scene,
// with progress reports, intermediate pictures and the status code of the first failure.
#pragma once

#include <cstdint>

#include "core/tip_scene.h"

namespace vorn {

// Flags of a run.
constexpr std::uint32_t PROCESS_DETECT = 1;         // reset the scene; edges, lines, vanishing
                                                    // points and calibration per image
constexpr std::uint32_t PROCESS_EDIT_POLYGONS = 2;  // per image: the edit-polygons callback
constexpr std::uint32_t PROCESS_TEXTURES = 4;       // per image: extract the five textures

// Runs the requested steps over every image of imageList(). True when every image went through
// every step and no status code is pending at the end; false with the status left pending.
// Nothing is done while a status code is already pending.
bool processScene(TipScene& scene, std::uint32_t flags);

}  // namespace vorn
