// Render tests of the scene preview: a scene calibrated from a known camera, looked at on the
// screen, shows each wall where that camera sees it; culling, the frame and the textures; every
// change reaches the screen by itself; the foreground objects standing in the box.
#include "view/scene_preview.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "core/settings.h"
#include "scene/foreground_object.h"
#include "scene/scene_objects.h"
#include "testing/block_scene.h"
#include "testing/calibrated_scene.h"
#include "testing/gl_driver.h"
#include "testing/pixel_colours.h"
#include "testing/qt_mouse.h"
#include "testing/screen_grab.h"
#include "testing/synthetic_room.h"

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

// ---- Foreground objects --------------------------------------------------------------------

constexpr QRgb BLOCK_COLOUR = 0xFF00FF;

// Whether a point lies inside a polygon (even-odd rule), in the plane's own coordinates.
bool insidePolygon(const std::vector<std::array<double, 2>>& polygon, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const auto& a = polygon[i];
    const auto& b = polygon[j];
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
      inside = !inside;
    }
  }
  return inside;
}

// A magenta block standing on the floor of a room with one flat colour a wall, photographed by
// a camera of the preview's size; the scene carries the true calibration, the wall textures
// (filled behind the block), the block's outline as its object and the object's cut-out.
struct ObjectsInThePreviewTest : ScenePreviewTest {
  testing::SyntheticRoom room;
  testing::SyntheticCamera camera;
  ForegroundObject object;

  void SetUp() override {
    ScenePreviewTest::SetUp();
    // Small textures are cut and filled quickly and are plenty for flat colours.
    Settings small = currentSettings();
    small.maxTextureSize = 128;
    setSettings(small);
    for (const std::uint32_t colour : WALL_COLOURS) {
      room.walls.push_back(testing::makeRgbImage(16, 16, [colour](auto, auto) { return colour; }));
    }
    // Turned, so that two of its faces show and its outline is a hexagon: the corners of the
    // object's rectangle lie outside it.
    room.block = testing::SyntheticBlock{2.0, -50.0, 10.0, 10.0, 16.0, 35.0, BLOCK_COLOUR};
    camera.width = W;
    camera.height = H;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(8.0, -10.0, 0.0);
    const Image photo = testing::renderRoom(room, camera, 1);
    ASSERT_TRUE(testing::makeBlockScene(room, camera, photo, scene));
    ASSERT_TRUE(cutObjectTextures(scene, photo));
    ASSERT_TRUE(placeObject(scene.record(), scene.objects[0].points, object));
    preview.releaseTextures();
  }
  // Where the preview's camera, as last drawn, shows a box-frame point; false when the point is
  // behind it or outside the view.
  bool onScreen(const Vec3& boxPoint, QPoint& at) const {
    const Vec3 c = toCameraFrame(objectCamera(scene.record()), boxPoint);
    const Matrix4 m = preview.camera().modelViewMatrix();
    std::array<double, 3> eye{};
    for (int r = 0; r < 3; ++r) {
      eye[r] = m[r] * c[0] + m[4 + r] * c[1] + m[8 + r] * c[2] + m[12 + r];
    }
    if (eye[2] >= 0.0) return false;
    const auto p = testing::pinholePixel(eye, scene.focalLength, W, H);
    at = {int(std::floor(p.x)), int(std::floor(p.y))};
    return at.x() >= 0 && at.y() >= 0 && at.x() < W && at.y() < H;
  }
  // A point of the object's plane `along` the rectangle's width and `up` its height from its
  // bottom-left corner.
  Vec3 onObject(double along, double up) const {
    Vec3 p = object.corners[0];
    for (int k = 0; k < 3; ++k) {
      p[k] += along * (object.corners[1][k] - p[k]) + up * (object.corners[3][k] - p[k]);
    }
    return p;
  }
  // The outline's middle (inside it: the outline of a block is convex).
  Vec3 middle() const {
    Vec3 m{};
    for (const Vec3& p : object.points) {
      for (int k = 0; k < 3; ++k) m[k] += p[k] / double(object.points.size());
    }
    return m;
  }
  // A point of the rectangle well outside the outline (its neighbours a tenth of the rectangle
  // away outside too): where the cut-out is transparent.
  Vec3 transparentPoint() const {
    std::vector<std::array<double, 2>> plane;
    const auto across = [this](const Vec3& p) {
      return (p[0] - object.corners[0][0]) * object.across[0] +
             (p[2] - object.corners[0][2]) * object.across[2];
    };
    for (const Vec3& p : object.points) plane.push_back({across(p), p[1]});
    const auto outside = [&](double along, double up) {
      const Vec3 p = onObject(along, up);
      return !insidePolygon(plane, across(p), p[1]);
    };
    constexpr double MARGIN = 0.1;
    for (double up = 0.02; up < 1.0; up += 0.04) {
      for (double along = 0.02; along < 1.0; along += 0.04) {
        if (outside(along, up) && outside(along + MARGIN, up) && outside(along, up + MARGIN) &&
            outside(along - MARGIN, up) && outside(along, up - MARGIN)) {
          return onObject(along, up);
        }
      }
    }
    ADD_FAILURE() << "no transparent part in the object's rectangle";
    return middle();
  }
};

TEST_F(ObjectsInThePreviewTest, TheObjectStandsWhereThePhotographShowsTheBlock) {
  ASSERT_EQ(scene.objectTextures.size(), 1u);
  const QImage image = shown();
  EXPECT_NE(preview.objectTextureName(0), 0u);
  QPoint at;
  ASSERT_TRUE(onScreen(middle(), at));
  EXPECT_TRUE(sameColour(image.pixel(at), BLOCK_COLOUR)) << std::hex << image.pixel(at);
  // Beside the block the background, filled where the block hid it.
  ASSERT_TRUE(onScreen({-12.0, 0.0, -100.0}, at));
  EXPECT_TRUE(sameColour(image.pixel(at), WALL_COLOURS[POLYGON_BACKGROUND]));
}

// The camera flies to the side and behind the object: it still stands there, in front of the
// walls, seen from either face, and its transparent texels show the wall behind them.
TEST_F(ObjectsInThePreviewTest, TurningTheCameraTheObjectStillStandsInFrontOfTheWalls) {
  const struct {
    CameraState state;
    const char* name;
  } views[] = {
      {{{30.0f, 5.0f, -15.0f}, 0.0f, -0.6f}, "from the right"},
      {{{-25.0f, 5.0f, -10.0f}, 0.0f, 0.45f}, "from the left"},
      {{{0.0f, 5.0f, -85.0f}, 0.0f, float(M_PI)}, "from behind"},
  };
  for (const auto& view : views) {
    preview.setCameraState(view.state);
    QImage image = shown();
    QPoint at;
    ASSERT_TRUE(onScreen(middle(), at)) << view.name;
    EXPECT_TRUE(sameColour(image.pixel(at), BLOCK_COLOUR))
        << view.name << ": " << std::hex << image.pixel(at);
    ASSERT_TRUE(onScreen(transparentPoint(), at)) << view.name;
    const QRgb behind = image.pixel(at);
    bool wall = false;
    for (const std::uint32_t colour : WALL_COLOURS) wall = wall || sameColour(behind, colour);
    EXPECT_TRUE(wall) << view.name << ": " << std::hex << behind;
  }
}

TEST_F(ObjectsInThePreviewTest, TheSceneFrameOutlinesTheObject) {
  preview.setCameraState({{30.0f, 5.0f, -15.0f}, 0.0f, -0.6f});
  QImage image = shown();
  Vec3 edge{};
  for (int k = 0; k < 3; ++k) edge[k] = (object.points[0][k] + object.points[1][k]) / 2.0;
  QPoint at;
  ASSERT_TRUE(onScreen(edge, at));
  EXPECT_FALSE(colourNear(image, at, WHITE, 2));
  preview.setOptions({true, false, false});
  image = shown();
  EXPECT_TRUE(colourNear(image, at, WHITE));
  // The outline, not the rectangle: nothing white where the rectangle is transparent.
  ASSERT_TRUE(onScreen(transparentPoint(), at));
  EXPECT_FALSE(colourNear(image, at, WHITE, 2));
}

// Cut-outs of outlines that are no longer the scene's are not drawn; releasing forgets them.
TEST_F(ObjectsInThePreviewTest, ObjectsWithoutTheirCutOutsAreNotDrawn) {
  shown();
  ASSERT_NE(preview.objectTextureName(0), 0u);
  // From the side, where the wall behind does not show the block.
  preview.setCameraState({{30.0f, 5.0f, -15.0f}, 0.0f, -0.6f});
  QPoint at;
  shown();
  ASSERT_TRUE(onScreen(middle(), at));
  ASSERT_TRUE(sameColour(shown().pixel(at), BLOCK_COLOUR));
  scene.objects.push_back(scene.objects[0]);  // drawn since the last texture run
  preview.update();
  EXPECT_FALSE(sameColour(shown().pixel(at), BLOCK_COLOUR));
  scene.objects.pop_back();
  preview.update();
  EXPECT_TRUE(sameColour(shown().pixel(at), BLOCK_COLOUR));
  preview.releaseTextures();
  EXPECT_EQ(preview.objectTextureName(0), 0u);
  scene.objectTextures.clear();
  scene.objects.clear();
  preview.update();
  EXPECT_FALSE(sameColour(shown().pixel(at), BLOCK_COLOUR));
}

}  // namespace
}  // namespace vorn
