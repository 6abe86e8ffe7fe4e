// Building the box of five rectangles.
#include "scene/box.h"

namespace vorn {

namespace {
// Background, left wall, right wall, floor, ceiling: counter-clockwise seen from inside.
constexpr std::int32_t POLYGON_CORNERS[5][4] = {
    {0, 1, 2, 3}, {4, 0, 3, 7}, {1, 5, 6, 2}, {1, 0, 4, 5}, {3, 2, 6, 7}};
}  // namespace

void buildBox(TipSceneRecord& scene) {
  const float left = scene.leftWallDistance, right = scene.rightWallDistance;
  const float floor = scene.floorDistance, ceiling = scene.ceilingDistance;
  const float back = scene.backgroundDistance;
  // Corners 0 to 3 go round the back wall from the lower left, and corner i + 4 lies straight in
  // front of corner i at z = 0. POLYGON_CORNERS indexes this order, so the two must change
  // together.
  const float corners[8][3] = {{-left, -floor, -back}, {right, -floor, -back},
                               {right, ceiling, -back}, {-left, ceiling, -back},
                               {-left, -floor, 0.0f},  {right, -floor, 0.0f},
                               {right, ceiling, 0.0f}, {-left, ceiling, 0.0f}};
  const float* r = scene.rotation;
  for (int i = 0; i < 8; ++i) {
    const double x = corners[i][0], y = corners[i][1], z = corners[i][2];
    for (int axis = 0; axis < 3; ++axis) {
      scene.boxVertices[i][axis] = corners[i][axis];
      // Each row of the rotation times the corner, summed in double and rounded to float once; the
      // general rotation in box_test.cpp is compared exactly and depends on this.
      scene.sceneVertices[i][axis] =
          float(r[3 * axis] * x + r[3 * axis + 1] * y + r[3 * axis + 2] * z);
    }
  }
  for (int p = 0; p < 5; ++p) {
    for (int k = 0; k < 4; ++k) scene.polygons[p][k] = POLYGON_CORNERS[p][k];
  }
}

}  // namespace vorn
