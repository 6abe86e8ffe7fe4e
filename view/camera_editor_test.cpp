// Tests of the camera editor: its size on a small screen, the segments on screen in the axis
// colours, dragging with undo and redo, "Use detected", the hand field of view, editCamera's
// OK and Cancel, and the camera set by hand on a real photograph against its ground truth.
#include "view/camera_editor.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "core/image_list.h"
#include "core/settings.h"
#include "core/status.h"
#include "pipeline/process_scene.h"
#include "detect/axis_colours.h"
#include "testing/calibrated_scene.h"
#include "testing/camera_scenes.h"
#include "testing/image_fixtures.h"
#include "testing/modal.h"
#include "testing/photo_truth.h"
#include "testing/photos.h"
#include "testing/pixel_colours.h"
#include "core/context.h"
#include "testing/qt_mouse.h"
#include "testing/widget_driving.h"
#include "view/camera_view.h"
#include "view/editor_geometry.h"
#include "view/editor_ids.h"

namespace vorn {
namespace {

constexpr std::uint32_t W = 640, H = 480;

template <class T>
T* control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

// A scene of this photograph's size seen by a known camera, with its box.
TipSceneRecord knownScene(const testing::KnownCamera& camera) {
  return testing::knownScene(camera, W, H);
}

// A dark gray photograph with a lighter left half.
Image photograph() {
  return testing::makeRgbImage(W, H, [](std::uint32_t x, auto) { return x < W / 2 ? 0x505050u : 0x303030u; });
}

bool sameRotation(const float* a, const float* b) { return std::memcmp(a, b, 9 * sizeof(float)) == 0; }

// Whether the screen shows what `check` looks for in the widget's place. Tests running side by
// side share the display, and another one's window (even another camera editor over the same
// photograph) may lie over this one for a while: the window is raised and the screen read
// again until the check passes, for a few seconds at most.
bool screenShows(QWidget& widget, const std::function<bool(const QImage&)>& check) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    widget.window()->raise();
    QTest::qWait(20);
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    const QImage shown = widget.screen()
                             ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
                             .toImage();
    if (check(shown)) return true;
  }
  return false;
}

struct CameraEditorTest : ::testing::Test {
  TipSceneRecord scene = knownScene({60, 30, -12});
  Image photo = photograph();
  std::unique_ptr<CameraEditor> editor;

  void open(const DetectionReport* detection = nullptr) {
    editor = std::make_unique<CameraEditor>(scene, photo, detection, nullptr);
    editor->resize(editor->sizeHint());
    ASSERT_TRUE(testing::showActive(editor.get()));
  }
  CameraView& view() { return *editor->view(); }
  QString text(int id) { return control<QLabel>(*editor, id)->text(); }
};

TEST_F(CameraEditorTest, FitsASmallScreenWithItsControlsNumbered) {
  open();
  EXPECT_EQ(editor->windowTitle(), "Camera editor");
  EXPECT_EQ(editor->objectName(), QString::number(DIALOG_CAMERA_EDITOR));
  // Room for a title bar on a 1366 x 768 screen.
  const QSize size = editor->sizeHint();
  EXPECT_LE(size.width(), 1366);
  EXPECT_LE(size.height(), 768 - 40);
  const QRect screen(0, 0, 1366, 768 - 40);
  for (int id : {ID_EDITOR_OK, ID_EDITOR_CANCEL, ID_CAMERA_USE_DETECTED, ID_CAMERA_UNDO,
                 ID_CAMERA_REDO, ID_CAMERA_ZOOM_IN, ID_CAMERA_ZOOM_OUT, ID_CAMERA_FIT}) {
    auto* button = control<QPushButton>(*editor, id);
    ASSERT_NE(button, nullptr) << id;
    const QRect at(button->mapTo(editor.get(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(screen.contains(at)) << id;
  }
  EXPECT_EQ(control<QPushButton>(*editor, ID_EDITOR_OK)->text(), "OK");
  EXPECT_EQ(control<QPushButton>(*editor, ID_CAMERA_USE_DETECTED)->text(), "Use detected");
  // No detection: nothing to go back to.
  EXPECT_FALSE(control<QPushButton>(*editor, ID_CAMERA_USE_DETECTED)->isEnabled());
  EXPECT_EQ(text(ID_CAMERA_SUMMARY), "3 finite vanishing points");
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), "60.0 degrees");
}

TEST_F(CameraEditorTest, ShowsTheSegmentsInTheAxisColours) {
  open();
  // The middle of each control segment, in its axis colour.
  std::vector<std::pair<QPoint, QRgb>> marks;
  for (int axis = 0; axis < CAMERA_AXIS_COUNT; ++axis) {
    const AxisColour c = AXIS_MARK_COLOURS[axis];
    for (int s = 0; s < AXIS_SEGMENT_COUNT; ++s) {
      const ControlSegment& segment = editor->geometry().handles().segments[axis][s];
      const ImagePoint middle = view().mapping().toView(
          {(segment.ends[0].x + segment.ends[1].x) / 2, (segment.ends[0].y + segment.ends[1].y) / 2});
      marks.push_back({QPoint(int(middle.x), int(middle.y)), qRgb(c.r, c.g, c.b)});
    }
  }
  EXPECT_TRUE(screenShows(view(), [&](const QImage& shown) {
    for (const auto& [at, colour] : marks) {
      if (!testing::colourNear(shown, at, colour, 2)) return false;
    }
    return true;
  }));
}

// The detection's lines are drawn faintly in the colour of their point, those of no point in
// gray, from the working image's pixels onto the photograph.
TEST_F(CameraEditorTest, ShowsTheDetectedLinesFaintlyInTheirColours) {
  DetectionReport report;
  report.workingWidth = W / 2;
  report.workingHeight = H / 2;
  // The control segments go on the two strongest lines of point 2, in the top right corner; the
  // third is only drawn.
  report.lines.push_back({250, 10, 310, 30, 9.0f, 2});
  report.lines.push_back({250, 40, 310, 50, 8.0f, 2});
  report.lines.push_back({10, 232, 150, 232, 5.0f, 2});
  report.lines.push_back({10, 8, 150, 8, 4.0f, DETECTED_LINE_NO_AXIS});
  open(&report);
  // The pixel near a photograph point that `score` likes best (a thin line covers parts of two
  // rows).
  const auto best = [&](const QImage& shown, double x, double y, auto score) {
    const ImagePoint v = view().mapping().toView({x, y});
    QRgb found = shown.pixel(int(v.x), int(v.y));
    for (int dy = -2; dy <= 2; ++dy) {
      const QRgb p = shown.pixel(int(v.x), int(v.y) + dy);
      if (score(p) > score(found)) found = p;
    }
    return found;
  };
  const ImagePoint beside = view().mapping().toView({60, 440});
  EXPECT_TRUE(screenShows(view(), [&](const QImage& shown) {
    const QRgb photoAround = shown.pixel(int(beside.x), int(beside.y));
    const QRgb blue = best(shown, 160, 464, [](QRgb p) { return qBlue(p) - qRed(p); });
    const QRgb gray = best(shown, 160, 16, [](QRgb p) { return qRed(p); });
    // Blue and gray over the photograph, which still shows through them.
    return qBlue(blue) > qBlue(photoAround) + 40 && qRed(blue) < qRed(photoAround) &&
           qBlue(blue) < 220 && qRed(gray) > qRed(photoAround) + 40 &&
           std::abs(qRed(gray) - qGreen(gray)) <= 3;
  }));
}

TEST_F(CameraEditorTest, DraggingAHandleMovesTheCameraAndTheKeysUndoAndRedoIt) {
  open();
  const CameraHandles start = editor->geometry().handles();
  const CameraSolution before = editor->geometry().camera();
  const QPoint from = view().handlePosition(0);
  const QPoint to = from + QPoint(40, 25);
  testing::dragMouse(view(), Qt::LeftButton, from, {from + QPoint(10, 5), to});
  EXPECT_EQ(view().handlePosition(0), to);
  const CameraSolution after = editor->geometry().camera();
  ASSERT_TRUE(after.valid);
  EXPECT_FALSE(sameRotation(after.rotation, before.rotation));
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), QString::fromStdString(fieldOfViewLabel(after.fieldOfView)));

  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->geometry().handles(), start);
  EXPECT_TRUE(sameRotation(editor->geometry().camera().rotation, before.rotation));
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), "60.0 degrees");
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view().handlePosition(0), to);
  // The buttons do the same.
  control<QPushButton>(*editor, ID_CAMERA_UNDO)->click();
  EXPECT_EQ(editor->geometry().handles(), start);
  EXPECT_FALSE(control<QPushButton>(*editor, ID_CAMERA_UNDO)->isEnabled());

  // A press beside every handle drags nothing and is no step.
  testing::dragMouse(view(), Qt::LeftButton, QPoint(2, 2), {QPoint(50, 50)});
  EXPECT_EQ(editor->geometry().handles(), start);
  EXPECT_TRUE(control<QPushButton>(*editor, ID_CAMERA_REDO)->isEnabled());
}

TEST_F(CameraEditorTest, ZoomKeepsTheHandlesOnTheirPixelsAndADragEndsUnderTheCursor) {
  open();
  const ImagePoint handle = editor->geometry().handle(3);
  const double fitted = view().mapping().scale;
  view().zoomAbout(4.0, QPointF(view().handlePosition(3)));
  EXPECT_DOUBLE_EQ(view().mapping().scale, 4.0 * fitted);
  const ImagePoint still = view().mapping().toImage(view().mapping().toView(handle));
  EXPECT_NEAR(still.x, handle.x, 1e-9);
  const QPoint at = view().handlePosition(3);
  // One photograph pixel now spans several view pixels: the handle ends on the photograph's
  // point under the cursor, a fraction of a pixel from where it was.
  testing::dragMouse(view(), Qt::LeftButton, at, {at + QPoint(5, 0)});
  const ImagePoint under = view().mapping().toImage({at.x() + 5.0, double(at.y())});
  EXPECT_DOUBLE_EQ(editor->geometry().handle(3).x, under.x);
  EXPECT_DOUBLE_EQ(editor->geometry().handle(3).y, under.y);
  EXPECT_LT(std::fabs(under.x - handle.x), 1.5);
  control<QPushButton>(*editor, ID_CAMERA_FIT)->click();
  EXPECT_DOUBLE_EQ(view().mapping().scale,
                   fittedMapping(W, H, view().width(), view().height()).scale);
}

// One finite point: the field of view is the hand one, and changing it is an undoable edit.
TEST_F(CameraEditorTest, TheHandFieldOfViewSetsTheCameraOfOneFinitePoint) {
  scene = knownScene({70, 0, 0});
  open();
  auto* field = control<QDoubleSpinBox>(*editor, ID_CAMERA_HAND_FIELD_OF_VIEW);
  EXPECT_EQ(text(ID_CAMERA_SUMMARY), "1 finite vanishing point, 2 infinite vanishing points");
  ASSERT_TRUE(field->isEnabled());
  EXPECT_DOUBLE_EQ(field->value(), 70.0);
  testing::typeOver(field->findChild<QLineEdit*>(), "40");
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_NEAR(editor->geometry().camera().fieldOfView, 40.0f, 1e-4);
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), "40.0 degrees");
  // Ctrl+Z in the field is the editor's undo.
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NEAR(editor->geometry().camera().fieldOfView, 70.0f, 1e-4);
  EXPECT_DOUBLE_EQ(field->value(), 70.0);

  // Three finite points measure it: the field is not used.
  scene = knownScene({60, 30, -12});
  open();
  EXPECT_FALSE(control<QDoubleSpinBox>(*editor, ID_CAMERA_HAND_FIELD_OF_VIEW)->isEnabled());
}

TEST_F(CameraEditorTest, UseDetectedRestoresTheDetectedCamera) {
  const TipSceneRecord detectedScene = knownScene({50, 25, -8});
  DetectionReport report = testing::reportOfCamera(detectedScene, W, H);
  const CameraPoints points = pointsOfCamera(detectedScene, W, H, infiniteVpAngle());
  open(&report);
  const CameraSolution detected = solveCamera(points, fieldOfView());
  EXPECT_GT(std::fabs(editor->geometry().camera().focalLength - detected.focalLength), 0.1f);
  auto* use = control<QPushButton>(*editor, ID_CAMERA_USE_DETECTED);
  ASSERT_TRUE(use->isEnabled());
  use->click();
  EXPECT_NEAR(editor->geometry().camera().focalLength, detected.focalLength, 1e-3);
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), "50.0 degrees");
  QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(ID_CAMERA_FIELD_OF_VIEW_LABEL), "60.0 degrees");
}

struct EditCameraTest : ::testing::Test {
  TipSceneRecord scene = knownScene({60, 30, -12});
  Image photo = photograph();

  // Drags handle 0 of the modal editor by (30, 20), then presses the button.
  static void dragThen(int button) {
    testing::whenModalOpens([button](QWidget* modal) {
      auto* editor = static_cast<CameraEditor*>(modal);
      const QPoint from = editor->view()->handlePosition(0);
      testing::dragMouse(*editor->view(), Qt::LeftButton, from, {from + QPoint(30, 20)});
      control<QPushButton>(*editor, button)->click();
    });
  }
};

TEST_F(EditCameraTest, OkWritesTheCameraAndRebuildsTheBox) {
  scene.leftWallDistance = 33.0f;
  const TipSceneRecord before = scene;
  CameraPoints points;
  dragThen(ID_EDITOR_OK);
  ASSERT_TRUE(editCamera(scene, photo, nullptr, &points, nullptr));
  EXPECT_FALSE(sameRotation(scene.rotation, before.rotation));
  EXPECT_EQ(scene.leftWallDistance, 33.0f);
  EXPECT_EQ(points.width, W);
  // The box follows the new camera: corners in the camera frame moved.
  EXPECT_NE(std::memcmp(scene.sceneVertices, before.sceneVertices, sizeof scene.sceneVertices), 0);
  // Reopened, the editor starts from the points it left.
  CameraEditor again(scene, photo, nullptr, &points, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(again.geometry().points().infinite[k], points.infinite[k]);
    EXPECT_NEAR(again.geometry().points().points[k].x, points.points[k].x, 0.01);
  }
}

TEST_F(EditCameraTest, CancelChangesNothing) {
  const TipSceneRecord before = scene;
  CameraPoints points;
  dragThen(ID_EDITOR_CANCEL);
  EXPECT_FALSE(editCamera(scene, photo, nullptr, &points, nullptr));
  EXPECT_EQ(std::memcmp(&scene, &before, sizeof scene), 0);
  EXPECT_EQ(points.width, 0u);
}

// A scene that was never given a box gets the default distances.
TEST_F(EditCameraTest, ASceneWithoutABoxGetsTheDefaultOne) {
  scene = TipSceneRecord{};
  dragThen(ID_EDITOR_OK);
  ASSERT_TRUE(editCamera(scene, photo, nullptr, nullptr, nullptr));
  EXPECT_EQ(scene.backgroundDistance, DEFAULT_BACKGROUND_DISTANCE);
  EXPECT_EQ(scene.ceilingDistance, DEFAULT_WALL_DISTANCE);
  EXPECT_EQ(scene.imageWidth, std::int32_t(W));
  EXPECT_TRUE(hasBoxGeometry(scene));
}

// One wheel turn of `notches` over the widget at `at`.
void turnWheel(QWidget& widget, QPoint at, int notches) {
  QWheelEvent event(QPointF(at), widget.mapToGlobal(QPointF(at)), QPoint(),
                    QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(&widget, &event);
}

QPoint viewPixel(const CameraView& view, ImagePoint p) {
  const ImagePoint v = view.mapping().toView(p);
  return {int(std::lround(v.x)), int(std::lround(v.y))};
}

// Drags a handle onto a point of the photograph as a user would: roughly at the fitted size,
// then again zoomed in around it, where a view pixel is a fraction of a photograph pixel.
void dragHandleOnto(CameraView& view, int handle, ImagePoint target) {
  view.fit();
  testing::dragMouse(view, Qt::LeftButton, view.handlePosition(handle), {viewPixel(view, target)});
  constexpr int ZOOM_NOTCHES = 7;
  turnWheel(view, view.handlePosition(handle), ZOOM_NOTCHES);
  testing::dragMouse(view, Qt::LeftButton, view.handlePosition(handle), {viewPixel(view, target)});
  view.fit();
}

// The shared photograph of a corridor on which the default detection misplaces the box. Its
// straight edges, read off the photograph (pixel coordinates, the top-left pixel covering
// 0..1): toward the far end of the corridor the foot and the top of the lockers on the left;
// toward the far-left point the lower edge of the ceiling's bulkhead and the foot of the lockers
// at the far end; upward the edge of a locker door and the left edge of the dark pillar.
struct CorridorEdges {
  ControlSegment depth[2], across[2], up[2];
};
constexpr double HALF = 0.5;  // from the centres of the pixels the edges were read at
ControlSegment edgeAt(double x0, double y0, double x1, double y1) {
  return {{{x0 + HALF, y0 + HALF}, {x1 + HALF, y1 + HALF}}};
}
const CorridorEdges P1020833_EDGES = {
    {edgeAt(125.5, 426.2, 321.4, 343.4), edgeAt(126.6, 102.5, 320.4, 176.9)},
    {edgeAt(5.1, 72.8, 514.9, 31.8), edgeAt(352.0, 332.7, 423.9, 337.0)},
    {edgeAt(301.8, 180.0, 299.7, 340.0), edgeAt(427.5, 100.0, 421.5, 449.9)}};

// The direction, in the camera frame, of the point where two edges meet (or of their common
// direction), for telling which of the editor's points each pair stands for.
std::array<double, 3> edgesDirection(const ControlSegment (&edges)[2]) {
  VanishingPoint point;
  std::uint8_t infinite;
  segmentsVanishingPoint(edges[0], edges[1], 640, 480, float(infiniteTestFocal()),
                         infiniteVpAngle(), point, infinite);
  const double f = infiniteTestFocal();
  std::array<double, 3> d = infinite ? std::array<double, 3>{point.x, point.y, 0.0}
                                     : std::array<double, 3>{(2.0 * point.x - 640) / 480,
                                                             -(2.0 * point.y - 480) / 480, -f};
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& c : d) c /= n;
  return d;
}

struct CameraEditorPhotoTest : ::testing::Test {
  void SetUp() override { resetProcessingContext(); }
  void TearDown() override { resetProcessingContext(); }
};

TEST_F(CameraEditorPhotoTest, HandlesDraggedOntoTheCorridorsEdgesGiveTheTrueCamera) {
  testing::PhotoTruth truth;
  for (const testing::PhotoTruth& row : testing::readPhotoTruths()) {
    if (row.image == "P1020833") truth = row;
  }
  if (truth.width == 0) GTEST_SKIP() << "the shared photographs are not here";

  // The default detection at the default speed.
  ASSERT_TRUE(imageList().add(testing::photoPath("P1020833.jpg").c_str()));
  TipScene scene;
  DetectionReport report;
  ASSERT_TRUE(processScene(scene, PROCESS_DETECT, &report));
  const double detectedError = testing::cameraErrorDegrees(scene.rotation, scene.focalLength, truth);

  const Image& photo = *imageList().entry(0);
  CameraEditor editor(scene.record(), photo, &report, nullptr);
  editor.resize(editor.sizeHint());
  ASSERT_TRUE(testing::showActive(&editor));
  CameraView& view = *editor.view();

  // Each pair of edges goes to the editor's point nearest in direction.
  const ControlSegment(*pairs[3])[2] = {&P1020833_EDGES.depth, &P1020833_EDGES.across,
                                        &P1020833_EDGES.up};
  std::array<int, 3> slotOf = {0, 1, 2};
  double best = -1.0;
  std::array<int, 3> permutation = {0, 1, 2};
  do {
    double score = 0.0;
    for (int pair = 0; pair < 3; ++pair) {
      const auto a = edgesDirection(*pairs[pair]);
      const int slot = permutation[pair];
      const auto b = edgesDirection(editor.geometry().handles().segments[slot]);
      score += std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    }
    if (score > best) {
      best = score;
      slotOf = permutation;
    }
  } while (std::next_permutation(permutation.begin(), permutation.end()));

  for (int pair = 0; pair < 3; ++pair) {
    for (int s = 0; s < AXIS_SEGMENT_COUNT; ++s) {
      for (int end = 0; end < 2; ++end) {
        const int handle = slotOf[pair] * 4 + s * 2 + end;
        const ImagePoint target = (*pairs[pair])[s].ends[end];
        dragHandleOnto(view, handle, target);
        EXPECT_NEAR(editor.geometry().handle(handle).x, target.x, 0.25) << handle;
        EXPECT_NEAR(editor.geometry().handle(handle).y, target.y, 0.25) << handle;
      }
    }
  }

  const CameraSolution& camera = editor.geometry().camera();
  ASSERT_TRUE(camera.valid);
  EXPECT_EQ(camera.finiteCount, 2);
  const double error = testing::cameraErrorDegrees(camera.rotation, camera.focalLength, truth);
  std::printf("P1020833: detected camera %.2f degrees off, set by hand %.2f degrees off "
              "(focal %.0f pixels, true %.0f)\n",
              detectedError, error, camera.focalLength * truth.height / 2.0, truth.focal);
  EXPECT_LT(error, 1.5);

  // OK keeps it in the scene.
  TipSceneRecord kept = scene.record();
  ASSERT_TRUE(editor.geometry().applyTo(kept));
  EXPECT_LT(testing::cameraErrorDegrees(kept.rotation, kept.focalLength, truth), 1.5);
}

}  // namespace
}  // namespace vorn
