// Render tests of the scene preview: a scene calibrated from a known camera, looked at on the
// screen, shows each wall where that camera sees it; culling, the frame and the textures; every
// change reaches the screen by itself.
#include "view/scene_preview.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "testing/calibrated_scene.h"
#include "testing/gl_driver.h"
#include "testing/pixel_colours.h"
#include "testing/qt_mouse.h"
#include "testing/screen_grab.h"

namespace vorn {
namespace {

using testing::BoxDistances;
using testing::KnownCamera;
using testing::WALL_COLOURS;

constexpr int W = 400, H = 300;
constexpr QRgb CLEAR = 0x000066;  // (0, 0, 0.4)
constexpr QRgb WHITE = 0xFFFFFF;

using testing::colourNear;
using testing::sameColour;

struct ScenePreviewTest : ::testing::Test {
  TipScene scene;
  ScenePreview preview;

  void SetUp() override {
    testing::keepGlDriverLoaded();
    preview.resize(W, H);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.setScene(&scene);
    preview.setSceneShown(true);
  }
  void calibrate(const KnownCamera& camera, const BoxDistances& box = {}) {
    testing::calibrateFromKnownCamera(scene, camera, box);
    testing::giveWallTextures(scene);
    preview.releaseTextures();
  }
  // Pixel at which the photograph's camera sees box point (x, y, z).
  QPoint seen(double x, double y, double z) const {
    const auto p = testing::pinholePixel(testing::toCameraFrame(scene, x, y, z), scene.focalLength,
                                         W, H);
    return {int(std::floor(p.x)), int(std::floor(p.y))};
  }
  QRgb pixel(const QImage& image, QPoint at) const { return image.pixel(at); }
  // What the screen shows of the preview once the event loop has run.
  QImage shown() { return testing::grabOnScreen(&preview); }
};

// One point inside each wall, in box coordinates for the default distances of BoxDistances.
struct WallPoint {
  int polygon;
  double x, y, z;
};
constexpr WallPoint WALL_POINTS[] = {
    {POLYGON_BACKGROUND, -5, 5, -60}, {POLYGON_LEFT_WALL, -30, 0, -50},
    {POLYGON_RIGHT_WALL, 20, 0, -50}, {POLYGON_FLOOR, 0, -15, -50},
    {POLYGON_CEILING, 0, 25, -50},
};

TEST_F(ScenePreviewTest, FromTheOriginalCameraEachWallIsWhereThePhotographShowsIt) {
  for (const KnownCamera camera : {KnownCamera{60, 0, 0}, KnownCamera{55, -8, -6}}) {
    calibrate(camera);
    const QImage image = shown();
    ASSERT_EQ(image.width(), W);
    for (const WallPoint& w : WALL_POINTS) {
      const QPoint at = seen(w.x, w.y, w.z);
      EXPECT_TRUE(sameColour(pixel(image, at), WALL_COLOURS[w.polygon]))
          << "wall " << w.polygon << " at " << at.x() << ", " << at.y() << " yaw "
          << camera.yawDegrees << ": " << std::hex << pixel(image, at);
    }
    // Just inside and just outside the background's corners.
    const BoxDistances box;
    const QPoint corner = seen(-box.left, box.ceiling, -box.background);
    EXPECT_TRUE(sameColour(pixel(image, corner + QPoint(2, 2)), WALL_COLOURS[POLYGON_BACKGROUND]));
    EXPECT_FALSE(sameColour(pixel(image, corner - QPoint(2, 2)), WALL_COLOURS[POLYGON_BACKGROUND]));
    EXPECT_TRUE(preview.textureName(POLYGON_FLOOR) != 0);
  }
}

TEST_F(ScenePreviewTest, BackFacesAreCulled) {
  calibrate({60, 0, 0});
  // From outside the left wall, looking along +x: its back face is culled, and the inside of the
  // right wall shows through the box.
  preview.setCameraState({{-70.0f, 0.0f, -30.0f}, 0.0f, float(M_PI / 2)});
  const QImage image = shown();
  EXPECT_TRUE(sameColour(image.pixel(W / 2, H / 2), WALL_COLOURS[POLYGON_RIGHT_WALL]))
      << std::hex << image.pixel(W / 2, H / 2);
}

TEST_F(ScenePreviewTest, AlignedToTheSceneTheBackgroundIsSquareToTheView) {
  calibrate({60, 20, 10});
  preview.setOptions({false, false, true});
  const QImage image = shown();
  // The aligned eye sees the box in its own frame: the corners at the pinhole pixels of the
  // unrotated box.
  const BoxDistances box;
  const double f = scene.focalLength;
  const double corners[4][2] = {{-box.left, -box.floor}, {box.right, -box.floor},
                                {box.right, box.ceiling}, {-box.left, box.ceiling}};
  for (const auto& c : corners) {
    const auto p = testing::pinholePixel({c[0], c[1], -box.background}, f, W, H);
    const int inward = c[0] < 0 ? 2 : -3, upward = c[1] < 0 ? -3 : 2;
    const QPoint inside(int(std::floor(p.x)) + inward, int(std::floor(p.y)) + upward);
    const QPoint outside(int(std::floor(p.x)) - inward, int(std::floor(p.y)) - upward);
    EXPECT_TRUE(sameColour(image.pixel(inside), WALL_COLOURS[POLYGON_BACKGROUND]));
    EXPECT_FALSE(sameColour(image.pixel(outside), WALL_COLOURS[POLYGON_BACKGROUND]));
  }
}

TEST_F(ScenePreviewTest, APolygonWithoutATextureIsNeitherDrawnNorFramed) {
  calibrate({60, 0, 0});
  preview.setOptions({true, false, false});
  const BoxDistances box;
  // A point of the edge between the left wall and the floor, and the middle of the background's
  // lower edge.
  const QPoint wallEdge = seen(-box.left, -box.floor, -0.8 * box.background);
  const QPoint backgroundEdge = seen(0, -box.floor, -box.background);
  QImage image = shown();
  EXPECT_TRUE(colourNear(image, wallEdge, WHITE));
  EXPECT_TRUE(colourNear(image, backgroundEdge, WHITE));

  // Only the background keeps its texture; the main window releases the old ones then.
  for (int p = 1; p < POLYGON_COUNT; ++p) scene.textures[p].reset();
  preview.releaseTextures();
  image = shown();
  EXPECT_FALSE(colourNear(image, wallEdge, WHITE, 3));
  EXPECT_TRUE(colourNear(image, backgroundEdge, WHITE));
  for (const WallPoint& w : WALL_POINTS) {
    if (w.polygon == POLYGON_BACKGROUND) continue;
    EXPECT_TRUE(sameColour(pixel(image, seen(w.x, w.y, w.z)), CLEAR)) << "wall " << w.polygon;
  }
}

TEST_F(ScenePreviewTest, NothingIsDrawnUntilTheSceneIsShown) {
  calibrate({60, 0, 0});
  preview.setSceneShown(false);
  const QImage image = shown();
  EXPECT_TRUE(sameColour(image.pixel(W / 2, H / 2), CLEAR));
  EXPECT_EQ(preview.textureName(POLYGON_BACKGROUND), 0u);
}

TEST_F(ScenePreviewTest, ReleasedTexturesAreUploadedAgainFromTheScene) {
  calibrate({60, 0, 0});
  shown();
  const unsigned before = preview.textureName(POLYGON_BACKGROUND);
  ASSERT_NE(before, 0u);
  scene.textures[POLYGON_BACKGROUND] = testing::solidTexture(0xFF00FF, 5);  // odd row length
  preview.releaseTextures();
  for (int p = 0; p < POLYGON_COUNT; ++p) EXPECT_EQ(preview.textureName(p), 0u);
  const QImage image = shown();
  EXPECT_NE(preview.textureName(POLYGON_BACKGROUND), 0u);
  EXPECT_TRUE(sameColour(pixel(image, seen(-5, 5, -60)), 0xFF00FF));
}

TEST_F(ScenePreviewTest, ANewContextForgetsTheOldTextures) {
  calibrate({60, 0, 0});
  shown();
  ASSERT_NE(preview.textureName(POLYGON_BACKGROUND), 0u);
  // Moving the widget into another window destroys its context.
  QWidget other;
  preview.setParent(&other);
  EXPECT_EQ(preview.textureName(POLYGON_BACKGROUND), 0u);
  other.resize(W, H);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  preview.show();
  const QImage image = shown();
  EXPECT_TRUE(sameColour(pixel(image, seen(-5, 5, -60)), WALL_COLOURS[POLYGON_BACKGROUND]));
  preview.setParent(nullptr);
}

TEST_F(ScenePreviewTest, MouseDragsMoveTheCamera) {
  calibrate({60, 0, 0});
  shown();  // the view matrix of a drawing
  testing::dragMouse(preview, Qt::LeftButton, {100, 100}, {{250, 110}});
  EXPECT_EQ(preview.cameraState().yaw, 1.0f);
  EXPECT_EQ(preview.cameraState().position, (std::array<float, 3>{0, 0, 5}));
  EXPECT_FALSE(preview.camera().hasCapture());
  preview.resetCamera();
  EXPECT_EQ(preview.cameraState().yaw, 0.0f);
}

// Each command that changes the view reaches the screen without a mouse move or any other
// repaint: the screen is read after every single call.
TEST_F(ScenePreviewTest, EveryChangeReachesTheScreenByItself) {
  calibrate({60, 0, 0});
  const QPoint background = seen(-5, 5, -60), centre(W / 2, H / 2);
  const BoxDistances box;
  const QPoint wallEdge = seen(-box.left, -box.floor, -0.8 * box.background);
  EXPECT_TRUE(sameColour(pixel(shown(), background), WALL_COLOURS[POLYGON_BACKGROUND]));

  preview.setSceneShown(false);
  EXPECT_TRUE(sameColour(pixel(shown(), centre), CLEAR));
  preview.setSceneShown(true);
  EXPECT_TRUE(sameColour(pixel(shown(), background), WALL_COLOURS[POLYGON_BACKGROUND]));

  preview.setOptions({true, false, false});
  EXPECT_TRUE(colourNear(shown(), wallEdge, WHITE));
  preview.setOptions({});
  EXPECT_FALSE(colourNear(shown(), wallEdge, WHITE, 3));

  // Turned to face the right wall, then reset.
  preview.setCameraState({{0.0f, 0.0f, -30.0f}, 0.0f, float(M_PI / 2)});
  EXPECT_TRUE(sameColour(pixel(shown(), centre), WALL_COLOURS[POLYGON_RIGHT_WALL]));
  preview.resetCamera();
  EXPECT_TRUE(sameColour(pixel(shown(), background), WALL_COLOURS[POLYGON_BACKGROUND]));
  preview.setCameraState({{0.0f, 0.0f, -30.0f}, 0.0f, float(M_PI / 2)});
  shown();
  preview.resetWholeCamera();
  EXPECT_TRUE(sameColour(pixel(shown(), background), WALL_COLOURS[POLYGON_BACKGROUND]));

  scene.textures[POLYGON_BACKGROUND] = testing::solidTexture(0xFF00FF, 4);
  preview.releaseTextures();
  EXPECT_TRUE(sameColour(pixel(shown(), background), 0xFF00FF));
  preview.setScene(nullptr);
  EXPECT_TRUE(sameColour(pixel(shown(), centre), CLEAR));
}

}  // namespace
}  // namespace vorn
