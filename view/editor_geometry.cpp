// The polygons editor's projections, corner picking and dragging, and zoom steps: the
// orthographic photograph, the calibrated perspective, and the ray through the cursor.
#include "view/editor_geometry.h"

#include <cmath>

#include "view/distance_text.h"

namespace vorn {

namespace {

// Camera-frame position of background vertex i, or none for an index outside the corners.
const float* backgroundVertex(const TipSceneRecord& scene, int i) {
  const int v = scene.polygons[POLYGON_BACKGROUND][i];
  return v >= 0 && v < 8 ? scene.sceneVertices[v] : nullptr;
}

}  // namespace

OrthoExtent photographExtent(const EditorViewGeometry& view) {
  const double z = view.zoomFactor;
  const double s = z * viewAspect(view.width, view.height) *
                   (double(view.imageHeight) / double(view.imageWidth));
  return {-s, s, -z, z};
}

Frustum editorFrustum(const EditorViewGeometry& view) {
  const double z = view.zoomFactor, a = viewAspect(view.width, view.height);
  return {-z * a, z * a, -z, z, double(view.focalLength), VIEW_FAR_PLANE};
}

ScreenPoint cornerScreenPosition(const EditorViewGeometry& view, const float point[3]) {
  const double w = view.width, h = viewportHeight(view.height);
  const double z = view.zoomFactor, a = viewAspect(view.width, view.height);
  const double f = view.focalLength;
  const double X = point[0], Y = point[1], Z = point[2];
  return {w * (0.5 - (X / Z) * f / (2.0 * z * a)), h * (0.5 + (Y / Z) * f / (2.0 * z))};
}

PixelPoint viewToPhotograph(const EditorViewGeometry& view, double x, double y) {
  const double w = view.width, h = viewportHeight(view.height);
  const double z = view.zoomFactor, a = viewAspect(view.width, view.height);
  const double W = view.imageWidth, H = view.imageHeight;
  // Normalised image coordinates: the image height spans -1..+1, y up.
  const double xn = (2.0 * x / w - 1.0) * a * z, yn = (1.0 - 2.0 * y / h) * z;
  return {(xn * H + W) / 2.0, (1.0 - yn) * H / 2.0};
}

ScreenPoint photographToView(const EditorViewGeometry& view, const PixelPoint& point) {
  const double w = view.width, h = viewportHeight(view.height);
  const double z = view.zoomFactor, a = viewAspect(view.width, view.height);
  const double W = view.imageWidth, H = view.imageHeight;
  const double xn = (2.0 * point.x - W) / H, yn = -(2.0 * point.y - H) / H;
  return {w * (xn / (a * z) + 1.0) / 2.0, h * (1.0 - yn / z) / 2.0};
}

int pickCorner(const EditorViewGeometry& view, const TipSceneRecord& scene, int x, int y) {
  int best = -1;
  double bestScore = 0.0;
  for (int i = 0; i < 4; ++i) {
    const float* vertex = backgroundVertex(scene, i);
    if (vertex == nullptr) continue;
    const ScreenPoint s = cornerScreenPosition(view, vertex);
    const double score = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
    // Only a strictly smaller score replaces: ties keep the lower index.
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best >= 0 && bestScore <= GRAB_RADIUS_SQUARED ? best : -1;
}

bool moveCorner(const EditorViewGeometry& view, TipSceneRecord& scene, int corner, int x, int y) {
  if (corner < 0 || corner > 3 || view.width <= 0) return false;
  const double w = view.width, h = viewportHeight(view.height);
  const double z = view.zoomFactor, a = viewAspect(view.width, view.height);
  // The cursor's point on the near plane.
  const double p[3] = {(2.0 * x / w - 1.0) * a * z, (2.0 * y / h - 1.0) * (-z),
                       -double(view.focalLength)};
  // Its ray meets the background plane c2 . q = -B.
  const double c2[3] = {scene.rotation[2], scene.rotation[5], scene.rotation[8]};
  const double back = scene.backgroundDistance;
  const double along = c2[0] * p[0] + c2[1] * p[1] + c2[2] * p[2];
  const double t = -back / along;
  const double qx = p[0] * t, qy = p[1] * t;
  // The point in front of the viewer on the background plane, camera-frame x and y.
  const double ox = -back * c2[0], oy = -back * c2[1];

  float left = scene.leftWallDistance, right = scene.rightWallDistance;
  float floor = scene.floorDistance, ceiling = scene.ceilingDistance;
  if (corner == 0 || corner == 3) left = float(ox - qx);
  if (corner == 1 || corner == 2) right = float(qx - ox);
  if (corner == 0 || corner == 1) floor = float(oy - qy);
  if (corner == 2 || corner == 3) ceiling = float(qy - oy);
  // A ray parallel to the plane would write infinities or NaN into the box.
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(floor) ||
      !std::isfinite(ceiling)) {
    return false;
  }
  scene.leftWallDistance = left;
  scene.rightWallDistance = right;
  scene.floorDistance = floor;
  scene.ceilingDistance = ceiling;
  return true;
}

double zoomFactorForPosition(int position) {
  return position > 3 ? 1.0 / double(position - 2) : double(4 - position);
}

std::string zoomLabel(double zoomFactor) { return formatDecimals(100.0 / zoomFactor, 0) + "%"; }

const char* vanishingPointSummary(int infiniteCount) {
  switch (infiniteCount) {
    case 0: return "3 finite vanishing points";
    case 1: return "2 finite vanishing points, 1 infinite vanishing point";
    case 2: return "1 finite vanishing point, 2 infinite vanishing points";
    default: return "Unavailable";
  }
}

std::string fieldOfViewLabel(float detectedFov) {
  return formatDecimals(detectedFov, 1) + " degrees";
}

}  // namespace vorn
