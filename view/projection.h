// The numbers handed to glFrustum and glViewport by the two OpenGL views: a perspective
// frustum and the viewport height that is never zero.
#pragma once

namespace vorn {

struct Frustum {
  double left = 0, right = 0, bottom = 0, top = 0, nearPlane = 0, farPlane = 0;
};

// The far plane of both views.
constexpr double VIEW_FAR_PLANE = 5000.0;

// A view of zero height still gets a valid viewport and a finite aspect ratio.
inline int viewportHeight(int height) { return height == 0 ? 1 : height; }

// Width over height, the height taken as 1 when it is 0.
inline double viewAspect(int width, int height) { return double(width) / viewportHeight(height); }

}  // namespace vorn
