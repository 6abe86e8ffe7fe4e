// Tests of the editor's objects without a window: closing against the camera, picking a point
// within the grab radius, a moved point put back, deleting and the check before OK.
#include "view/object_editing.h"

#include <gtest/gtest.h>

#include "core/status.h"
#include "testing/calibrated_scene.h"

namespace vorn {
namespace {

// A level 60 degree camera over a 640 x 480 photograph: the horizon is row 240.
struct ObjectEditingTest : ::testing::Test {
  TipSceneRecord camera{};
  ObjectEditing editing{camera};
  EditorViewGeometry view{640, 480, 1.0, 1.0f, 640, 480};

  void SetUp() override {
    testing::calibrateFromKnownCamera(camera, {60, 0, 0}, {});
    camera.imageWidth = 640;
    camera.imageHeight = 480;
  }
  void draw(std::initializer_list<PixelPoint> points) {
    for (const PixelPoint& p : points) editing.addPoint(p);
  }
  std::string close() {
    std::string message;
    editing.close(message);
    return message;
  }
};

TEST_F(ObjectEditingTest, ClosingChecksTheOutlineThroughTheCamera) {
  std::string message;
  draw({{100, 400}, {200, 400}});
  EXPECT_EQ(editing.close(message), CloseOutcome::TooFewPoints);
  EXPECT_EQ(editing.drawing().size(), 2u);

  draw({{150, 300}});
  EXPECT_EQ(editing.close(message), CloseOutcome::Closed);
  ASSERT_EQ(editing.objects().size(), 1u);
  EXPECT_EQ(editing.objects()[0].points[2], (PixelPoint{150, 300}));
  EXPECT_EQ(editing.selected(), 0);
  EXPECT_TRUE(editing.drawing().empty());

  // Every point above row 240: nothing stands on the floor; the refusal is not left pending.
  draw({{100, 200}, {200, 200}, {150, 100}});
  EXPECT_EQ(editing.close(message), CloseOutcome::Refused);
  EXPECT_NE(message.find("above the horizon"), std::string::npos) << message;
  EXPECT_EQ(editing.objects().size(), 1u);
  EXPECT_TRUE(editing.drawing().empty());
  EXPECT_EQ(peekStatus(), STATUS_OK);
}

TEST_F(ObjectEditingTest, APointIsPickedWithinTenViewPixelsTheFirstOnATie) {
  editing.setObjects({ObjectOutline{{{100, 400}, {200, 400}, {150, 300}}},
                      ObjectOutline{{{100, 400}, {300, 400}, {200, 300}}}});
  // At 100 % this view shows the photograph pixel for pixel.
  const ObjectPointRef tie = editing.pick(view, 100.0, 400.0);
  EXPECT_EQ(tie.object, 0);
  EXPECT_EQ(tie.point, 0);
  const ObjectPointRef near = editing.pick(view, 306.0, 407.0);  // 9.2 pixels away
  EXPECT_EQ(near.object, 1);
  EXPECT_EQ(near.point, 1);
  EXPECT_FALSE(editing.pick(view, 306.0, 409.0).valid());  // 10.8 pixels away
}

TEST_F(ObjectEditingTest, AMovedPointThatLeavesNothingOnTheFloorIsPutBack) {
  editing.setObjects({ObjectOutline{{{100, 200}, {200, 200}, {150, 400}}}});
  editing.hold({0, 2});
  EXPECT_EQ(editing.selected(), 0);
  editing.moveHeld({160, 380});
  std::string message;
  EXPECT_TRUE(editing.release(message));
  EXPECT_EQ(editing.objects()[0].points[2], (PixelPoint{160, 380}));

  editing.hold({0, 2});
  editing.moveHeld({160, 100});
  EXPECT_FALSE(editing.release(message));
  EXPECT_EQ(editing.objects()[0].points[2], (PixelPoint{160, 380}));
  EXPECT_EQ(message.rfind("The point was put back. ", 0), 0u) << message;
  EXPECT_FALSE(editing.held().valid());
}

TEST_F(ObjectEditingTest, DeletingTakesOnlyTheSelectedObjectAndOkFindsOnesThatCannotStand) {
  draw({{100, 400}, {200, 400}, {150, 300}});
  close();
  editing.addPoint({10, 10});  // a new outline: nothing stays selected
  EXPECT_FALSE(editing.removeSelected());
  editing.dropDrawing();
  editing.hold(editing.pick(view, 200.0, 400.0));
  EXPECT_TRUE(editing.removeSelected());
  EXPECT_TRUE(editing.objects().empty());

  std::string message;
  editing.setObjects({ObjectOutline{{{100, 400}, {200, 400}, {150, 300}}},
                      ObjectOutline{{{100, 200}, {200, 200}, {150, 100}}}});
  EXPECT_EQ(editing.firstUnplaceable(message), 1);
  EXPECT_EQ(message.rfind("Object 2 can no longer stand in this box. ", 0), 0u) << message;
  editing.setObjects({ObjectOutline{{{100, 400}, {200, 400}, {150, 300}}}});
  EXPECT_EQ(editing.firstUnplaceable(message), -1);
  EXPECT_EQ(peekStatus(), STATUS_OK);
}

// The view shows the box beyond the photograph: a point clicked or dragged there lands on the
// photograph's edge, where the project file and the cut-out can take it.
TEST_F(ObjectEditingTest, PointsBeyondThePhotographLandOnItsEdge) {
  draw({{-40, 470}, {700, 530}, {320, 300}});
  ASSERT_EQ(close(), "");
  const auto& points = editing.objects().at(0).points;
  EXPECT_EQ(points[0], (PixelPoint{0, 470}));
  EXPECT_EQ(points[1], (PixelPoint{640, 480}));
  editing.hold({0, 2});
  editing.moveHeld({330, -25});
  EXPECT_EQ(editing.objects()[0].points[2], (PixelPoint{330, 0}));
}

}  // namespace
}  // namespace vorn
