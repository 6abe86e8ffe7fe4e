// The values a project file brings after its image names, and the one check that refuses those
// processing or drawing cannot run with safely while accepting whatever the program can store.
#pragma once

#include <cstdint>
#include <vector>

#include "app/project_file.h"
#include "core/image_limits.h"
#include "core/settings.h"
#include "core/tip_scene.h"
#include "scene/foreground_object.h"

namespace vorn {

// A project's settings block and TIP block, scene record, bits and view, as decoded.
struct ProjectContents {
  Settings settings;
  TipSceneRecord scene{};
  std::uint32_t intermediateResults = 0;
  ViewState view;
  std::vector<ObjectOutline> objects;
};

// Lowest and highest coordinate of an object's point: the continuous pixel coordinates of the
// largest photograph the tool takes, edges included.
constexpr double MIN_OBJECT_COORDINATE = 0.0;
constexpr double MAX_OBJECT_COORDINATE = double(MAX_IMAGE_SIDE);

// True when a project can store the outlines: at most PROJECT_MAX_OBJECTS, each of
// MIN_OBJECT_POINTS to PROJECT_MAX_OBJECT_POINTS points whose coordinates are numbers from
// MIN_OBJECT_COORDINATE to MAX_OBJECT_COORDINATE.
bool objectOutlinesAreStorable(const std::vector<ObjectOutline>& objects);

// Hemisphere accumulators above this many cells (1 GiB of 32-bit cells) are refused; the
// largest a project can hold, 9999 x 9999 cells with a window of 15, needs 100 million.
constexpr long long MAX_HEMISPHERE_CELLS = 1LL << 28;

// False when any value is one that the option dialogs cannot store or that processing or
// drawing cannot run with safely:
// - a setting outside what the dialogs can store (the `stored` bounds of the settings table:
//   angleResolution 0 to 9999, azimuthCells 1 to 9999, maxTextureSize a power of two from 64
//   to 4096, any float setting infinite or NaN, ...);
// - a hemisphere accumulator of (azimuthCells + w - 1) x (elevationCells + w - 1) cells above
//   MAX_HEMISPHERE_CELLS;
// - a polygon corner index outside 0..7;
// - an infinite or NaN float in the scene record (corners, focal length, field of view,
//   rotation, distances) or in the view (camera position and angles);
// - outlines objectOutlinesAreStorable refuses.
// Everything else is accepted, so values typed into the dialogs and stored before their field
// was clamped still reopen, and so do levels out of order.
bool projectContentsAreSafe(const ProjectContents& contents);

}  // namespace vorn
