// The preview camera: view matrix Rx(pitch) Ry(yaw) A, frustum, and the mouse navigation that
// turns by 1/150 radian and moves by half a scene unit per pixel.
#include "view/preview_camera.h"

#include <cmath>

namespace vorn {

namespace {

constexpr float PIXELS_PER_RADIAN = 150.0f;
constexpr float UNITS_PER_PIXEL = 0.5f;

// Row r of the rotation block of a column-order matrix.
std::array<float, 3> matrixRow(const Matrix4& m, int r) { return {m[r], m[4 + r], m[8 + r]}; }

}  // namespace

Matrix4 identityMatrix() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

Frustum previewFrustum(int width, int height, float focalLength) {
  const double aspect = viewAspect(width, height);
  return {-aspect, aspect, -1.0, 1.0, double(focalLength), VIEW_FAR_PLANE};
}

Matrix4 alignmentMatrix(const float rotation[9], bool alignToScene) {
  Matrix4 m = identityMatrix();
  if (!alignToScene) return m;
  // Element (r, c) of the transpose is rotation (c, r) = rotation[3c + r].
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[4 * c + r] = rotation[3 * c + r];
  }
  return m;
}

Matrix4 composeViewMatrix(float pitch, float yaw, const Matrix4& alignment) {
  const double cp = std::cos(double(pitch)), sp = std::sin(double(pitch));
  const double cy = std::cos(double(yaw)), sy = std::sin(double(yaw));
  // Rx(pitch) * Ry(yaw), row by column.
  const double turn[3][3] = {{cy, 0.0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
  Matrix4 m = identityMatrix();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += turn[r][k] * alignment[4 * c + k];
      m[4 * c + r] = float(sum);
    }
  }
  return m;
}

const Matrix4& PreviewCamera::updateViewMatrix(const float rotation[9], bool alignToScene) {
  viewMatrix_ = composeViewMatrix(state_.pitch, state_.yaw, alignmentMatrix(rotation, alignToScene));
  return viewMatrix_;
}

Matrix4 PreviewCamera::modelViewMatrix() const {
  Matrix4 m = viewMatrix_;
  for (int r = 0; r < 3; ++r) {
    float shift = 0.0f;
    for (int k = 0; k < 3; ++k) shift -= viewMatrix_[4 * k + r] * state_.position[k];
    m[12 + r] = shift;
  }
  return m;
}

void PreviewCamera::reset() { state_ = CameraState{}; }

void PreviewCamera::resetWhole() {
  reset();
  viewMatrix_ = identityMatrix();
}

void PreviewCamera::pressButton(MouseButton button, int x, int y, bool onPreview) {
  if (!onPreview) return;
  (button == MouseButton::Left ? left_ : right_) = true;
  lastX_ = x;
  lastY_ = y;
  captured_ = true;
}

void PreviewCamera::releaseButton(MouseButton button) {
  (button == MouseButton::Left ? left_ : right_) = false;
  if (!left_ && !right_) captured_ = false;
}

void PreviewCamera::loseCapture() { left_ = right_ = captured_ = false; }

bool PreviewCamera::moveMouse(int x, int y, bool ctrl, bool sceneShown, bool invertY) {
  if (!sceneShown || !captured_) return false;
  const int dx = x - lastX_, dy = y - lastY_;
  // The eye's right, up and backward axes in the scene frame.
  const auto r0 = matrixRow(viewMatrix_, 0), r1 = matrixRow(viewMatrix_, 1),
             r2 = matrixRow(viewMatrix_, 2);
  auto& position = state_.position;
  if (left_ && ctrl) {
    for (int k = 0; k < 3; ++k) {
      position[k] += UNITS_PER_PIXEL * float(dx) * r0[k] - UNITS_PER_PIXEL * float(dy) * r1[k];
    }
  } else if (left_ && !right_) {
    state_.yaw += float(dx) / PIXELS_PER_RADIAN;
    for (int k = 0; k < 3; ++k) position[k] += UNITS_PER_PIXEL * float(dy) * r2[k];
  } else if (right_ && !left_) {
    const float turn = float(dy) / PIXELS_PER_RADIAN;
    state_.pitch += invertY ? -turn : turn;
    state_.yaw += float(dx) / PIXELS_PER_RADIAN;
  }
  lastX_ = x;
  lastY_ = y;
  return left_ || right_;
}

}  // namespace vorn
