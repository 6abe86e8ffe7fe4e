#include "scene/foreground_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/status.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

using testing::SyntheticBlock;
using testing::SyntheticCamera;
using testing::SyntheticRoom;

// Within this fraction of the truth (of the distance to the viewer for positions).
constexpr double TOLERANCE = 0.02;

std::vector<PixelPoint> pixels(const std::vector<std::array<double, 2>>& points) {
  std::vector<PixelPoint> outline;
  for (const auto& p : points) outline.push_back({p[0], p[1]});
  return outline;
}

double distance(const Vec3& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double length(const std::array<double, 3>& a) { return std::hypot(a[0], a[1], a[2]); }

TipSceneRecord sceneOf(const SyntheticRoom& room, const SyntheticCamera& camera) {
  TipSceneRecord scene{};
  testing::putTrueCalibration(scene, room, camera);
  return scene;
}

struct Pose {
  double fov, pan, tilt, roll;
  SyntheticBlock block;
};

// Camera poses and objects in front of them, upright and rolled, near and far, off to a side.
const Pose POSES[] = {
    {60.0, 0.0, 0.0, 0.0, {0.0, -60.0, 10.0, 0.0, 15.0, 0.0}},
    {50.0, 20.0, -10.0, 0.0, {-15.0, -50.0, 8.0, 0.0, 25.0, 20.0}},
    {70.0, -25.0, -20.0, 0.0, {12.0, -30.0, 4.0, 0.0, 6.0, -25.0}},
    {45.0, 10.0, 5.0, 8.0, {-5.0, -80.0, 12.0, 0.0, 30.0, 10.0}},
    {60.0, -15.0, -15.0, -12.0, {8.0, -40.0, 6.0, 0.0, 35.0, -15.0}},
};

// A flat panel that faces the camera square on is exactly what the object's geometry models:
// its foot, height and width come back from its outline in the photograph.
TEST(PlaceObject, FindsAPanelFacingTheCameraFromItsOutline) {
  for (const Pose& pose : POSES) {
    SCOPED_TRACE(::testing::Message() << "pan " << pose.pan << " tilt " << pose.tilt << " roll "
                                      << pose.roll);
    SyntheticRoom room;
    room.block = pose.block;
    SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(pose.fov);
    camera.rotation = testing::cameraRotation(pose.pan, pose.tilt, pose.roll);
    const auto outline = testing::blockOutline(room, camera);
    ASSERT_GE(outline.size(), 4u);

    ForegroundObject object;
    ASSERT_TRUE(placeObject(sceneOf(room, camera), pixels(outline), object));
    const auto corners = testing::blockCorners(room);
    // The foot is somewhere on the panel's bottom edge (every point of it is equally low).
    const double along = std::hypot(corners[1][0] - corners[0][0], corners[1][2] - corners[0][2]);
    const double range = length(corners[0]) * TOLERANCE;
    EXPECT_NEAR(distance(object.foot, corners[0]) + distance(object.foot, corners[1]), along,
                range);
    EXPECT_DOUBLE_EQ(object.foot[1], -room.floorDistance);
    EXPECT_NEAR(object.height, pose.block.height, pose.block.height * TOLERANCE);
    EXPECT_NEAR(object.width, pose.block.width, pose.block.width * TOLERANCE);
    // Upright and facing the viewer.
    EXPECT_NEAR(object.normal[1], 0.0, 1e-12);
    EXPECT_LT(object.normal[0] * object.foot[0] + object.normal[2] * object.foot[2], 0.0);
    for (const Vec3& p : object.points) {
      EXPECT_NEAR((p[0] - object.foot[0]) * object.normal[0] +
                      (p[2] - object.foot[2]) * object.normal[2],
                  0.0, 1e-9);
    }
    EXPECT_DOUBLE_EQ(object.corners[0][1], -room.floorDistance);
    EXPECT_NEAR(object.corners[3][1] - object.corners[0][1], object.height, 1e-9);
  }
}

// A solid block turned away from the camera stands on its bottom corner nearest the viewer, the
// lowest point of its outline in the scene; with the camera rolled, that is not the point
// lowest in the photograph.
TEST(PlaceObject, StandsASolidBlockOnItsNearestCorner) {
  for (const double roll : {0.0, 30.0, -30.0}) {
    SCOPED_TRACE(::testing::Message() << "roll " << roll);
    SyntheticRoom room;
    room.block = SyntheticBlock{5.0, -50.0, 20.0, 4.0, 8.0, 35.0};
    SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(10.0, -15.0, roll);
    ForegroundObject object;
    ASSERT_TRUE(
        placeObject(sceneOf(room, camera), pixels(testing::blockOutline(room, camera)), object));
    const auto corners = testing::blockCorners(room);
    double nearest = INFINITY;
    for (int k = 0; k < 4; ++k) nearest = std::min(nearest, length(corners[k]));
    for (int k = 0; k < 4; ++k) {
      if (length(corners[k]) == nearest) {
        EXPECT_LT(distance(object.foot, corners[k]), nearest * TOLERANCE);
      }
    }
  }
}

TEST(PlaceObject, RefusesWhatCannotStandOnTheFloor) {
  SyntheticRoom room;
  SyntheticCamera camera;  // 640 x 480, horizon across the middle row
  const std::vector<PixelPoint> below = {{300.0, 300.0}, {340.0, 300.0}, {320.0, 260.0}};
  const std::vector<PixelPoint> aboveHorizon = {{300.0, 200.0}, {340.0, 200.0}, {320.0, 100.0}};
  const std::vector<PixelPoint> onHorizon = {{300.0, 240.0}, {340.0, 240.0}, {320.0, 100.0}};
  struct Case {
    const char* name;
    std::vector<PixelPoint> outline;
    double tilt, floorDistance, focalLength;
    const char* detailWord;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"above the horizon", aboveHorizon, 0.0, 20.0, 2.0, "horizon"},
      {"lowest point on the horizon", onHorizon, 0.0, 20.0, 2.0, "horizon"},
      {"two points", {{300.0, 300.0}, {340.0, 300.0}}, 0.0, 20.0, 2.0, "3"},
      {"not a number", {{300.0, 300.0}, {nan, 300.0}, {320.0, 260.0}}, 0.0, 20.0, 2.0, "number"},
      {"camera looking straight down", below, -90.0, 20.0, 2.0, "straight"},
      // Looking steeply down with a wide view, the bottom rows see behind the viewer's feet.
      {"ray behind the plane", {{300.0, 479.0}, {340.0, 300.0}, {320.0, 200.0}}, -80.0, 20.0,
       testing::focalLengthForFov(90.0), "looks away"},
      {"no floor below the viewer", below, 0.0, 0.0, 2.0, "floor"},
      {"no focal length", below, 0.0, 20.0, 0.0, "camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room.floorDistance = c.floorDistance;
    camera.focalLength = c.focalLength;
    camera.rotation = testing::cameraRotation(0.0, c.tilt, 0.0);
    ForegroundObject object;
    object.height = 123.0;
    takeStatus();
    EXPECT_FALSE(placeObject(sceneOf(room, camera), c.outline, object));
    EXPECT_EQ(peekStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_NE(statusDetail().find(c.detailWord), std::string::npos) << statusDetail();
    EXPECT_EQ(object.height, 123.0);
    EXPECT_TRUE(object.points.empty());
  }
  takeStatus();
}

}  // namespace
}  // namespace vorn
