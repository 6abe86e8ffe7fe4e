// The scene preview's fly-through camera: a position and two angles in the photograph's camera
// frame, the view matrix built from them, the projection, and the mouse navigation.
#pragma once

#include <array>

#include "view/projection.h"

namespace vorn {

// A 4x4 matrix in OpenGL column order: element (row r, column c) is at index 4c + r.
using Matrix4 = std::array<float, 16>;

Matrix4 identityMatrix();

// The view commands' check marks that the drawing and the mouse read.
struct PreviewOptions {
  bool displaySceneFrame = false;  // 40043, white wireframe over the textured polygons
  bool invertMouseY = false;       // 40048, a right drag downward lowers the pitch
  bool alignToScene = false;       // 40045 checked; false means 40052 (the original camera)
};

// What a project stores of the camera: position and the two angles (radians).
struct CameraState {
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  float pitch = 0.0f;  // the angle that vertical mouse motion changes
  float yaw = 0.0f;    // the angle that horizontal mouse motion changes
};

// Frustum of the preview for a width x height area: -w/h..w/h by -1..1, near at the focal length,
// so that the vertical field of view is the calibrated camera's.
Frustum previewFrustum(int width, int height, float focalLength);

// With alignToScene the transpose of the row-major calibrated rotation in the upper-left block
// (box axes line up with the screen axes), else the identity.
Matrix4 alignmentMatrix(const float rotation[9], bool alignToScene);

// Rx(pitch) * Ry(yaw) * alignment.
Matrix4 composeViewMatrix(float pitch, float yaw, const Matrix4& alignment);

enum class MouseButton { Left, Right };

class PreviewCamera {
 public:
  const CameraState& state() const { return state_; }
  void setState(const CameraState& state) { state_ = state; }
  const Matrix4& viewMatrix() const { return viewMatrix_; }

  // Builds viewMatrix from the angles and the alignment, as every drawing does; the mouse
  // navigation moves along its rows until the next drawing.
  const Matrix4& updateViewMatrix(const float rotation[9], bool alignToScene);
  // viewMatrix followed by the translation by -position: an eye point e maps to V (e - position).
  Matrix4 modelViewMatrix() const;

  // Position and angles to zero.
  void reset();
  // As reset, and the view matrix kept from the last drawing back to the identity.
  void resetWhole();

  // Mouse messages, in client pixels with y downward. A press counts only on the preview; it marks
  // the button, remembers the point and takes the capture.
  void pressButton(MouseButton button, int x, int y, bool onPreview);
  // Clears the button's mark; the capture goes unless the other button is still marked.
  void releaseButton(MouseButton button);
  void loseCapture();
  // Moves the camera while the scene is shown and the mouse is captured; true when the view must
  // be redrawn (a button is marked).
  bool moveMouse(int x, int y, bool ctrl, bool sceneShown, bool invertY);

  bool hasCapture() const { return captured_; }
  bool leftPressed() const { return left_; }
  bool rightPressed() const { return right_; }

 private:
  CameraState state_;
  Matrix4 viewMatrix_ = identityMatrix();
  int lastX_ = 0, lastY_ = 0;
  bool left_ = false, right_ = false, captured_ = false;
};

}  // namespace vorn
