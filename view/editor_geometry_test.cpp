// Tests of the editor's geometry: projections, the screen positions of the handles, picking
// within 10 pixels with its tie rule, dragging a corner, and the zoom steps.
#include "view/editor_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/box.h"

namespace vorn {
namespace {

// A 400 x 200 view (aspect 2), focal length 2, identity rotation, default distances.
struct EditorGeometryTest : ::testing::Test {
  EditorViewGeometry view{400, 200, 1.0, 2.0f, 640, 480};
  TipSceneRecord scene{};
  void SetUp() override {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, scene.rotation);
    scene.focalLength = 2.0f;
    scene.backgroundDistance = 100.0f;
    scene.leftWallDistance = scene.rightWallDistance = 20.0f;
    scene.floorDistance = scene.ceilingDistance = 20.0f;
    buildBox(scene);
  }
  ScreenPoint corner(int i) const {
    return cornerScreenPosition(view, scene.sceneVertices[scene.polygons[0][i]]);
  }
};

TEST_F(EditorGeometryTest, PhotographKeepsItsAspectRatioAndFillsTheHeight) {
  const OrthoExtent e = photographExtent(view);
  EXPECT_DOUBLE_EQ(e.right, 2.0 * 480.0 / 640.0);
  EXPECT_DOUBLE_EQ(e.left, -e.right);
  EXPECT_EQ(e.top, 1.0);
  EXPECT_EQ(e.bottom, -1.0);
  view.zoomFactor = 4.0;
  EXPECT_DOUBLE_EQ(photographExtent(view).right, 4.0 * 2.0 * 0.75);
  EXPECT_EQ(photographExtent(view).top, 4.0);
}

// The photograph's corners lie where its quad is drawn, a camera-frame point's pixel where the
// box is drawn, and the two mappings undo each other, at 100 % and at 25 %.
TEST_F(EditorGeometryTest, PhotographPointsMapToWhereTheViewDrawsThem) {
  for (const double zoom : {1.0, 4.0}) {
    view.zoomFactor = zoom;
    const OrthoExtent e = photographExtent(view);
    // The quad's top-left corner (-1, 1) in the ortho extent, in view pixels.
    const double left = 400.0 * (-1.0 - e.left) / (e.right - e.left);
    const double top = 200.0 * (e.top - 1.0) / (e.top - e.bottom);
    const PixelPoint topLeft = viewToPhotograph(view, left, top);
    EXPECT_NEAR(topLeft.x, 0.0, 1e-9) << zoom;
    EXPECT_NEAR(topLeft.y, 0.0, 1e-9) << zoom;
    const PixelPoint bottomRight = viewToPhotograph(view, 400.0 - left, 200.0 - top);
    EXPECT_NEAR(bottomRight.x, 640.0, 1e-9) << zoom;
    EXPECT_NEAR(bottomRight.y, 480.0, 1e-9) << zoom;

    // Background corner 2 (20, 20, -100) is seen at normalised (0.4, 0.4): pixel
    // ((0.4 * 480 + 640) / 2, (1 - 0.4) * 480 / 2).
    const ScreenPoint drawn = corner(2);
    const PixelPoint seen = viewToPhotograph(view, drawn.x, drawn.y);
    EXPECT_NEAR(seen.x, 416.0, 1e-9) << zoom;
    EXPECT_NEAR(seen.y, 144.0, 1e-9) << zoom;
    const ScreenPoint back = photographToView(view, {416.0, 144.0});
    EXPECT_NEAR(back.x, drawn.x, 1e-9) << zoom;
    EXPECT_NEAR(back.y, drawn.y, 1e-9) << zoom;
  }
}

TEST_F(EditorGeometryTest, FrustumScalesWithTheZoom) {
  view.zoomFactor = 0.5;
  const Frustum f = editorFrustum(view);
  EXPECT_EQ(f.left, -1.0);
  EXPECT_EQ(f.right, 1.0);
  EXPECT_EQ(f.bottom, -0.5);
  EXPECT_EQ(f.top, 0.5);
  EXPECT_EQ(f.nearPlane, 2.0);
  EXPECT_EQ(f.farPlane, 5000.0);
}

TEST_F(EditorGeometryTest, HandlesSitWhereTheFrustumProjectsTheCorners) {
  // Corner 0 (-20, -20, -100): x/z = 0.2, so 400 (0.5 - 0.2 * 2 / 4) and 200 (0.5 + 0.2 * 2 / 2).
  EXPECT_DOUBLE_EQ(corner(0).x, 160.0);
  EXPECT_DOUBLE_EQ(corner(0).y, 140.0);
  EXPECT_DOUBLE_EQ(corner(2).x, 240.0);
  EXPECT_DOUBLE_EQ(corner(2).y, 60.0);
  // At 25 % (zoom factor 4) they move four times closer to the centre.
  view.zoomFactor = 4.0;
  EXPECT_DOUBLE_EQ(corner(0).x, 190.0);
  EXPECT_DOUBLE_EQ(corner(0).y, 110.0);
}

TEST_F(EditorGeometryTest, PicksTheNearestHandleWithinTenPixels) {
  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      {160, 140, 0}, {240, 140, 1}, {240, 60, 2}, {160, 60, 3},
      {170, 140, 0},   // exactly 10 pixels: grabbed
      {171, 140, -1},  // 11 pixels: nothing
      {167, 147, 0},   // 9.9 pixels on the diagonal
      {168, 147, -1},  // 10.6 pixels
      {200, 100, -1},  // the centre is far from all four
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickCorner(view, scene, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST_F(EditorGeometryTest, EqualDistancesKeepTheLowerIndex) {
  // With the right wall at -20 corner 1 lies on corner 0.
  scene.rightWallDistance = -20.0f;
  buildBox(scene);
  EXPECT_EQ(pickCorner(view, scene, 160, 140), 0);
  // Corners 2 and 3 coincide too; 3 is never chosen over 2.
  EXPECT_EQ(pickCorner(view, scene, 160, 60), 2);
}

TEST_F(EditorGeometryTest, DraggingTheTopLeftHandleChangesOnlyLeftWallAndCeiling) {
  // (100, 50): p = (-1, 0.5, -2) meets z = -100 at (-50, 25, -100).
  ASSERT_TRUE(moveCorner(view, scene, 3, 100, 50));
  EXPECT_EQ(scene.leftWallDistance, 50.0f);
  EXPECT_EQ(scene.ceilingDistance, 25.0f);
  EXPECT_EQ(scene.rightWallDistance, 20.0f);
  EXPECT_EQ(scene.floorDistance, 20.0f);
  EXPECT_EQ(scene.backgroundDistance, 100.0f);
}

TEST_F(EditorGeometryTest, EachCornerSetsItsOwnTwoDistances) {
  // Dragging to (300, 150) puts the point at (50, -25, -100).
  struct Case {
    int corner;
    float left, right, floor, ceiling;
  };
  const Case cases[] = {{0, -50, 20, 25, 20}, {1, 20, 50, 25, 20}, {2, 20, 50, 20, -25},
                        {3, -50, 20, 20, -25}};
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(moveCorner(view, scene, c.corner, 300, 150));
    EXPECT_EQ(scene.leftWallDistance, c.left) << c.corner;
    EXPECT_EQ(scene.rightWallDistance, c.right) << c.corner;
    EXPECT_EQ(scene.floorDistance, c.floor) << c.corner;
    EXPECT_EQ(scene.ceilingDistance, c.ceiling) << c.corner;
  }
}

TEST_F(EditorGeometryTest, OffsetsAreMeasuredFromThePointInFrontOfTheViewer) {
  // Box turned about y: the point in front of the viewer on the background moves to
  // -B (sin a, 0, cos a).
  const double a = 0.25;
  const float rotation[9] = {float(std::cos(a)), 0, float(std::sin(a)), 0, 1, 0,
                             float(-std::sin(a)), 0, float(std::cos(a))};
  std::copy(rotation, rotation + 9, scene.rotation);
  buildBox(scene);
  const ScreenPoint centre = cornerScreenPosition(view, std::array<float, 3>{
      float(-100 * std::sin(a)), 0.0f, float(-100 * std::cos(a))}.data());
  // A drag onto the reference point gives zero offsets.
  ASSERT_TRUE(moveCorner(view, scene, 0, int(std::lround(centre.x)), 100));
  EXPECT_NEAR(scene.leftWallDistance, 0.0f, 0.5f);
  EXPECT_NEAR(scene.floorDistance, 0.0f, 1e-4f);
  EXPECT_EQ(scene.backgroundDistance, 100.0f);
}

TEST_F(EditorGeometryTest, ARayParallelToTheBackgroundChangesNothing) {
  // c2 along the camera's x axis: the ray through the middle column never meets the plane.
  const float rotation[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  std::copy(rotation, rotation + 9, scene.rotation);
  EXPECT_FALSE(moveCorner(view, scene, 3, 200, 30));
  EXPECT_EQ(scene.leftWallDistance, 20.0f);
  EXPECT_EQ(scene.ceilingDistance, 20.0f);
  EXPECT_FALSE(moveCorner(view, scene, 4, 10, 10));
}

TEST(EditorZoom, SevenTrackbarPositions) {
  const double factors[7] = {4.0, 3.0, 2.0, 1.0, 0.5, 1.0 / 3.0, 0.25};
  const char* labels[7] = {"25%", "33%", "50%", "100%", "200%", "300%", "400%"};
  for (int p = 0; p <= 6; ++p) {
    EXPECT_DOUBLE_EQ(zoomFactorForPosition(p), factors[p]) << p;
    EXPECT_EQ(zoomLabel(zoomFactorForPosition(p)), labels[p]) << p;
  }
}

TEST(EditorLabels, VanishingPointSummaryAndFieldOfView) {
  EXPECT_STREQ(vanishingPointSummary(0), "3 finite vanishing points");
  EXPECT_STREQ(vanishingPointSummary(1), "2 finite vanishing points, 1 infinite vanishing point");
  EXPECT_STREQ(vanishingPointSummary(2), "1 finite vanishing point, 2 infinite vanishing points");
  EXPECT_STREQ(vanishingPointSummary(3), "Unavailable");
  EXPECT_STREQ(vanishingPointSummary(-1), "Unavailable");
  EXPECT_EQ(fieldOfViewLabel(48.0f), "48.0 degrees");
  EXPECT_EQ(fieldOfViewLabel(53.13f), "53.1 degrees");
}

}  // namespace
}  // namespace vorn
