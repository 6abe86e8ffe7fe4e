// The camera editor's geometry, without widgets: the two control segments of each of the three
// vanishing points, their intersections as vanishing point records, the camera calibrated live
// from them, the horizon and the principal point, and the undo history of the handles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/tip_scene.h"
#include "detect/vanishing_point.h"
#include "pipeline/process_scene.h"
#include "view/editor_undo.h"

namespace vorn {

// A position on the photograph in pixels: x right, y down, the top-left pixel covering 0..1.
struct ImagePoint {
  double x = 0, y = 0;
  bool operator==(const ImagePoint&) const = default;
};

struct ControlSegment {
  ImagePoint ends[2];
  bool operator==(const ControlSegment&) const = default;
};

constexpr int CAMERA_AXIS_COUNT = 3;
constexpr int AXIS_SEGMENT_COUNT = 2;
// Handle h is end h % 2 of segment (h / 2) % 2 of axis h / 4.
constexpr int CAMERA_HANDLE_COUNT = CAMERA_AXIS_COUNT * AXIS_SEGMENT_COUNT * 2;
constexpr int handleAxis(int handle) { return handle / 4; }
constexpr int handleSegment(int handle) { return (handle / 2) % 2; }
constexpr int handleEnd(int handle) { return handle % 2; }

// Handles stay within this fraction of the photograph's larger side beyond its borders.
constexpr double HANDLE_MARGIN = 0.5;

// The three vanishing point records with their infinite flags, as the detection gives them,
// measured in an image of width x height pixels. A finite record holds its position, an
// infinite one its image direction with y up.
struct CameraPoints {
  VanishingPoint points[CAMERA_AXIS_COUNT] = {};
  std::uint8_t infinite[CAMERA_AXIS_COUNT] = {1, 1, 1};
  std::uint32_t width = 0, height = 0;
};

// The same records measured in an image of width x height (finite positions scaled, directions
// kept).
CameraPoints scaledPoints(const CameraPoints& points, std::uint32_t width, std::uint32_t height);

// The points of a detection report.
CameraPoints detectedPoints(const DetectionReport& report);

// The point where the lines through two segments meet; false when they are parallel or a
// segment has no length.
bool lineIntersection(const ControlSegment& a, const ControlSegment& b, ImagePoint& at);

// The vanishing point of two segments in a width x height photograph. It is infinite when the
// lines are parallel or when it lies at `infiniteAngle` (radians) or more from the optical axis
// of a camera with `focalLength` (units of half the height); the record then holds the mean
// direction of the two segments with y up.
void segmentsVanishingPoint(const ControlSegment& a, const ControlSegment& b, std::uint32_t width,
                            std::uint32_t height, float focalLength, float infiniteAngle,
                            VanishingPoint& point, std::uint8_t& infinite);

// The focal length with which a point's angle from the optical axis is measured to tell whether
// it is infinite: that of the fieldOfView setting, the same whatever camera the lines give.
double infiniteTestFocal();

// The vanishing points of the three box axes (the rotation's columns) seen by the scene's
// camera, in a width x height photograph, each infinite as segmentsVanishingPoint decides with
// infiniteTestFocal().
// `order`, when given, says which column each point is: the column nearest in direction to
// each of its records.
CameraPoints pointsOfCamera(const TipSceneRecord& scene, std::uint32_t width,
                            std::uint32_t height, float infiniteAngle,
                            const CameraPoints* order = nullptr);

// The camera calibrated from three points.
struct CameraSolution {
  bool valid = false;
  StatusCode failure = STATUS_OK;  // why there is no camera
  int finiteCount = 0;
  float focalLength = 0, fieldOfView = 0;
  float rotation[9] = {};
};

// Calibrates as the detection does: finite points first (in their order), then the case by the
// number of finite points; with one finite point the focal length comes from `handFieldOfView`
// (degrees). Leaves no status code pending.
CameraSolution solveCamera(const CameraPoints& points, float handFieldOfView);

// The horizon of a camera (the image of the plane through the viewer perpendicular to the up
// axis) at the photograph's left and right borders; false when it is vertical or there is no
// camera.
bool horizonLine(const CameraSolution& camera, std::uint32_t width, std::uint32_t height,
                 ImagePoint& atLeft, ImagePoint& atRight);

// The principal point: the photograph's centre.
ImagePoint principalPoint(std::uint32_t width, std::uint32_t height);

// Two segments of length `length` whose lines meet at the point (or run along its direction):
// each of the lines given (up to two, strongest first) is turned about its middle toward the
// point, the missing ones are laid through the photograph on either side of its centre.
std::array<ControlSegment, AXIS_SEGMENT_COUNT> segmentsToward(
    const VanishingPoint& point, bool infinite, const std::vector<ControlSegment>& lines,
    std::uint32_t width, std::uint32_t height);

// Everything the camera editor edits, the value its undo history keeps.
struct CameraHandles {
  ControlSegment segments[CAMERA_AXIS_COUNT][AXIS_SEGMENT_COUNT] = {};
  float handFieldOfView = 48.0f;  // degrees, for one finite point
  bool operator==(const CameraHandles&) const = default;
};

// The camera editor's model: the handles over a photograph of width x height, the detection's
// lines and points, the camera calibrated live, the undo history.
class CameraGeometry {
 public:
  // Starts from `start` (the scene's current points; none: the points of the scene's camera),
  // with the segments on the strongest detected lines of each point. `detection` may be null or
  // empty.
  CameraGeometry(const TipSceneRecord& scene, const DetectionReport* detection,
                 const CameraPoints* start, std::uint32_t width, std::uint32_t height);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const CameraHandles& handles() const { return handles_; }
  ImagePoint handle(int index) const;
  // The detection's lines in photograph pixels with their axis.
  struct Line {
    ControlSegment segment;
    int axis;
  };
  const std::vector<Line>& lines() const { return lines_; }

  // The handle nearest to `at` within `radius` pixels (ties: the lower index), or -1.
  int pickHandle(ImagePoint at, double radius) const;
  // Moves a handle, kept within the margin around the photograph; the camera follows.
  void moveHandle(int index, ImagePoint to);
  void setHandFieldOfView(float degrees);
  // The detection's points again, with the segments on its lines and the fieldOfView setting.
  bool hasDetection() const { return detected_.width > 0; }
  void useDetected();

  // An edit is everything between beginEdit and endEdit: one undo step when it changed anything.
  void beginEdit() { before_ = handles_; }
  void endEdit() { history_.record(before_, handles_); }
  bool undo();
  bool redo();
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }

  const CameraPoints& points() const { return points_; }
  const CameraSolution& camera() const { return camera_; }

  // Writes the camera into the scene (focal length, field of view, rotation) and rebuilds its
  // box at its distances; false (scene untouched) without a camera. Until the handles are
  // edited the camera written is the scene's own one that the editor started from: the
  // calibration may name the two horizontal axes the other way round.
  bool applyTo(TipSceneRecord& scene) const;

 private:
  void placeSegments(const CameraPoints& points);
  void recompute();

  std::uint32_t width_, height_;
  float referenceFocal_;  // infiniteTestFocal(), when the editor opened
  float infiniteAngle_;
  CameraPoints detected_{};
  std::vector<Line> lines_;
  CameraHandles handles_{};
  CameraHandles start_{};
  CameraSolution sceneCamera_{};  // the scene's camera when it has a usable one
  CameraHandles before_{};
  UndoHistory<CameraHandles> history_;
  CameraPoints points_{};
  CameraSolution camera_{};
};

// Where the photograph lies in the editor's view: view = offset + scale x image position.
struct CameraViewMapping {
  double scale = 1.0;
  double offsetX = 0.0, offsetY = 0.0;

  ImagePoint toView(ImagePoint p) const { return {offsetX + scale * p.x, offsetY + scale * p.y}; }
  ImagePoint toImage(ImagePoint v) const { return {(v.x - offsetX) / scale, (v.y - offsetY) / scale}; }
};

// Zoom limits relative to the fitted scale, and the border left around the fitted photograph.
constexpr double CAMERA_ZOOM_OUT_LIMIT = 0.25;
constexpr double CAMERA_ZOOM_IN_LIMIT = 32.0;
constexpr double CAMERA_FIT_BORDER = 0.05;

// The whole photograph with a border of CAMERA_FIT_BORDER of its size, centred in the view.
CameraViewMapping fittedMapping(std::uint32_t width, std::uint32_t height, int viewWidth,
                                int viewHeight);
// Scaled by `factor` about the view position `about` (which keeps its image position), within
// the zoom limits around `fitted`.
CameraViewMapping zoomedMapping(const CameraViewMapping& mapping, const CameraViewMapping& fitted,
                                double factor, ImagePoint about);

// The camera editor's texts: the case of the points, or why there is no camera; the field of
// view "%.1f degrees".
std::string cameraSummary(const CameraSolution& camera);

}  // namespace vorn
