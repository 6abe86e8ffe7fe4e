// Tests of the polygons editor: its controls by number, the drawing read back from the view,
// dragging and typing on the working copy, and editPolygons with OK, Cancel and a failed view.
#include "view/polygons_editor.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "core/status.h"
#include "scene/box.h"
#include "testing/calibrated_scene.h"
#include "testing/gl_driver.h"
#include "testing/pixel_colours.h"
#include "testing/image_fixtures.h"
#include "testing/modal.h"
#include "testing/widget_driving.h"
#include "testing/qt_mouse.h"
#include "testing/screen_grab.h"
#include "view/camera_editor.h"
#include "view/camera_view.h"
#include "view/distance_field.h"
#include "view/distance_text.h"
#include "view/editor_ids.h"
#include "view/editor_view.h"

namespace vorn {
namespace {

constexpr QRgb TOP = 0xC86432, BOTTOM = 0x3264C8;  // the photograph's two halves
constexpr QRgb TOP_DIMMED = 0xA05028, BOTTOM_DIMMED = 0x2850A0;

using testing::colourNear;
using testing::sameColour;

// A portrait photograph, its top half orange and its bottom half blue.
Image portrait() {
  return testing::makeRgbImage(240, 320, [](auto, std::uint32_t y) { return y < 160 ? TOP : BOTTOM; });
}

// A scene calibrated with a 60 degree camera turned a little, default distances.
void calibrate(TipScene& scene) {
  testing::calibrateFromKnownCamera(scene, {60, 4, -3}, {100, 20, 20, 20, 20});
  scene.imageWidth = 240;
  scene.imageHeight = 320;
}

template <class T>
T* control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

struct PolygonsEditorTest : ::testing::Test {
  TipScene scene;
  Image photograph = portrait();
  std::unique_ptr<PolygonsEditor> editor;

  void SetUp() override {
    testing::keepGlDriverLoaded();
    calibrate(scene);
    editor = std::make_unique<PolygonsEditor>(scene.record(), photograph, 0);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    ASSERT_TRUE(editor->view()->ready());
  }
  EditorView& view() { return *editor->view(); }
  const TipSceneRecord& copy() const { return editor->workingCopy(); }
  // Where background vertex i is drawn.
  QPoint handle(int i) {
    const ScreenPoint s = cornerScreenPosition(
        view().viewGeometry(), copy().sceneVertices[copy().polygons[POLYGON_BACKGROUND][i]]);
    return {int(std::floor(s.x)), int(std::floor(s.y))};
  }
  QString fieldText(int id) { return control<QLineEdit>(*editor, id)->text(); }
};

TEST_F(PolygonsEditorTest, ControlsCarryTheirNumbersAndStartingTexts) {
  EXPECT_EQ(editor->windowTitle(), "Polygons editor");
  EXPECT_EQ(fieldText(ID_BACKGROUND_DISTANCE), "100.0");
  for (int id : {ID_LEFT_WALL_DISTANCE, ID_RIGHT_WALL_DISTANCE, ID_FLOOR_DISTANCE,
                 ID_CEILING_DISTANCE}) {
    EXPECT_EQ(fieldText(id), "20.0") << id;
  }
  QSlider* zoom = control<QSlider>(*editor, ID_ZOOM_TRACKBAR);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->minimum(), 0);
  EXPECT_EQ(zoom->maximum(), 6);
  EXPECT_EQ(zoom->value(), 3);
  EXPECT_EQ(zoom->pageStep(), 1);
  EXPECT_EQ(control<QLabel>(*editor, ID_ZOOM_LABEL)->text(), "100%");
  EXPECT_EQ(control<QLabel>(*editor, ID_VANISHING_POINTS_LABEL)->text(),
            "3 finite vanishing points");
  EXPECT_EQ(control<QLabel>(*editor, ID_FIELD_OF_VIEW_LABEL)->text(), "60.0 degrees");
  EXPECT_TRUE(control<QPushButton>(*editor, ID_EDITOR_OK)->isDefault());
  EXPECT_EQ(control<QPushButton>(*editor, ID_EDITOR_CANCEL)->text(), "Cancel");
  EXPECT_EQ(control<EditorView>(*editor, ID_EDITOR_VIEW), &view());
}

TEST_F(PolygonsEditorTest, DrawsTheDimmedPhotographTheWhiteBoxAndFourRedHandles) {
  const QImage image = view().grabFramebuffer();
  const int w = image.width(), h = image.height();
  ASSERT_EQ(w, view().width());
  // The photograph fills the height in its own aspect ratio, centred: 3/4 of the height wide.
  const int half = int(h * 240.0 / 320.0 / 2.0);
  EXPECT_TRUE(sameColour(image.pixel(w / 2 - half + 4, 8), TOP_DIMMED));
  EXPECT_TRUE(sameColour(image.pixel(w / 2 + half - 4, h - 8), BOTTOM_DIMMED));
  EXPECT_TRUE(sameColour(image.pixel(w / 2 - half - 4, h / 2), 0x000000));
  EXPECT_TRUE(sameColour(image.pixel(w / 2 + half + 4, h / 2), 0x000000));
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(sameColour(image.pixel(handle(i)), 0xFF0000)) << "handle " << i;
    // Lines join the handles: the middle of each background edge is white.
    const QPoint middle = (handle(i) + handle((i + 1) % 4)) / 2;
    EXPECT_TRUE(colourNear(image, middle, 0xFFFFFF)) << "edge " << i;
  }
  // A wall edge toward the viewer: from the floor's far corner (-20, -20, -100) forward.
  const auto p = testing::toCameraFrame(copy(), -20, -20, -80);
  const float point[3] = {float(p[0]), float(p[1]), float(p[2])};
  const ScreenPoint s = cornerScreenPosition(view().viewGeometry(), point);
  EXPECT_TRUE(colourNear(image, QPoint(int(s.x), int(s.y)), 0xFFFFFF));
}

TEST_F(PolygonsEditorTest, TrackbarPositionZeroDrawsAtAQuarterOfTheSize) {
  QSlider* zoom = control<QSlider>(*editor, ID_ZOOM_TRACKBAR);
  zoom->setValue(0);
  EXPECT_EQ(control<QLabel>(*editor, ID_ZOOM_LABEL)->text(), "25%");
  EXPECT_EQ(view().zoomFactor(), 4.0);
  const QImage image = view().grabFramebuffer();
  const int w = image.width(), h = image.height();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(sameColour(image.pixel(handle(i)), 0xFF0000)) << i;
  // The photograph is a quarter as wide: black where it reached at 100 %.
  const int half = int(h * 240.0 / 320.0 / 2.0);
  EXPECT_TRUE(sameColour(image.pixel(w / 2 - half + 4, h / 2), 0x000000));
  EXPECT_TRUE(sameColour(image.pixel(w / 2 - half / 4 + 3, h / 2 - 10), TOP_DIMMED));
  zoom->setValue(6);
  EXPECT_EQ(control<QLabel>(*editor, ID_ZOOM_LABEL)->text(), "400%");
  EXPECT_EQ(view().zoomFactor(), 0.25);
}

TEST_F(PolygonsEditorTest, DraggingTheTopLeftHandleChangesOnlyLeftWallAndCeiling) {
  const TipSceneRecord before = copy();
  const QPoint from = handle(3);
  testing::dragMouse(view(), Qt::LeftButton, from + QPoint(3, -2),
                     {from + QPoint(-10, -5), from + QPoint(-30, -20)});
  EXPECT_EQ(view().grabbedCorner(), 3);
  EXPECT_GT(copy().leftWallDistance, before.leftWallDistance);
  EXPECT_GT(copy().ceilingDistance, before.ceilingDistance);
  EXPECT_EQ(copy().rightWallDistance, before.rightWallDistance);
  EXPECT_EQ(copy().floorDistance, before.floorDistance);
  EXPECT_EQ(copy().backgroundDistance, before.backgroundDistance);
  EXPECT_EQ(fieldText(ID_LEFT_WALL_DISTANCE).toStdString(),
            formatDistance(copy().leftWallDistance));
  EXPECT_EQ(fieldText(ID_CEILING_DISTANCE).toStdString(), formatDistance(copy().ceilingDistance));
  // The handle follows the cursor.
  view().grabFramebuffer();
  EXPECT_LE(std::abs(handle(3).x() - (from.x() - 30)), 1);
  EXPECT_LE(std::abs(handle(3).y() - (from.y() - 20)), 1);
}

TEST_F(PolygonsEditorTest, AClickFartherThanTenPixelsGrabsNothing) {
  const TipSceneRecord before = copy();
  const QPoint from = handle(0) + QPoint(8, -7);  // 10.6 pixels away
  testing::dragMouse(view(), Qt::LeftButton, from, {from + QPoint(40, 40)});
  EXPECT_EQ(view().grabbedCorner(), -1);
  EXPECT_EQ(std::memcmp(&before, &copy(), sizeof before), 0);
}

TEST_F(PolygonsEditorTest, ARightDragOrACtrlDragMovesNoHandle) {
  const TipSceneRecord before = copy();
  testing::dragMouse(view(), Qt::RightButton, handle(1), {handle(1) + QPoint(30, 30)});
  testing::dragMouse(view(), Qt::LeftButton, handle(1), {handle(1) + QPoint(30, 30)},
                     Qt::ControlModifier);
  // The press itself moved the corner onto the cursor; Ctrl kept the drag from moving it on.
  EXPECT_EQ(view().grabbedCorner(), 1);
  EXPECT_NEAR(copy().rightWallDistance, before.rightWallDistance, 0.5f);
  EXPECT_NEAR(copy().floorDistance, before.floorDistance, 0.5f);
}

TEST_F(PolygonsEditorTest, TypingADistanceAndLeavingRebuildsTheBox) {
  auto* left = control<DistanceField>(*editor, ID_LEFT_WALL_DISTANCE);
  left->setFocus();
  left->selectAll();
  QTest::keyClicks(left, "12.5");
  // What the field receives when the focus moves on (sent directly: another window on the display
  // may hold the activation).
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(left, &out);
  EXPECT_EQ(copy().leftWallDistance, 12.5f);
  EXPECT_EQ(copy().boxVertices[0][0], -12.5f);
  // Enter goes to OK with the field still focused: its value counts.
  auto* floor = control<DistanceField>(*editor, ID_FLOOR_DISTANCE);
  floor->setFocus();
  floor->selectAll();
  QTest::keyClicks(floor, "7.26");
  QTest::keyClick(floor, Qt::Key_Return);
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(copy().floorDistance, 7.3f);
  EXPECT_EQ(copy().boxVertices[0][1], -7.3f);
}

// The same distances and camera, the box rebuilt from them.
bool sameEdits(TipSceneRecord a, TipSceneRecord b) {
  buildBox(a);
  buildBox(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every drag, distance and camera edit is one undo step; the keys work with the focus in a field.
TEST_F(PolygonsEditorTest, CtrlZUndoesDragsAndDistancesAndCtrlShiftZRedoesThem) {
  // The keys reach the active window.
  ASSERT_TRUE(testing::showActive(editor.get()));
  const TipSceneRecord start = copy();
  const QPoint from = handle(3);
  testing::dragMouse(view(), Qt::LeftButton, from, {from + QPoint(-30, -20)});
  const TipSceneRecord dragged = copy();
  ASSERT_NE(dragged.leftWallDistance, start.leftWallDistance);
  auto* right = control<DistanceField>(*editor, ID_RIGHT_WALL_DISTANCE);
  right->setFocus();
  right->selectAll();
  QTest::keyClicks(right, "12.5");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(right, &out);
  ASSERT_EQ(copy().rightWallDistance, 12.5f);

  auto* floor = control<DistanceField>(*editor, ID_FLOOR_DISTANCE);
  floor->setFocus();
  QTest::keyClick(floor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(sameEdits(copy(), dragged));
  EXPECT_EQ(fieldText(ID_RIGHT_WALL_DISTANCE), "20.0");
  QTest::keyClick(floor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(sameEdits(copy(), start));
  EXPECT_EQ(fieldText(ID_LEFT_WALL_DISTANCE), "20.0");
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(sameEdits(copy(), dragged));
  // The box is drawn from the restored distances.
  EXPECT_LE(std::abs(handle(3).x() - (from.x() - 30)), 1);
}

// "Camera..." opens the camera editor over the working copy: its OK changes the copy's camera
// and box, one undo step.
TEST_F(PolygonsEditorTest, TheCameraButtonSetsTheCameraOfTheWorkingCopy) {
  ASSERT_TRUE(testing::showActive(editor.get()));
  const TipSceneRecord start = copy();
  auto* camera = control<QPushButton>(*editor, ID_EDITOR_CAMERA);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->text(), "Camera...");
  testing::whenModalOpens([](QWidget* modal) {
    auto* cameraEditor = dynamic_cast<CameraEditor*>(modal);
    ASSERT_NE(cameraEditor, nullptr);
    const QPoint from = cameraEditor->view()->handlePosition(0);
    testing::dragMouse(*cameraEditor->view(), Qt::LeftButton, from, {from + QPoint(25, 30)});
    control<QPushButton>(*cameraEditor, ID_EDITOR_OK)->click();
  });
  camera->click();
  EXPECT_NE(std::memcmp(start.rotation, copy().rotation, sizeof start.rotation), 0);
  EXPECT_NE(std::memcmp(start.sceneVertices, copy().sceneVertices, sizeof start.sceneVertices), 0);
  EXPECT_EQ(copy().leftWallDistance, start.leftWallDistance);
  EXPECT_EQ(control<QLabel>(*editor, ID_FIELD_OF_VIEW_LABEL)->text().toStdString(),
            fieldOfViewLabel(copy().detectedFov));
  // Its points are three finite ones still, the summary the fixture's.
  EXPECT_EQ(control<QLabel>(*editor, ID_VANISHING_POINTS_LABEL)->text(),
            "3 finite vanishing points");
  // The editor is the active window again once the camera editor has closed.
  QApplication::setActiveWindow(editor.get());
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(sameEdits(copy(), start));
}

TEST_F(PolygonsEditorTest, ClosingReleasesTheViewsTexture) {
  EXPECT_NE(view().photographTexture(), 0u);
  editor->reject();
  EXPECT_EQ(view().photographTexture(), 0u);
  EXPECT_FALSE(view().ready());
}

// ---- Objects ---------------------------------------------------------------------------

// The fixture's photograph is 240 x 320 in a 576 x 468 view: at zoom factor z a view pixel is
// z 320 / 468 photograph pixels, the photograph's centre at the view's centre.
PixelPoint expectedPhotographPoint(QPoint at, double zoomFactor) {
  const double scale = zoomFactor * 320.0 / 468.0;
  return {(at.x() - 288.0) * scale + 120.0, (at.y() - 234.0) * scale + 160.0};
}

void click(QWidget& widget, QPoint at) {
  testing::sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  testing::sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A double click as the window system delivers it: a click, then the second press as a double
// click, then its release.
void doubleClick(QWidget& widget, QPoint at) {
  click(widget, at);
  testing::sendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  testing::sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

struct ObjectsModeTest : PolygonsEditorTest {
  void SetUp() override {
    PolygonsEditorTest::SetUp();
    ASSERT_TRUE(testing::showActive(editor.get()));
    auto* objects = control<QPushButton>(*editor, ID_EDITOR_OBJECTS);
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->text(), "Objects");
    objects->click();
    ASSERT_TRUE(editor->objectsMode());
  }
  const std::vector<ObjectOutline>& objects() const { return editor->workingObjects(); }
  QString message() { return control<QLabel>(*editor, ID_EDITOR_OBJECTS_MESSAGE)->text(); }
  // Where the view draws a photograph point.
  QPoint drawnAt(const PixelPoint& p) {
    const ScreenPoint s = photographToView(view().viewGeometry(), p);
    return {int(std::lround(s.x)), int(std::lround(s.y))};
  }
  // Clicks a triangle below the horizon and closes it with Enter.
  void drawTriangle() {
    for (const QPoint at : {QPoint(250, 330), QPoint(330, 330), QPoint(290, 250)}) {
      click(view(), at);
    }
    QTest::keyClick(&view(), Qt::Key_Return);
  }
};

TEST_F(ObjectsModeTest, ClicksAndEnterCloseAnObjectInPhotographPixelsAtTwoZoomLevels) {
  const TipSceneRecord before = copy();
  const QPoint clicks[] = {{250, 420}, {330, 425}, {340, 300}, {260, 290}};
  for (const int position : {ZOOM_DEFAULT_POSITION, 5}) {
    control<QSlider>(*editor, ID_ZOOM_TRACKBAR)->setValue(position);
    const double zoom = zoomFactorForPosition(position);
    const std::size_t index = objects().size();
    // Near a box handle too: in this mode a click only adds a point.
    for (const QPoint at : clicks) click(view(), at);
    click(view(), handle(1));
    QTest::keyClick(&view(), Qt::Key_Return);
    // Enter closed the outline and did not press OK.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(editor->result(), QDialog::Accepted);
    ASSERT_EQ(objects().size(), index + 1) << message().toStdString();
    const auto& points = objects()[index].points;
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t k = 0; k < 4; ++k) {
      const PixelPoint expected = expectedPhotographPoint(clicks[k], zoom);
      EXPECT_NEAR(points[k].x, expected.x, 1e-9) << position << " point " << k;
      EXPECT_NEAR(points[k].y, expected.y, 1e-9) << position << " point " << k;
    }
    EXPECT_EQ(editor->objectEditing().selected(), int(index));
  }
  EXPECT_EQ(std::memcmp(&before, &copy(), sizeof before), 0);

  // What the user sees: the selected object's outline in cyan, the other one in yellow.
  control<QSlider>(*editor, ID_ZOOM_TRACKBAR)->setValue(ZOOM_DEFAULT_POSITION);
  const QImage screen = testing::grabOnScreen(&view());
  const auto middle = [this](const ObjectOutline& o) {
    return (drawnAt(o.points[0]) + drawnAt(o.points[1])) / 2;
  };
  EXPECT_TRUE(colourNear(screen, middle(objects()[0]), 0xFFFF00));
  EXPECT_TRUE(colourNear(screen, middle(objects()[1]), 0x00FFFF));
}

TEST_F(ObjectsModeTest, TooFewPointsCloseNothingEscapeDropsAndADoubleClickCloses) {
  click(view(), {250, 400});
  click(view(), {330, 400});
  QTest::keyClick(&view(), Qt::Key_Return);
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(message(), "An object needs at least 3 points.");
  EXPECT_EQ(editor->objectEditing().drawing().size(), 2u);
  // Escape drops the unfinished outline and leaves the dialog open.
  QTest::keyClick(&view(), Qt::Key_Escape);
  EXPECT_TRUE(editor->objectEditing().drawing().empty());
  EXPECT_TRUE(editor->isVisible());

  click(view(), {250, 400});
  click(view(), {330, 400});
  doubleClick(view(), {290, 300});
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects()[0].points.size(), 3u);
  EXPECT_TRUE(editor->objectEditing().drawing().empty());
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(ObjectsModeTest, DragMovesAPointDeleteRemovesTheObjectAndUndoRedoRestoreEachStep) {
  drawTriangle();
  ASSERT_EQ(objects().size(), 1u);
  const ObjectOutline drawn = objects()[0];
  // A click elsewhere starts a new outline and clears the selection; Escape drops it.
  click(view(), {100, 100});
  EXPECT_EQ(editor->objectEditing().selected(), -1);
  QTest::keyClick(&view(), Qt::Key_Escape);

  const QPoint from = drawnAt(drawn.points[2]);
  testing::dragMouse(view(), Qt::LeftButton, from + QPoint(3, 2),
                     {from + QPoint(10, 10), from + QPoint(20, 30)});
  const ObjectOutline moved = objects()[0];
  const PixelPoint target = viewToPhotograph(view().viewGeometry(), from.x() + 20, from.y() + 30);
  EXPECT_EQ(moved.points[2], target);
  EXPECT_EQ(moved.points[0], drawn.points[0]);
  EXPECT_EQ(editor->objectEditing().selected(), 0);

  QTest::keyClick(&view(), Qt::Key_Delete);
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(editor->isVisible());

  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects()[0], moved);
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects()[0], drawn);
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(objects().empty());
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects()[0], drawn);
}

TEST_F(ObjectsModeTest, AnObjectAboveTheHorizonIsRefusedWithTheReason) {
  // The top quarter of the photograph lies above this camera's horizon.
  for (const QPoint at : {QPoint(250, 80), QPoint(330, 80), QPoint(290, 30)}) click(view(), at);
  QTest::keyClick(&view(), Qt::Key_Return);
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(message().toStdString(),
            "The object was not added. The object's lowest point is at or above the horizon: it "
            "does not stand on the floor.");
  EXPECT_EQ(peekStatus(), STATUS_OK);

  // The one point below the horizon of a standing object dragged above it is put back, with
  // the reason.
  for (const QPoint at : {QPoint(250, 80), QPoint(330, 80), QPoint(290, 330)}) click(view(), at);
  QTest::keyClick(&view(), Qt::Key_Return);
  ASSERT_EQ(objects().size(), 1u);
  const ObjectOutline drawn = objects()[0];
  const QPoint from = drawnAt(drawn.points[2]);
  testing::dragMouse(view(), Qt::LeftButton, from, {QPoint(from.x(), 40)});
  EXPECT_EQ(objects()[0], drawn);
  EXPECT_TRUE(message().startsWith("The point was put back.")) << message().toStdString();
  // Nothing changed: nothing to undo but the closing.
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(objects().empty());
}

TEST_F(ObjectsModeTest, OkKeepsTheDialogOpenForAnObjectThatCanNoLongerStand) {
  // As after a camera change: an object the working copy's camera sees above the horizon.
  editor->setObjects({ObjectOutline{{{100, 20}, {140, 20}, {120, 5}}}});
  control<QPushButton>(*editor, ID_EDITOR_OK)->click();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(message().startsWith("Object 1 can no longer stand in this box.")) << message().toStdString();
  QTest::keyClick(&view(), Qt::Key_Delete);  // nothing selected: nothing goes
  EXPECT_EQ(objects().size(), 1u);
  // Selected by a click on its point, deleted, and OK closes.
  click(view(), drawnAt(objects()[0].points[1]));
  QTest::keyClick(&view(), Qt::Key_Delete);
  EXPECT_TRUE(objects().empty());
  control<QPushButton>(*editor, ID_EDITOR_OK)->click();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
}

// Runs `act` on the editor once editPolygons has it open and ready.
class WhenEditorOpens {
 public:
  explicit WhenEditorOpens(std::function<void(PolygonsEditor&)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* editor = dynamic_cast<PolygonsEditor*>(QApplication::activeModalWidget());
      if (editor == nullptr || !editor->isVisible() || !editor->view()->ready()) return;
      timer_.stop();
      act_(*editor);
    });
    timer_.start(5);
  }

 private:
  std::function<void(PolygonsEditor&)> act_;
  QTimer timer_;
};

// A drag of the bottom-right handle inside a running editor.
void dragBottomRight(PolygonsEditor& editor) {
  EditorView& view = *editor.view();
  const TipSceneRecord& copy = editor.workingCopy();
  const ScreenPoint s =
      cornerScreenPosition(view.viewGeometry(), copy.sceneVertices[copy.polygons[0][1]]);
  const QPoint from(int(s.x), int(s.y));
  testing::dragMouse(view, Qt::LeftButton, from, {from + QPoint(25, 15)});
}

struct EditPolygonsTest : ::testing::Test {
  TipScene scene;
  Image photograph = portrait();
  QWidget owner;
  void SetUp() override {
    testing::keepGlDriverLoaded();
    calibrate(scene);
    testing::giveWallTextures(scene);
  }
};

TEST_F(EditPolygonsTest, CancelAfterDraggingLeavesTheSceneExactlyAsItWas) {
  scene.objects = {ObjectOutline{{{100, 300}, {140, 300}, {120, 200}}}};
  const TipSceneRecord before = scene.record();
  const Image* background = scene.textures[POLYGON_BACKGROUND].get();
  WhenEditorOpens cancel([](PolygonsEditor& editor) {
    dragBottomRight(editor);
    EXPECT_NE(editor.workingCopy().rightWallDistance, 20.0f);
    control<QPushButton>(editor, ID_EDITOR_CANCEL)->click();
  });
  EXPECT_EQ(editPolygons(scene, photograph, 3, 0, &owner), EditPolygonsResult::Cancel);
  EXPECT_EQ(std::memcmp(&before, &scene.record(), sizeof before), 0);
  EXPECT_EQ(scene.textures[POLYGON_BACKGROUND].get(), background);
  EXPECT_EQ(scene.objects.size(), 1u);
}

// The editor starts from the scene's objects; OK gives back the edited ones and drops the
// cut-outs made for the old outlines.
TEST_F(EditPolygonsTest, OkCarriesTheObjectsBackToTheScene) {
  const ObjectOutline standing{{{100, 300}, {140, 300}, {120, 200}}};
  scene.objects = {standing};
  scene.objectTextures.push_back(testing::solidTexture(0xFF00FF));
  std::size_t shown = 0;
  WhenEditorOpens ok([&shown](PolygonsEditor& editor) {
    shown = editor.workingObjects().size();
    editor.setObjectsMode(true);
    for (const QPoint at : {QPoint(250, 330), QPoint(330, 330), QPoint(290, 250)}) {
      click(*editor.view(), at);
    }
    QTest::keyClick(editor.view(), Qt::Key_Enter);
    control<QPushButton>(editor, ID_EDITOR_OK)->click();
  });
  EXPECT_EQ(editPolygons(scene, photograph, 3, 0, &owner), EditPolygonsResult::Ok);
  EXPECT_EQ(shown, 1u);
  ASSERT_EQ(scene.objects.size(), 2u);
  EXPECT_EQ(scene.objects[0], standing);
  EXPECT_EQ(scene.objects[1].points.size(), 3u);
  EXPECT_TRUE(scene.objectTextures.empty());
}

TEST_F(EditPolygonsTest, OkReplacesTheRecordAndKeepsTheTextures) {
  std::array<const Image*, POLYGON_COUNT> textures{};
  for (int p = 0; p < POLYGON_COUNT; ++p) textures[p] = scene.textures[p].get();
  TipSceneRecord edited{};
  WhenEditorOpens ok([&edited](PolygonsEditor& editor) {
    dragBottomRight(editor);
    edited = editor.workingCopy();
    control<QPushButton>(editor, ID_EDITOR_OK)->click();
  });
  EXPECT_EQ(editPolygons(scene, photograph, 2, 1, &owner), EditPolygonsResult::Ok);
  EXPECT_GT(scene.rightWallDistance, 20.0f);
  EXPECT_GT(scene.floorDistance, 20.0f);
  EXPECT_EQ(scene.rightWallDistance, edited.rightWallDistance);
  // The box on record matches its distances.
  EXPECT_EQ(scene.boxVertices[1][0], scene.rightWallDistance);
  EXPECT_EQ(scene.boxVertices[1][1], -scene.floorDistance);
  for (int p = 0; p < POLYGON_COUNT; ++p) EXPECT_EQ(scene.textures[p].get(), textures[p]);
}

TEST_F(EditPolygonsTest, ShowsUnavailableWithoutANewDetectionAndConvertsThePhotograph) {
  Image gray = testing::makeGrayImage(64, 48, [](auto x, auto) { return std::uint8_t(x * 4); });
  QString summary;
  WhenEditorOpens look([&summary](PolygonsEditor& editor) {
    summary = control<QLabel>(editor, ID_VANISHING_POINTS_LABEL)->text();
    editor.reject();
  });
  EXPECT_EQ(editPolygons(scene, gray, 0, 3, nullptr), EditPolygonsResult::Cancel);
  EXPECT_EQ(summary, "Unavailable");
  EXPECT_EQ(gray.bitsPerPixel, 24);
}

TEST_F(EditPolygonsTest, WithoutAPhotographTheSetUpFailsAndTheSceneStays) {
  const TipSceneRecord before = scene.record();
  Image none(0, 0, 24);
  takeStatus();  // the empty image's own complaint
  EXPECT_EQ(editPolygons(scene, none, 3, 0, &owner), EditPolygonsResult::SetUpFailed);
  EXPECT_EQ(std::memcmp(&before, &scene.record(), sizeof before), 0);
  EXPECT_STREQ(POLYGONS_EDITOR_FAILURE, "Unable to open the polygons editor.");
}

}  // namespace
}  // namespace vorn
