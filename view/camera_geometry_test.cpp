// Tests of the camera editor's geometry: intersections and their records, the camera of
// segments laid on the edges of a known box, the start from a scene and from a detection, the
// margin, the horizon and the undo history of the handles.
#include "view/camera_geometry.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/status.h"
#include "scene/box.h"
#include "testing/calibrated_scene.h"
#include "testing/camera_scenes.h"

namespace vorn {
namespace {

constexpr std::uint32_t W = 640, H = 480;

ControlSegment segment(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y1}}};
}

// A scene of this photograph's size seen by a known camera, with its box.
TipSceneRecord knownScene(const testing::KnownCamera& camera) {
  return testing::knownScene(camera, W, H);
}

// Where the camera of `scene` sees the box-frame point v, in pixels.
ImagePoint project(const TipSceneRecord& scene, const double v[3]) {
  double p[3];
  for (int r = 0; r < 3; ++r) {
    p[r] = scene.rotation[3 * r] * v[0] + scene.rotation[3 * r + 1] * v[1] +
           scene.rotation[3 * r + 2] * v[2];
  }
  const double f = scene.focalLength;
  const double x = -f * p[0] / p[2], y = -f * p[1] / p[2];
  return {(x * H + W) / 2.0, (H - y * H) / 2.0};
}

// The image of the box edge through `from` along box axis `axis`.
ControlSegment edge(const TipSceneRecord& scene, std::array<double, 3> from, int axis) {
  double to[3] = {from[0], from[1], from[2]};
  to[axis] += 10.0;
  return {{project(scene, from.data()), project(scene, to)}};
}

void expectSameCamera(const CameraSolution& camera, const TipSceneRecord& scene, double tolerance) {
  ASSERT_TRUE(camera.valid);
  EXPECT_NEAR(camera.focalLength, scene.focalLength, tolerance);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(camera.rotation[i], scene.rotation[i], tolerance) << i;
}

// The same focal length and up axis, and the same two other axes up to their order and signs
// (which of them the calibration takes for the depth axis is its own choice).
void expectSameAxes(const CameraSolution& camera, const TipSceneRecord& scene, double tolerance) {
  ASSERT_TRUE(camera.valid);
  EXPECT_NEAR(camera.focalLength, scene.focalLength, tolerance);
  for (int j = 0; j < 3; ++j) {
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
      double d = 0.0;
      for (int r = 0; r < 3; ++r) d += camera.rotation[3 * r + j] * scene.rotation[3 * r + i];
      best = std::max(best, std::fabs(d));
    }
    EXPECT_NEAR(best, 1.0, tolerance) << j;
  }
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(camera.rotation[3 * r + 1], scene.rotation[3 * r + 1], tolerance);
}

TEST(CameraGeometryTest, SegmentsMeetOrRunParallel) {
  ImagePoint at;
  ASSERT_TRUE(lineIntersection(segment(0, 0, 10, 10), segment(0, 20, 10, 10), at));
  EXPECT_DOUBLE_EQ(at.x, 10.0);
  EXPECT_DOUBLE_EQ(at.y, 10.0);
  // Beyond both segments, on their lines.
  ASSERT_TRUE(lineIntersection(segment(0, 0, 1, 0), segment(5, 3, 5, 2), at));
  EXPECT_DOUBLE_EQ(at.x, 5.0);
  EXPECT_DOUBLE_EQ(at.y, 0.0);
  EXPECT_FALSE(lineIntersection(segment(0, 0, 10, 0), segment(0, 5, -10, 5), at));
  EXPECT_FALSE(lineIntersection(segment(3, 3, 3, 3), segment(0, 5, 10, 5), at));

  VanishingPoint point;
  std::uint8_t infinite = 7;
  const float focal = 2.0f, angle = 1.525f;
  segmentsVanishingPoint(segment(100, 100, 200, 200), segment(100, 300, 200, 200), W, H, focal,
                         angle, point, infinite);
  EXPECT_EQ(infinite, 0);
  EXPECT_FLOAT_EQ(point.x, 200.0f);
  EXPECT_FLOAT_EQ(point.y, 200.0f);
  // Parallel segments pointing down-right, one drawn backwards: their direction with y up.
  segmentsVanishingPoint(segment(0, 0, 10, 10), segment(30, 10, 20, 0), W, H, focal, angle,
                         point, infinite);
  EXPECT_EQ(infinite, 1);
  EXPECT_NEAR(point.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(point.y, -std::sqrt(0.5), 1e-6);
  // Almost parallel verticals meeting a hundred heights below: beyond the infinite angle.
  segmentsVanishingPoint(segment(300, 0, 300, 480), segment(340, 0, 339.6, 480), W, H, focal,
                         angle, point, infinite);
  EXPECT_EQ(infinite, 1);
  EXPECT_NEAR(point.y, -1.0, 1e-3);
}

// Segments laid exactly on two edges of each axis of a known box give back its camera, in the
// three cases of the calibration.
TEST(CameraGeometryTest, SegmentsOnTheBoxEdgesGiveItsCamera) {
  struct Case {
    testing::KnownCamera camera;
    int finite;
  };
  for (const Case& c : {Case{{60, 30, -12}, 3}, Case{{50, 35, 0}, 2}, Case{{70, 0, 0}, 1}}) {
    const TipSceneRecord scene = knownScene(c.camera);
    CameraGeometry geometry(TipSceneRecord{}, nullptr, nullptr, W, H);
    geometry.setHandFieldOfView(float(c.camera.fovDegrees));
    // Edges of a box well in front of the camera.
    for (int axis = 0; axis < 3; ++axis) {
      for (int s = 0; s < 2; ++s) {
        std::array<double, 3> from = {-15.0 + 25.0 * s, -10.0 + 18.0 * s, -90.0 + 10.0 * s};
        from[axis] = axis == 2 ? -70.0 : -5.0;
        const ControlSegment e = edge(scene, from, axis);
        geometry.moveHandle(axis * 4 + s * 2, e.ends[0]);
        geometry.moveHandle(axis * 4 + s * 2 + 1, e.ends[1]);
      }
    }
    SCOPED_TRACE(c.finite);
    EXPECT_EQ(geometry.camera().finiteCount, c.finite);
    expectSameAxes(geometry.camera(), scene, 2e-4);
    EXPECT_EQ(peekStatus(), STATUS_OK);
  }
}

// Without a detection the editor starts from the points of the scene's camera, which give that
// camera back (up to which horizontal axis is the depth one); OK without an edit keeps the
// scene's camera exactly.
TEST(CameraGeometryTest, StartsFromTheScenesCamera) {
  for (const testing::KnownCamera& known :
       {testing::KnownCamera{60, 30, -12}, testing::KnownCamera{50, 35, 0},
        testing::KnownCamera{70, 0, 0}, testing::KnownCamera{45, -20, 8}}) {
    const TipSceneRecord scene = knownScene(known);
    CameraGeometry geometry(scene, nullptr, nullptr, W, H);
    SCOPED_TRACE(known.fovDegrees);
    expectSameAxes(geometry.camera(), scene, 1e-4);
    TipSceneRecord copy = scene;
    copy.leftWallDistance = 7.0f;
    ASSERT_TRUE(geometry.applyTo(copy));
    EXPECT_EQ(std::memcmp(copy.rotation, scene.rotation, sizeof scene.rotation), 0);
    EXPECT_EQ(copy.focalLength, scene.focalLength);
    // The box is rebuilt at the copy's distances.
    TipSceneRecord expected = scene;
    expected.leftWallDistance = 7.0f;
    buildBox(expected);
    EXPECT_EQ(std::memcmp(&copy, &expected, sizeof copy), 0);
  }
  // A scene without a camera starts from the straight-ahead one: the depth axis at the centre.
  CameraGeometry blank(TipSceneRecord{}, nullptr, nullptr, W, H);
  ASSERT_TRUE(blank.camera().valid);
  EXPECT_EQ(blank.camera().finiteCount, 1);
  EXPECT_NEAR(blank.camera().fieldOfView, fieldOfView(), 1e-4);
  EXPECT_NEAR(blank.camera().rotation[8], 1.0f, 1e-6);
}

// A detection report filled by hand: the segments lie on the two strongest lines of each axis,
// turned through the scene's points, and "Use detected" gives back the detected camera.
TEST(CameraGeometryTest, StartsOnTheDetectedLinesAndUsesTheDetection) {
  const TipSceneRecord scene = knownScene({60, 30, -12});
  // The detection worked on a half-size image.
  DetectionReport report = testing::reportOfCamera(scene, W / 2, H / 2);
  // Three lines of each axis through its point, strongest first, and one of no axis.
  for (int axis = 0; axis < 3; ++axis) {
    for (int s = 0; s < 3; ++s) {
      std::array<double, 3> from = {-15.0 + 12.0 * s, -10.0 + 9.0 * s, -90.0 + 5.0 * s};
      from[axis] = axis == 2 ? -70.0 : -5.0;
      const ControlSegment e = edge(scene, from, axis);
      report.lines.push_back({float(e.ends[0].x / 2), float(e.ends[0].y / 2),
                              float(e.ends[1].x / 2), float(e.ends[1].y / 2), 10.0f - s,
                              std::int8_t(axis)});
    }
  }
  report.lines.push_back({0, 0, 100, 3, 50.0f, DETECTED_LINE_NO_AXIS});

  // The scene's camera moved since the detection: the editor starts from the scene.
  TipSceneRecord moved = knownScene({55, 28, -10});
  CameraGeometry geometry(moved, &report, nullptr, W, H);
  expectSameAxes(geometry.camera(), moved, 1e-4);
  ASSERT_EQ(geometry.lines().size(), report.lines.size());
  EXPECT_DOUBLE_EQ(geometry.lines()[0].segment.ends[1].x, 2.0 * report.lines[0].x1);

  geometry.useDetected();
  expectSameCamera(geometry.camera(), scene, 1e-3);
  // The segments are the two strongest lines of each axis, in photograph pixels.
  for (int axis = 0; axis < 3; ++axis) {
    for (int s = 0; s < 2; ++s) {
      const DetectedLine& line = report.lines[axis * 3 + s];
      const ControlSegment& placed = geometry.handles().segments[axis][s];
      EXPECT_NEAR(placed.ends[0].x, 2.0 * line.x0, 0.05);
      EXPECT_NEAR(placed.ends[1].y, 2.0 * line.y1, 0.05);
    }
  }
  ASSERT_TRUE(geometry.undo());
  expectSameAxes(geometry.camera(), moved, 1e-4);

  // The scene's current points, kept from an earlier edit, are taken when they give its camera.
  const CameraPoints kept = scaledPoints(detectedPoints(report), W, H);
  CameraGeometry reopened(scene, &report, &kept, W, H);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(reopened.points().infinite[k], kept.infinite[k]);
    EXPECT_NEAR(reopened.points().points[k].x, kept.points[k].x, 0.05);
  }
}

// Two pieces of one edge would meet anywhere along it: the second segment of an axis is the
// strongest line well apart from the first, even when a piece of the first's edge is stronger.
TEST(CameraGeometryTest, TheSecondSegmentLiesApartFromTheFirst) {
  const TipSceneRecord scene = knownScene({60, 30, -12});
  DetectionReport report = testing::reportOfCamera(scene, W, H);
  const ControlSegment first = edge(scene, {-5.0, -10.0, -90.0}, 0);
  const ControlSegment apart = edge(scene, {-5.0, 8.0, -70.0}, 0);
  const ImagePoint middle = {(first.ends[0].x + first.ends[1].x) / 2,
                             (first.ends[0].y + first.ends[1].y) / 2};
  auto line = [](const ImagePoint& a, const ImagePoint& b, float weight) {
    return DetectedLine{float(a.x), float(a.y), float(b.x), float(b.y), weight, 0};
  };
  report.lines = {line(first.ends[0], first.ends[1], 30), line(middle, first.ends[1], 20),
                  line(apart.ends[0], apart.ends[1], 10)};
  CameraGeometry geometry(scene, &report, nullptr, W, H);
  geometry.useDetected();
  const ControlSegment& second = geometry.handles().segments[0][1];
  EXPECT_NEAR(second.ends[0].x, apart.ends[0].x, 0.05);
  EXPECT_NEAR(second.ends[1].y, apart.ends[1].y, 0.05);
}

TEST(CameraGeometryTest, HandlesStayInTheMarginAndEveryEditUndoes) {
  CameraGeometry geometry(knownScene({60, 30, -12}), nullptr, nullptr, W, H);
  const CameraHandles start = geometry.handles();
  const ImagePoint first = geometry.handle(0);
  EXPECT_EQ(geometry.pickHandle({first.x + 3, first.y - 4}, 10.0), 0);
  EXPECT_EQ(geometry.pickHandle({-5000, -5000}, 10.0), -1);

  geometry.beginEdit();
  geometry.moveHandle(0, {-10000, 10000});
  geometry.endEdit();
  const double margin = HANDLE_MARGIN * W;
  EXPECT_DOUBLE_EQ(geometry.handle(0).x, -margin);
  EXPECT_DOUBLE_EQ(geometry.handle(0).y, H + margin);

  // A press and release that moves nothing is no step.
  geometry.beginEdit();
  geometry.endEdit();
  geometry.setHandFieldOfView(35.0f);
  geometry.setHandFieldOfView(0.0f);  // refused
  EXPECT_EQ(geometry.handles().handFieldOfView, 35.0f);

  ASSERT_TRUE(geometry.undo());
  EXPECT_EQ(geometry.handles().handFieldOfView, start.handFieldOfView);
  ASSERT_TRUE(geometry.undo());
  EXPECT_EQ(geometry.handles(), start);
  EXPECT_FALSE(geometry.undo());
  ASSERT_TRUE(geometry.redo());
  EXPECT_DOUBLE_EQ(geometry.handle(0).x, -margin);
  // A new edit ends the redo.
  geometry.beginEdit();
  geometry.moveHandle(5, {10, 10});
  geometry.endEdit();
  EXPECT_FALSE(geometry.canRedo());
}

TEST(CameraGeometryTest, NoFiniteCrossingGivesNoCameraAndLeavesNoStatus) {
  CameraGeometry geometry(TipSceneRecord{}, nullptr, nullptr, W, H);
  // The depth axis' segments made parallel: three infinite points.
  geometry.moveHandle(8, {100, 100});
  geometry.moveHandle(9, {200, 100});
  geometry.moveHandle(10, {100, 200});
  geometry.moveHandle(11, {200, 200});
  const CameraSolution& camera = geometry.camera();
  EXPECT_FALSE(camera.valid);
  EXPECT_EQ(camera.failure, STATUS_NO_FINITE_VP);
  EXPECT_EQ(cameraSummary(camera), statusMessage(STATUS_NO_FINITE_VP));
  EXPECT_EQ(peekStatus(), STATUS_OK);
  TipSceneRecord scene{};
  EXPECT_FALSE(geometry.applyTo(scene));
  EXPECT_EQ(scene.focalLength, 0.0f);
}

TEST(CameraGeometryTest, HorizonAndPrincipalPoint) {
  // Straight ahead: the horizon is the middle row.
  CameraGeometry ahead(TipSceneRecord{}, nullptr, nullptr, W, H);
  ImagePoint left, right;
  ASSERT_TRUE(horizonLine(ahead.camera(), W, H, left, right));
  EXPECT_NEAR(left.y, H / 2.0, 1e-3);
  EXPECT_NEAR(right.y, H / 2.0, 1e-3);
  EXPECT_DOUBLE_EQ(right.x, W);
  // Turned and pitched by 10 degrees: the horizon moves by f tan(pitch) half-heights.
  const TipSceneRecord down = knownScene({60, 25, 10});
  CameraGeometry pitched(down, nullptr, nullptr, W, H);
  ASSERT_TRUE(horizonLine(pitched.camera(), W, H, left, right));
  const double rise = down.focalLength * std::tan(10.0 * 3.14159265358979 / 180.0) * H / 2.0;
  EXPECT_NEAR(std::fabs(left.y - H / 2.0), rise, 0.05);
  EXPECT_NEAR(right.y, left.y, 1e-3);
  EXPECT_FALSE(horizonLine(CameraSolution{}, W, H, left, right));
  EXPECT_DOUBLE_EQ(principalPoint(W, H).x, 320.0);
  EXPECT_DOUBLE_EQ(principalPoint(W, H).y, 240.0);
}

TEST(CameraGeometryTest, ViewMappingFitsAndZoomsAboutTheCursor) {
  // 640 x 480 with a 5 % border in an 800 x 500 view: the height decides.
  const CameraViewMapping fitted = fittedMapping(W, H, 800, 500);
  EXPECT_DOUBLE_EQ(fitted.scale, 500.0 / (480 * 1.1));
  EXPECT_DOUBLE_EQ(fitted.toView({320, 240}).x, 400.0);
  EXPECT_DOUBLE_EQ(fitted.toView({320, 240}).y, 250.0);
  const ImagePoint back = fitted.toImage(fitted.toView({12.5, 7.25}));
  EXPECT_NEAR(back.x, 12.5, 1e-12);
  EXPECT_NEAR(back.y, 7.25, 1e-12);

  const ImagePoint cursor{100, 60};
  const CameraViewMapping in = zoomedMapping(fitted, fitted, 4.0, cursor);
  EXPECT_DOUBLE_EQ(in.scale, 4.0 * fitted.scale);
  EXPECT_NEAR(in.toImage(cursor).x, fitted.toImage(cursor).x, 1e-9);
  EXPECT_NEAR(in.toImage(cursor).y, fitted.toImage(cursor).y, 1e-9);
  EXPECT_DOUBLE_EQ(zoomedMapping(in, fitted, 1000.0, cursor).scale,
                   fitted.scale * CAMERA_ZOOM_IN_LIMIT);
  EXPECT_DOUBLE_EQ(zoomedMapping(in, fitted, 1e-6, cursor).scale,
                   fitted.scale * CAMERA_ZOOM_OUT_LIMIT);
  EXPECT_DOUBLE_EQ(zoomedMapping(in, fitted, 0.0, cursor).scale, in.scale);
}

}  // namespace
}  // namespace vorn
