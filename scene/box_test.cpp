/*
 * Checks where buildBox puts the eight corners, how it turns them by the rotation, and that the
 * polygon table stays the same. Each test resets a scene, changes some distances or the rotation,
 * calls buildBox and reads back what it wrote. The reset has to come first, since it supplies the
 * values a test does not set. Corners are compared exactly, by bytes or by float equality, so even
 * a change in rounding fails. The last test derives the winding from cross products instead of a
 * table.
 */
#include "scene/box.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorn {
namespace {

// A separate copy of the table in box.cpp, so a change of corner order there fails here until both
// are changed.
constexpr std::int32_t POLYGONS[5][4] = {
    {0, 1, 2, 3}, {4, 0, 3, 7}, {1, 5, 6, 2}, {1, 0, 4, 5}, {3, 2, 6, 7}};

TEST(Box, DefaultsWithTheIdentityLeaveTheCornersAsTheyAre) {
  TipScene scene;
  resetSceneForDetection(scene);
  buildBox(scene);
  const float corner0[3] = {-20, -20, -100}, corner6[3] = {20, 20, 0};
  EXPECT_EQ(0, std::memcmp(scene.boxVertices[0], corner0, sizeof corner0));
  EXPECT_EQ(0, std::memcmp(scene.boxVertices[6], corner6, sizeof corner6));
  EXPECT_EQ(0, std::memcmp(scene.sceneVertices, scene.boxVertices, sizeof scene.boxVertices));
  EXPECT_EQ(0, std::memcmp(scene.polygons, POLYGONS, sizeof POLYGONS));
}

TEST(Box, CornersFollowTheFiveDistances) {
  TipScene scene;
  resetSceneForDetection(scene);
  scene.backgroundDistance = 50, scene.leftWallDistance = -5, scene.rightWallDistance = 7;
  scene.floorDistance = 3, scene.ceilingDistance = 11;
  buildBox(scene);
  // A negative left distance is used as it is: the left wall moves to x = +5.
  const float expected[8][3] = {{5, -3, -50}, {7, -3, -50}, {7, 11, -50}, {5, 11, -50},
                                {5, -3, 0},   {7, -3, 0},   {7, 11, 0},   {5, 11, 0}};
  EXPECT_EQ(0, std::memcmp(scene.boxVertices, expected, sizeof expected));
  EXPECT_EQ(scene.boxVertices[4][2], 0.0f);
}

TEST(Box, CornersAreTurnedIntoTheCameraFrameAndPolygonsStayFixed) {
  TipScene scene;
  resetSceneForDetection(scene);
  scene.rightWallDistance = 30;
  // A quarter turn about y (the columns are the box axes in the camera frame), then a general
  // rotation with values that are not exact in binary.
  const float quarter[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  std::memcpy(scene.rotation, quarter, sizeof quarter);
  buildBox(scene);
  // Traced by rows: (0, 0, 1) picks z = -100, (0, 1, 0) keeps y = -20 and (-1, 0, 0) gives -30.
  const float corner1[3] = {-100, -20, -30};  // box (30, -20, -100)
  EXPECT_EQ(0, std::memcmp(scene.sceneVertices[1], corner1, sizeof corner1));
  EXPECT_EQ(0, std::memcmp(scene.polygons, POLYGONS, sizeof POLYGONS));

  const float general[9] = {0.8f, 0.1f, -0.3f, 0.2f, 0.9f, 0.4f, 0.3f, -0.2f, 0.7f};
  std::memcpy(scene.rotation, general, sizeof general);
  buildBox(scene);
  for (int i = 0; i < 8; ++i) {
    const float* v = scene.boxVertices[i];
    for (int axis = 0; axis < 3; ++axis) {
      // Adds the products in the same order and precision as buildBox; another order could differ
      // in the last bit.
      const double expected = double(general[3 * axis]) * v[0] +
                              double(general[3 * axis + 1]) * v[1] +
                              double(general[3 * axis + 2]) * v[2];
      EXPECT_EQ(scene.sceneVertices[i][axis], float(expected)) << i << ", " << axis;
    }
  }
  EXPECT_EQ(0, std::memcmp(scene.polygons, POLYGONS, sizeof POLYGONS));
}

TEST(Box, EveryPolygonIsCounterClockwiseSeenFromInside) {
  TipScene scene;
  resetSceneForDetection(scene);
  scene.leftWallDistance = 12, scene.ceilingDistance = 35;
  buildBox(scene);
  const double centre[3] = {(20 - 12) / 2.0, (35 - 20) / 2.0, -50};  // inside the box
  for (int p = 0; p < 5; ++p) {
    const float* v0 = scene.boxVertices[scene.polygons[p][0]];
    const float* v1 = scene.boxVertices[scene.polygons[p][1]];
    const float* v3 = scene.boxVertices[scene.polygons[p][3]];
    const double a[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const double b[3] = {v3[0] - v0[0], v3[1] - v0[1], v3[2] - v0[2]};
    const double normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                              a[0] * b[1] - a[1] * b[0]};
    // Positive when the normal points to the centre. For polygon 0 the edges (32, 0, 0) and (0,
    // 55, 0) give the normal (0, 0, 1760), and the centre lies 50 in front, so the sum is 88000.
    double inward = 0;
    for (int axis = 0; axis < 3; ++axis) inward += normal[axis] * (centre[axis] - v0[axis]);
    EXPECT_GT(inward, 0.0) << "polygon " << p;
  }
}

}  // namespace
}  // namespace vorn
