// Tests of the preview camera: frustum, alignment, view matrix and the mouse navigation
// numbers (150 pixels a radian, half a unit a pixel).
#include "view/preview_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

// Checks the camera purely as arithmetic: frustum and matrix functions are compared with results
// worked out by hand, and mouse drags are fed to PreviewCamera as pixel coordinates. A drag needs
// a press on the preview first, since that takes the capture and sets the point that motion is
// measured from. Moves follow the rows of the matrix built by the last updateViewMatrix call, not
// the current angles, so a test that sets a state has to rebuild the matrix before it drags.
constexpr float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Matrix (column order) times a 3-vector, rotation block only.
std::array<double, 3> turn(const Matrix4& m, const std::array<double, 3>& v) {
  // Elements 12 to 14, the translation, are left out, so a caller that needs them adds them
  // itself.
  std::array<double, 3> out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
  return out;
}

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
}

// Ry(a) written out by hand as a check on composeViewMatrix. In column order index 8 is row 0,
// column 2 and holds +sin, while index 2 is row 2, column 0 and holds -sin.
Matrix4 yawMatrix(double a) {
  Matrix4 m = identityMatrix();
  m[0] = float(std::cos(a)), m[8] = float(std::sin(a));
  m[2] = float(-std::sin(a)), m[10] = float(std::cos(a));
  return m;
}

TEST(PreviewFrustum, SpansTheAspectRatioWithNearAtTheFocalLength) {
  const Frustum f = previewFrustum(400, 300, 2.5f);
  EXPECT_DOUBLE_EQ(f.left, -400.0 / 300.0);
  EXPECT_DOUBLE_EQ(f.right, 400.0 / 300.0);
  EXPECT_EQ(f.bottom, -1.0);
  EXPECT_EQ(f.top, 1.0);
  EXPECT_EQ(f.nearPlane, 2.5);
  EXPECT_EQ(f.farPlane, 5000.0);
}

TEST(PreviewFrustum, ZeroHeightCountsAsOnePixel) {
  EXPECT_EQ(viewportHeight(0), 1);
  EXPECT_EQ(viewportHeight(7), 7);
  // The aspect is 250 / 1, so the frustum stays finite.
  const Frustum f = previewFrustum(250, 0, 1.0f);
  EXPECT_EQ(f.left, -250.0);
  EXPECT_EQ(f.right, 250.0);
}

TEST(PreviewViewMatrix, AlignmentToTheSceneUndoesTheRotation) {
  // A right-handed rotation: columns are the box axes in the camera frame.
  const double a = 0.3, b = -0.2;
  // Row-major Rx(b) * Ry(a). It is not symmetric, so an alignment that skipped the transpose would
  // fail below.
  const float rotation[9] = {float(std::cos(a)),
                             0.0f,
                             float(std::sin(a)),
                             float(std::sin(b) * std::sin(a)),
                             float(std::cos(b)),
                             float(-std::sin(b) * std::cos(a)),
                             float(-std::cos(b) * std::sin(a)),
                             float(std::sin(b)),
                             float(std::cos(b) * std::cos(a))};
  expectMatrixNear(alignmentMatrix(rotation, false), identityMatrix());
  const Matrix4 aligned = alignmentMatrix(rotation, true);
  // rotation * v is a camera-frame point; the aligned view brings it back to v.
  const std::array<double, 3> v{3.0, -2.0, -7.0};
  std::array<double, 3> p{};
  for (int r = 0; r < 3; ++r) {
    p[r] = rotation[3 * r] * v[0] + rotation[3 * r + 1] * v[1] + rotation[3 * r + 2] * v[2];
  }
  // With both angles zero the view matrix is the alignment alone.
  const auto back = turn(composeViewMatrix(0.0f, 0.0f, aligned), p);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], v[k], 1e-5);
}

TEST(PreviewViewMatrix, IsPitchAfterYawAfterAlignment) {
  const float pitch = 0.4f, yaw = -1.1f;
  const Matrix4 m = composeViewMatrix(pitch, yaw, identityMatrix());
  // Rx(pitch) (Ry(yaw) v) by hand.
  const std::array<double, 3> v{1.0, 2.0, 3.0};
  const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Both angles are nonzero because the two turns do not commute; swapping them would give another
  // vector.
  const std::array<double, 3> afterYaw{cy * v[0] + sy * v[2], v[1], -sy * v[0] + cy * v[2]};
  const std::array<double, 3> expected{afterYaw[0], cp * afterYaw[1] - sp * afterYaw[2],
                                       sp * afterYaw[1] + cp * afterYaw[2]};
  const auto actual = turn(m, v);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-6);
  EXPECT_EQ(m[15], 1.0f);
  // Composition fills only the 3x3 block; the translation comes in with modelViewMatrix.
  EXPECT_EQ(m[12], 0.0f);
}

TEST(PreviewViewMatrix, ModelViewMovesTheEyeToTheCameraPosition) {
  PreviewCamera camera;
  // The yaw of 0.5 makes the translation differ from plain -position: it has to be turned by the
  // view matrix first.
  camera.setState({{4.0f, -1.0f, 2.0f}, 0.0f, 0.5f});
  camera.updateViewMatrix(IDENTITY, false);
  const Matrix4 mv = camera.modelViewMatrix();
  // e maps to V (e - position): the position itself goes to the origin.
  const std::array<double, 3> e{4.0, -1.0, 2.0};
  const auto rotated = turn(mv, e);
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(rotated[r] + mv[12 + r], 0.0, 1e-6);
}

// A camera that has captured the mouse with the given buttons at (100, 100), its view matrix
// built for yaw 0.
struct Drag {
  PreviewCamera camera;
  explicit Drag(bool left, bool right) {
    camera.updateViewMatrix(IDENTITY, false);
    if (left) camera.pressButton(MouseButton::Left, 100, 100, true);
    if (right) camera.pressButton(MouseButton::Right, 100, 100, true);
  }
  bool to(int x, int y, bool ctrl = false, bool invertY = false) {
    // The fourth argument of moveMouse is sceneShown, fixed to true here, so invertY moves to
    // fifth place.
    return camera.moveMouse(x, y, ctrl, true, invertY);
  }
  const CameraState& state() const { return camera.state(); }
};

TEST(PreviewNavigation, LeftDragOf150PixelsTurnsByOneRadian) {
  Drag drag(true, false);
  EXPECT_TRUE(drag.to(250, 100));
  EXPECT_EQ(drag.state().yaw, 1.0f);
  EXPECT_EQ(drag.state().pitch, 0.0f);
  EXPECT_EQ(drag.state().position, (std::array<float, 3>{0, 0, 0}));
  // The drag changed only the angle; the matrix shows it after this rebuild.
  expectMatrixNear(drag.camera.updateViewMatrix(IDENTITY, false), yawMatrix(1.0));
}

TEST(PreviewNavigation, LeftDragOf10PixelsDownMovesFiveUnitsBack) {
  Drag drag(true, false);
  drag.to(100, 110);
  EXPECT_EQ(drag.state().position, (std::array<float, 3>{0, 0, 5}));
  // Upward moves forward, along the third row of the view matrix of the last drawing.
  drag.camera.setState({{0, 0, 0}, 0.0f, float(M_PI / 2)});
  // Without this rebuild the third row would still be (0, 0, 1) and the next drag would change z
  // instead of x.
  drag.camera.updateViewMatrix(IDENTITY, false);
  // The last point is (100, 110), so dy is -20 and the step is -10 along the third row, now about
  // (-1, 0, 0): x becomes +10.
  drag.to(100, 90);
  EXPECT_NEAR(drag.state().position[0], 10.0f, 1e-5);
  EXPECT_NEAR(drag.state().position[2], 0.0f, 1e-5);
}

TEST(PreviewNavigation, RightDragPitchesAndTurns) {
  Drag drag(false, true);
  drag.to(130, 115);
  EXPECT_FLOAT_EQ(drag.state().pitch, 15.0f / 150.0f);
  EXPECT_FLOAT_EQ(drag.state().yaw, 30.0f / 150.0f);
  EXPECT_EQ(drag.state().position, (std::array<float, 3>{0, 0, 0}));
  // Ctrl is ignored with the right button alone.
  drag.to(130, 130, true);
  // Measured from y = 115, the second 15 pixels add another 0.1 radian to the first.
  EXPECT_FLOAT_EQ(drag.state().pitch, 30.0f / 150.0f);
}

TEST(PreviewNavigation, InvertedYLowersThePitchOnADownwardDrag) {
  Drag drag(false, true);
  drag.to(100, 115, false, true);
  EXPECT_FLOAT_EQ(drag.state().pitch, -15.0f / 150.0f);
}

TEST(PreviewNavigation, CtrlLeftDragSlidesSidewaysAndUpOrDown) {
  // Ctrl with the left button is tested before the other cases, so a held right button makes no
  // difference.
  for (const bool right : {false, true}) {
    Drag drag(true, right);
    // dx = 4 gives +2 along the first row; dy = 6 gives -3 along the second, as screen y runs
    // downward.
    drag.to(104, 106, true);
    EXPECT_EQ(drag.state().position, (std::array<float, 3>{2, -3, 0})) << "right " << right;
    EXPECT_EQ(drag.state().yaw, 0.0f);
  }
}

TEST(PreviewNavigation, BothButtonsWithoutCtrlChangeNothingButRepaint) {
  Drag drag(true, true);
  // The result depends on the marked buttons, not on whether the state changed.
  EXPECT_TRUE(drag.to(180, 160));
  EXPECT_EQ(drag.state().yaw, 0.0f);
  EXPECT_EQ(drag.state().pitch, 0.0f);
  EXPECT_EQ(drag.state().position, (std::array<float, 3>{0, 0, 0}));
}

TEST(PreviewNavigation, MovesAreMeasuredFromTheLastPosition) {
  Drag drag(true, false);
  drag.to(175, 100);
  // Each move adds 75 / 150 = 0.5. Measuring from the press point instead would add 0.5 and then
  // 1.0.
  drag.to(250, 100);
  EXPECT_EQ(drag.state().yaw, 1.0f);
}

TEST(PreviewNavigation, WithoutCaptureOrSceneNothingMoves) {
  PreviewCamera camera;
  camera.updateViewMatrix(IDENTITY, false);
  // A press away from the preview takes nothing.
  camera.pressButton(MouseButton::Left, 10, 10, false);
  EXPECT_FALSE(camera.hasCapture());
  // The scene counts as shown here, so the missing capture alone stops the move.
  EXPECT_FALSE(camera.moveMouse(160, 10, false, true, false));
  EXPECT_EQ(camera.state().yaw, 0.0f);

  camera.pressButton(MouseButton::Left, 10, 10, true);
  EXPECT_FALSE(camera.moveMouse(160, 10, false, false, false));  // no scene shown
  EXPECT_EQ(camera.state().yaw, 0.0f);

  camera.pressButton(MouseButton::Right, 10, 10, true);
  camera.releaseButton(MouseButton::Left);
  EXPECT_TRUE(camera.hasCapture());  // the right button is still down
  camera.loseCapture();
  // Losing the capture clears the button marks too, so a later move cannot resume the old drag.
  EXPECT_FALSE(camera.leftPressed() || camera.rightPressed() || camera.hasCapture());
  EXPECT_FALSE(camera.moveMouse(300, 300, false, true, false));
  EXPECT_EQ(camera.state().pitch, 0.0f);
}

TEST(PreviewNavigation, ResetKeepsTheOrientationResetWholeClearsIt) {
  PreviewCamera camera;
  // The angles must be nonzero, or the matrix built next would equal the identity and the check
  // after reset would fail.
  camera.setState({{1, 2, 3}, 0.5f, 0.7f});
  camera.updateViewMatrix(IDENTITY, false);
  camera.reset();
  EXPECT_EQ(camera.state().position, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(camera.state().pitch, 0.0f);
  EXPECT_EQ(camera.state().yaw, 0.0f);
  // reset leaves the last built matrix in place, so until the next rebuild a drag still moves
  // along the old axes.
  EXPECT_NE(camera.viewMatrix(), identityMatrix());
  camera.resetWhole();
  EXPECT_EQ(camera.viewMatrix(), identityMatrix());
}

}  // namespace
}  // namespace vorn
