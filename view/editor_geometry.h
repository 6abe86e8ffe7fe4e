// The polygons editor's view geometry: where the photograph and the box are projected, which
// background corner a click grabs, the distances a dragged corner gives, and the zoom steps.
#pragma once

#include <string>

#include "core/tip_scene.h"
#include "view/projection.h"

namespace vorn {

// What the editor's projections depend on.
struct EditorViewGeometry {
  int width = 0;            // view client size in pixels, the units of the cursor positions
  int height = 0;
  double zoomFactor = 1.0;  // 1 at 100 %, 4 at 25 %
  float focalLength = 1.0f;
  int imageWidth = 1;       // size of the processed image, for its aspect ratio
  int imageHeight = 1;
};

// The 2D orthographic extent in which the photograph's quad (-1..1 square) is drawn: x from -s to
// s, y from -z to z, s = z * a * (image height / width), so the photograph keeps its aspect ratio
// and fills the view's height at 100 %.
struct OrthoExtent {
  double left = 0, right = 0, bottom = 0, top = 0;
};
OrthoExtent photographExtent(const EditorViewGeometry& view);

// The perspective in which camera-frame points fall on the photograph where the calibrated camera
// sees them: -z a..z a by -z..z, near at the focal length.
Frustum editorFrustum(const EditorViewGeometry& view);

// Cursor position of a camera-frame point (view pixels, y downward).
struct ScreenPoint {
  double x = 0, y = 0;
};
ScreenPoint cornerScreenPosition(const EditorViewGeometry& view, const float point[3]);

// The photograph's point (full-size continuous pixels, of the image size in `view`) under a
// view position (view pixels, y downward), and the view position of a photograph point: the
// photograph's quad as the view draws it at the current zoom.
PixelPoint viewToPhotograph(const EditorViewGeometry& view, double x, double y);
ScreenPoint photographToView(const EditorViewGeometry& view, const PixelPoint& point);

// Grab radius: a handle is picked within 10 pixels (squared distance 100).
constexpr double GRAB_RADIUS_SQUARED = 100.0;

// The background vertex (0..3) nearest to the cursor if it lies within 10 pixels, else -1; equal
// distances keep the lower index.
int pickCorner(const EditorViewGeometry& view, const TipSceneRecord& scene, int x, int y);

// Moves background vertex `corner` to the cursor: the cursor's ray meets the background plane and
// the two distances of that corner become the offsets, along the camera's x and y axes, from the
// point in front of the viewer on that plane. Nothing is clamped. A cursor ray parallel to the
// background plane (or any non-finite result) changes nothing and gives false.
bool moveCorner(const EditorViewGeometry& view, TipSceneRecord& scene, int corner, int x, int y);

// Zoom trackbar 1068: positions 0..6, 3 is 100 %.
constexpr int ZOOM_MIN_POSITION = 0;
constexpr int ZOOM_MAX_POSITION = 6;
constexpr int ZOOM_DEFAULT_POSITION = 3;
// p > 3 gives 1 / (p - 2), otherwise 4 - p.
double zoomFactorForPosition(int position);
// 100 / zoomFactor as "%.0f%%".
std::string zoomLabel(double zoomFactor);

// Label 1070 by the number of infinite vanishing points (3, or anything outside 0..3,
// "Unavailable").
const char* vanishingPointSummary(int infiniteCount);
// Label 1071: "%.1f degrees".
std::string fieldOfViewLabel(float detectedFov);

}  // namespace vorn
