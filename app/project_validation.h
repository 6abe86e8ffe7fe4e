// The values a project file brings after its image names, and the one check that refuses those
// processing or drawing cannot run with safely while accepting whatever the program can store.
#pragma once

#include <cstdint>

#include "app/project_file.h"
#include "core/settings.h"
#include "core/tip_scene.h"

namespace vorn {

// A project's settings block and TIP block, scene record, bits and view, as decoded.
struct ProjectContents {
  Settings settings;
  TipSceneRecord scene{};
  std::uint32_t intermediateResults = 0;
  ViewState view;
};

// Hemisphere accumulators above this many cells (1 GiB of 32-bit cells) are refused; the
// largest the dialogs can ask for, 9999 x 9999 cells with a window of 15, needs 100 million.
constexpr long long MAX_HEMISPHERE_CELLS = 1LL << 28;

// False when any value is one that processing or drawing cannot run with safely:
// - edgeFilter not 0, 1 or 2; thresholdMode not 0 or 1; computingSpeed not 0, 1 or 2;
// - angleResolution below 0;
// - azimuthCells or elevationCells below 1, filterWindowSize even or below 3, or a hemisphere
//   accumulator of (azimuthCells + w - 1) x (elevationCells + w - 1) cells above
//   MAX_HEMISPHERE_CELLS;
// - maxTextureSize not a positive power of two, or above 8192: a texture of a larger side would
//   be larger than the largest picture the tool takes (MAX_IMAGE_PIXELS);
// - a float setting (dericheAlpha, lowLevel, highLevel, polarHoughThreshold,
//   maxDistanceFromFiniteVp, infiniteVpAngle, fieldOfView) that is infinite or NaN;
// - a polygon corner index outside 0..7;
// - an infinite or NaN float in the scene record (corners, focal length, field of view,
//   rotation, distances) or in the view (camera position and angles).
// Everything else is accepted, so values typed into the dialogs and stored before their field
// was clamped still reopen.
bool projectContentsAreSafe(const ProjectContents& contents);

}  // namespace vorn
