// TipScene: the one Tour Into the Picture scene of the application. Its record is a file
// format of 364 bytes (stored byte for byte in the project file); the five textures are owned
// beside the record, whose five 32-bit texture slots stay zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/image.h"

namespace vorn {

constexpr int POLYGON_BACKGROUND = 0;
constexpr int POLYGON_LEFT_WALL = 1;
constexpr int POLYGON_RIGHT_WALL = 2;
constexpr int POLYGON_FLOOR = 3;
constexpr int POLYGON_CEILING = 4;
constexpr int POLYGON_COUNT = 5;

struct TipSceneRecord {
  float boxVertices[8][3];     // corners of the box, box frame
  float sceneVertices[8][3];   // the same corners turned by rotation (camera frame)
  std::int32_t polygons[5][4];  // corner indices: background, left, right, floor, ceiling
  // Where a 32-bit build kept its five texture pointers; always zero, in memory and in files.
  std::uint32_t textureSlots[5];
  float focalLength;           // units of half the image height
  float detectedFov;           // degrees
  float rotation[9];           // row-major; columns are the box axes in the camera frame
  float backgroundDistance;
  float leftWallDistance;
  float rightWallDistance;
  float floorDistance;
  float ceilingDistance;
  std::int32_t imageWidth;     // full size of the image processed last
  std::int32_t imageHeight;
};

static_assert(std::is_standard_layout_v<TipSceneRecord>);
static_assert(std::is_trivially_copyable_v<TipSceneRecord>);
static_assert(sizeof(TipSceneRecord) == 364);
static_assert(offsetof(TipSceneRecord, boxVertices) == 0);
static_assert(offsetof(TipSceneRecord, sceneVertices) == 96);
static_assert(offsetof(TipSceneRecord, polygons) == 192);
static_assert(offsetof(TipSceneRecord, textureSlots) == 272);
static_assert(offsetof(TipSceneRecord, focalLength) == 292);
static_assert(offsetof(TipSceneRecord, detectedFov) == 296);
static_assert(offsetof(TipSceneRecord, rotation) == 300);
static_assert(offsetof(TipSceneRecord, backgroundDistance) == 336);
static_assert(offsetof(TipSceneRecord, leftWallDistance) == 340);
static_assert(offsetof(TipSceneRecord, rightWallDistance) == 344);
static_assert(offsetof(TipSceneRecord, floorDistance) == 348);
static_assert(offsetof(TipSceneRecord, ceilingDistance) == 352);
static_assert(offsetof(TipSceneRecord, imageWidth) == 356);
static_assert(offsetof(TipSceneRecord, imageHeight) == 360);

// A point of the photograph in continuous pixel coordinates: pixel (i, j) covers [i, i+1) x
// [j, j+1), row 0 at the top, so pixel centres are at half-integers.
struct PixelPoint {
  double x;
  double y;
  bool operator==(const PixelPoint&) const = default;
};

// A foreground object as the user drew it: its outline over the photograph the scene was made
// from (the image processed last), in that photograph's full-size pixels, in drawing order.
struct ObjectOutline {
  std::vector<PixelPoint> points;
  bool operator==(const ObjectOutline&) const = default;
};

// The record plus its five owned textures (background, left wall, right wall, floor, ceiling),
// and the foreground objects standing in the box with their cut-out textures.
struct TipScene : TipSceneRecord {
  TipScene() : TipSceneRecord{} { focalLength = 1.0f; }
  TipScene(const TipScene&) = delete;
  TipScene& operator=(const TipScene&) = delete;

  TipSceneRecord& record() { return *this; }
  const TipSceneRecord& record() const { return *this; }

  std::array<std::unique_ptr<Image>, POLYGON_COUNT> textures;

  // The objects' outlines; a detection run keeps them (they belong to the photograph, not to
  // its camera), a new project or another scene file drops them.
  std::vector<ObjectOutline> objects;
  // One RGBA cut-out per object after a texture run (null for an object whose texture could
  // not be cut), empty before; destroyed with the five textures.
  std::vector<std::unique_ptr<Image>> objectTextures;
};

// Clears all 364 bytes, destroys the textures, forgets the objects and sets focalLength to 1.0
// (start, New project).
void clearScene(TipScene& scene);
// The reset before a detection run: vertices of the camera frame, polygons, textures,
// calibration and image size cleared, identity rotation, default distances; boxVertices and the
// objects' outlines kept.
void resetSceneForDetection(TipScene& scene);
// Destroys and forgets the five textures and the objects' textures.
void destroyTextures(TipScene& scene);
// True when the scene has box geometry: any coordinate of its first box corner is non-zero.
[[nodiscard]] bool hasBoxGeometry(const TipSceneRecord& record);

constexpr float DEFAULT_BACKGROUND_DISTANCE = 100.0f;
constexpr float DEFAULT_WALL_DISTANCE = 20.0f;

}  // namespace vorn
