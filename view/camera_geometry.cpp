// The camera editor's geometry: intersections of the control segments, the vanishing point
// records they give, the calibration of the detection run on them, and the handles' history.
#include "view/camera_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/settings.h"
#include "core/status.h"
#include "scene/box.h"
#include "scene/calibration.h"
#include "view/editor_geometry.h"

namespace vorn {

namespace {

// Below this sine of their angle two segments count as parallel.
constexpr double PARALLEL_SINE = 1e-9;
// A column of a usable rotation has about unit length.
constexpr double UNIT_TOLERANCE = 1e-3;
// The rotation and focal length a set of points must give back to stand for a scene's camera.
constexpr double SAME_CAMERA_TOLERANCE = 1e-3;

struct Vec2 {
  double x, y;
};

// Differences, lengths and products here are in picture pixels with y down, unlike the camera
// frame used by directionOf, which has y up.
Vec2 sub(ImagePoint a, ImagePoint b) { return {a.x - b.x, a.y - b.y}; }
double length(Vec2 v) { return std::hypot(v.x, v.y); }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 unit(Vec2 v) {
  const double n = length(v);
  // A zero-length vector gives (1, 0) instead of dividing by zero, so callers get a unit vector
  // even from a segment whose ends coincide.
  return n > 0 ? Vec2{v.x / n, v.y / n} : Vec2{1, 0};
}
ImagePoint along(ImagePoint from, Vec2 direction, double distance) {
  return {from.x + direction.x * distance, from.y + direction.y * distance};
}
// With y down on the picture, a positive angle turns clockwise as seen on screen.
Vec2 rotated(Vec2 v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The focal length (units of half the height) of a field of view in degrees.
double focalOfFieldOfView(double degrees) {
  // pi / 360 converts to radians and halves the angle in one step: 90 degrees gives 1 / tan(45
  // degrees) = 1, and 60 degrees gives about 1.732.
  return 1.0 / std::tan(degrees * std::numbers::pi / 360.0);
}

// An infinite record: the picture direction (y down) stored with y up.
void setInfinite(VanishingPoint& point, Vec2 pictureDirection) {
  // Example: the picture direction (0, 2), straight down, is stored as x = 0, y = -1, while phi is
  // taken before the flip and is pi / 2.
  const Vec2 u = unit(pictureDirection);
  point.phi = float(std::atan2(u.y, u.x));
  point.theta = float(std::numbers::pi / 2);
  point.x = float(u.x);
  point.y = float(-u.y);
}

// A finite record at pixel position p unless it lies at `infiniteAngle` or more from the
// optical axis; true when finite.
bool setFiniteUnlessFar(VanishingPoint& point, ImagePoint p, std::uint32_t width,
                        std::uint32_t height, double focal, double infiniteAngle) {
  // Normalised coordinates are measured from the centre in units of half the height, the unit of
  // `focal`. On a 640 x 480 picture p = (560, 240) gives nx = 1, ny = 0, so with a focal length of
  // 1 theta is 45 degrees.
  const double w = width, h = height;
  const double nx = (2.0 * p.x - w) / h, ny = -(2.0 * p.y - h) / h;
  const double theta = std::atan2(std::hypot(nx, ny), focal);
  // The casts are tested as well because a finite double can overflow a float, and the record
  // stores floats. On failure nothing has been written to `point`; the caller has to fill it with
  // setInfinite.
  if (!std::isfinite(theta) || theta >= infiniteAngle || !std::isfinite(float(p.x)) ||
      !std::isfinite(float(p.y))) {
    return false;
  }
  point.phi = float(std::atan2(p.y - h / 2.0, p.x - w / 2.0));
  point.theta = float(theta);
  point.x = float(p.x);
  point.y = float(p.y);
  return true;
}

// The direction of a record in the camera frame (x right, y up, looking along -z).
std::array<double, 3> directionOf(const VanishingPoint& point, bool infinite, std::uint32_t width,
                                  std::uint32_t height, double focal) {
  std::array<double, 3> d;
  if (infinite) {
    // An infinite record already holds y up, so it needs no flip; its zero z puts the direction
    // parallel to the picture plane.
    d = {point.x, point.y, 0.0};
  } else {
    const double w = width, h = height;
    d = {(2.0 * point.x - w) / h, -(2.0 * point.y - h) / h, -focal};
  }
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (n > 0) {
    for (double& c : d) c /= n;
  }
  return d;
}

std::array<double, 3> column(const float* rotation, int j) {
  // The nine floats are stored row by row, so one column is found at steps of three.
  return {rotation[j], rotation[3 + j], rotation[6 + j]};
}

bool usableRotation(const float* rotation) {
  for (int j = 0; j < 3; ++j) {
    const auto c = column(rotation, j);
    const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Written as a negated comparison so that a NaN length is rejected too. An all-zero matrix, as
    // in a record with no camera yet, also fails here.
    if (!(std::fabs(n - 1.0) < UNIT_TOLERANCE)) return false;
  }
  return true;
}

bool usableFocal(float focal) { return std::isfinite(focal) && focal > 0.0f; }
// Both limits are excluded, since the tangent of the half angle is 0 at 0 degrees and unbounded at
// 180; NaN fails the comparisons.
bool usableFieldOfView(float degrees) { return degrees > 0.0f && degrees < 180.0f; }

// True when the points calibrate to the scene's camera.
bool givesCamera(const CameraPoints& points, const TipSceneRecord& scene, float handFov) {
  const CameraSolution camera = solveCamera(points, handFov);
  if (!camera.valid) return false;
  // The tolerance is relative for focal lengths above 1 and absolute below: 0.002 at a focal
  // length of 2, 0.001 at 0.5.
  if (!(std::fabs(camera.focalLength - scene.focalLength) <=
        SAME_CAMERA_TOLERANCE * std::max(1.0f, scene.focalLength))) {
    return false;
  }
  // Elements are compared one by one, so a rotation with swapped or negated columns does not
  // match. pointsOfCamera relies on this to find the order of the points that reproduces the
  // scene's axes.
  for (int i = 0; i < 9; ++i) {
    if (!(std::fabs(camera.rotation[i] - scene.rotation[i]) <= SAME_CAMERA_TOLERANCE)) {
      return false;
    }
  }
  return true;
}

float handFovOf(const TipSceneRecord& scene) {
  // A scene without a usable angle of its own falls back to the global setting.
  return usableFieldOfView(scene.detectedFov) ? scene.detectedFov : fieldOfView();
}

// Restores the setting it replaced when it goes.
class ScopedFieldOfView {
 public:
  // The old value is saved in the initialiser, before the body overwrites the setting. The setting
  // is global, so other code sees the replacement until this object is destroyed.
  explicit ScopedFieldOfView(float degrees) : saved_(fieldOfView()) { setFieldOfView(degrees); }
  ~ScopedFieldOfView() { setFieldOfView(saved_); }
  // A copy would write the saved value back a second time, possibly over a newer setting.
  ScopedFieldOfView(const ScopedFieldOfView&) = delete;
  ScopedFieldOfView& operator=(const ScopedFieldOfView&) = delete;

 private:
  float saved_;
};

}  // namespace

// Taken from the setting, not from the scene's camera, so whether a point counts as infinite does
// not depend on the camera being edited.
double infiniteTestFocal() { return focalOfFieldOfView(fieldOfView()); }

CameraPoints scaledPoints(const CameraPoints& points, std::uint32_t width, std::uint32_t height) {
  CameraPoints out = points;
  out.width = width;
  out.height = height;
  // Without a source size there is no ratio to scale by; the points keep their values and just
  // take the new size.
  if (points.width == 0 || points.height == 0) return out;
  const double sx = double(width) / points.width, sy = double(height) / points.height;
  for (int k = 0; k < CAMERA_AXIS_COUNT; ++k) {
    // An infinite point holds a unit direction in x and y rather than a pixel position, so it must
    // not be scaled. A finite x of 100 on a 320 pixel wide image becomes 200 at 640.
    if (points.infinite[k]) continue;
    out.points[k].x = float(points.points[k].x * sx);
    out.points[k].y = float(points.points[k].y * sy);
  }
  return out;
}

CameraPoints detectedPoints(const DetectionReport& report) {
  // The result is in pixels of the working image; scaledPoints has to bring it to the photograph's
  // size before it is used with the segments.
  CameraPoints points;
  for (int k = 0; k < CAMERA_AXIS_COUNT; ++k) {
    points.points[k] = report.points[k];
    points.infinite[k] = report.infinite[k];
  }
  points.width = report.workingWidth;
  points.height = report.workingHeight;
  return points;
}

// Intersects the endless lines through the segments, so the meeting point may lie far outside
// both. On a false return `at` may still have been overwritten.
bool lineIntersection(const ControlSegment& a, const ControlSegment& b, ImagePoint& at) {
  const Vec2 da = sub(a.ends[1], a.ends[0]), db = sub(b.ends[1], b.ends[0]);
  const double la = length(da), lb = length(db);
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  const double c = cross(da, db);
  // The cross product divided by both lengths is the sine of the angle, which makes the test
  // independent of how long the segments are.
  if (!(std::fabs(c) / (la * lb) > PARALLEL_SINE)) return false;
  // t counts lengths of `a` from its first end. For a from (0, 0) to (1, 0) and b from (3, -1) to
  // (3, 1), the cross products are 6 and 2, so t = 3 and the lines meet at (3, 0).
  const double t = cross(sub(b.ends[0], a.ends[0]), db) / c;
  at = along(a.ends[0], da, t);
  return std::isfinite(at.x) && std::isfinite(at.y);
}

// Fills the record in each case, so a drag never leaves an axis without a point. A segment
// collapsed to a single spot takes the parallel path, with unit's (1, 0) as its direction.
void segmentsVanishingPoint(const ControlSegment& a, const ControlSegment& b, std::uint32_t width,
                            std::uint32_t height, float focalLength, float infiniteAngle,
                            VanishingPoint& point, std::uint8_t& infinite) {
  ImagePoint at;
  if (lineIntersection(a, b, at)) {
    if (setFiniteUnlessFar(point, at, width, height, focalLength, infiniteAngle)) {
      infinite = 0;
      return;
    }
    // Far away: the direction toward it from the principal point.
    infinite = 1;
    // The meeting point lies well off the principal point here, so the difference gives a usable
    // direction.
    setInfinite(point, sub(at, principalPoint(width, height)));
    return;
  }
  // Parallel: their mean direction.
  const Vec2 ua = unit(sub(a.ends[1], a.ends[0]));
  Vec2 ub = unit(sub(b.ends[1], b.ends[0]));
  // The ends may have been drawn in opposite order. Without the flip (0, 1) and (0, -1) would sum
  // to zero, and setInfinite would turn two vertical segments into a horizontal direction.
  if (dot(ua, ub) < 0) ub = {-ub.x, -ub.y};
  infinite = 1;
  setInfinite(point, {ua.x + ub.x, ua.y + ub.y});
}

// Projects the rotation's three columns to vanishing points, then looks for the order in which
// solveCamera gives back the same rotation.
CameraPoints pointsOfCamera(const TipSceneRecord& scene, std::uint32_t width,
                            std::uint32_t height, float infiniteAngle, const CameraPoints* order) {
  static constexpr float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // With the identity, the first two columns lie in the picture plane and become infinite points,
  // and the third lands on the picture's centre.
  const float* rotation = usableRotation(scene.rotation) ? scene.rotation : IDENTITY;
  const double focal =
      usableFocal(scene.focalLength) ? scene.focalLength : focalOfFieldOfView(fieldOfView());

  // Each column's point.
  VanishingPoint columns[3] = {};
  std::uint8_t columnInfinite[3] = {};
  for (int j = 0; j < 3; ++j) {
    const auto c = column(rotation, j);
    const double w = width, h = height;
    bool finite = false;
    // A column with no depth component never meets the picture plane, and the division below would
    // fail.
    if (c[2] != 0.0) {
      // Dividing by c[2] cancels the column's sign, so a direction and its opposite give the same
      // pixel. The column (0, 0, 1) on a 640 x 480 picture gives (320, 240).
      const ImagePoint p{(-focal * c[0] / c[2] * h + w) / 2.0, (h + focal * c[1] / c[2] * h) / 2.0};
      // The projection uses the scene's focal length, but the far test uses the reference one, as
      // recompute does. A different focal length here could classify a point one way now and the
      // other way once its segments are placed.
      finite = setFiniteUnlessFar(columns[j], p, width, height, infiniteTestFocal(), infiniteAngle);
    }
    columnInfinite[j] = finite ? 0 : 1;
    // Columns have y up and setInfinite expects a picture direction, hence the minus sign.
    if (!finite) setInfinite(columns[j], {c[0], -c[1]});
  }

  // Which column each point is: the permutations by closeness to the records of `order`, or in
  // their plain order; the first that calibrates back to the scene's camera wins.
  std::array<int, 3> permutation = {0, 1, 2};
  // next_permutation starts from the sorted order 0, 1, 2, so the loop visits all six orders.
  std::vector<std::pair<double, std::array<int, 3>>> candidates;
  do {
    double score = 0.0;
    if (order != nullptr && order->width > 0) {
      for (int k = 0; k < 3; ++k) {
        const auto a = directionOf(order->points[k], order->infinite[k], order->width,
                                   order->height, focal);
        const auto b = column(rotation, permutation[k]);
        // A vanishing point stands for a direction and its opposite, so the sign of the dot
        // product is ignored. A perfect match of three unit vectors scores 3.
        score += std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
      }
    }
    candidates.push_back({score, permutation});
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  // The sort must be stable: without `order` the scores are all 0, and the plain order of the
  // permutations has to survive.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  const auto pointsFor = [&](const std::array<int, 3>& p) {
    CameraPoints points;
    points.width = width;
    points.height = height;
    for (int k = 0; k < 3; ++k) {
      points.points[k] = columns[p[k]];
      points.infinite[k] = columnInfinite[p[k]];
    }
    return points;
  };
  for (const auto& candidate : candidates) {
    const CameraPoints points = pointsFor(candidate.second);
    if (givesCamera(points, scene, handFovOf(scene))) return points;
  }
  // No order reproduces the scene's camera, for example when its rotation was replaced by the
  // identity above. The closest match still gives the editor something to start from.
  return pointsFor(candidates.front().second);
}

CameraSolution solveCamera(const CameraPoints& points, float handFieldOfView) {
  CameraSolution camera;
  VanishingPoint ordered[3];
  std::uint8_t flags[3];
  int n = 0;
  // Gathers the finite points first and the infinite ones after them, keeping the order within
  // both groups: flags {1, 0, 0} pass points 1, 2, 0 to the calibration.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 3; ++k) {
      if ((points.infinite[k] != 0) != (pass == 1)) continue;
      ordered[n] = points.points[k];
      flags[n++] = points.infinite[k];
    }
  }
  for (const std::uint8_t flag : flags) camera.finiteCount += flag ? 0 : 1;

  // Takes out a status already pending, so that the one read after the calibration is its own. The
  // earlier one is put back afterwards, while a calibration failure is kept in the result instead
  // of being left pending for others.
  const StatusCode earlier = takeStatus();
  bool ok;
  {
    // With one finite point the calibration takes the field of view from the setting.
    ScopedFieldOfView fov(handFieldOfView);
    ok = calibrateCamera(&camera.focalLength, &camera.fieldOfView, camera.rotation, ordered, flags,
                         points.width, points.height);
  }
  camera.failure = takeStatus();
  if (earlier != STATUS_OK) setStatus(earlier);
  camera.valid = ok && camera.failure == STATUS_OK;
  // A refusal that set no status still needs a code, because cameraSummary turns `failure` into
  // the message shown.
  if (!ok && camera.failure == STATUS_OK) camera.failure = STATUS_INVALID_ARGUMENT;
  return camera;
}

bool horizonLine(const CameraSolution& camera, std::uint32_t width, std::uint32_t height,
                 ImagePoint& atLeft, ImagePoint& atRight) {
  if (!camera.valid || height == 0) return false;
  // The horizon is the set of viewing directions perpendicular to the rotation's second column.
  const double ux = camera.rotation[1], uy = camera.rotation[4], uz = camera.rotation[7];
  // With uy near zero the horizon runs vertically and has no single height at a given x.
  if (!(std::fabs(uy) > PARALLEL_SINE)) return false;
  const double w = width, h = height, f = camera.focalLength;
  // c1 . (x, y, -f) = 0 in normalised coordinates.
  const auto pixelY = [&](double px) {
    const double x = (2.0 * px - w) / h;
    // Solves ux * x + uy * y - uz * f = 0 for y, then converts to pixels with y down. For the
    // column (0, 1, 0) y is 0 at both borders, so the horizon lies at half the height.
    return h * (1.0 - (uz * f - ux * x) / uy) / 2.0;
  };
  atLeft = {0.0, pixelY(0.0)};
  atRight = {w, pixelY(w)};
  return true;
}

ImagePoint principalPoint(std::uint32_t width, std::uint32_t height) {
  return {width / 2.0, height / 2.0};
}

// Both segments are aimed exactly at the point, so intersecting them again in recompute gives that
// point back. Missing entries of `lines` are replaced by made-up segments.
std::array<ControlSegment, AXIS_SEGMENT_COUNT> segmentsToward(
    const VanishingPoint& point, bool infinite, const std::vector<ControlSegment>& lines,
    std::uint32_t width, std::uint32_t height) {
  const double h = height;
  const ImagePoint centre = principalPoint(width, height);
  const ImagePoint target{point.x, point.y};
  const Vec2 direction = unit({point.x, -point.y});  // of an infinite point, on the picture

  // The direction from `from` along which a segment there runs.
  const auto towardPoint = [&](ImagePoint from, Vec2 fallback) {
    if (infinite) return direction;
    const Vec2 d = sub(target, from);
    // A middle that falls on the point itself has no direction toward it.
    return length(d) > 1e-6 ? unit(d) : fallback;
  };

  std::array<ControlSegment, AXIS_SEGMENT_COUNT> segments;
  for (int i = 0; i < AXIS_SEGMENT_COUNT; ++i) {
    ImagePoint middle;
    double half;
    Vec2 own;  // keeps the ends in the order of the line they come from
    if (i < int(lines.size())) {
      const ControlSegment& line = lines[i];
      // The line lends its middle and length, but the segment is turned about that middle to aim
      // at the point, as a detected line may miss it slightly.
      middle = {(line.ends[0].x + line.ends[1].x) / 2.0, (line.ends[0].y + line.ends[1].y) / 2.0};
      own = unit(sub(line.ends[1], line.ends[0]));
      half = length(sub(line.ends[1], line.ends[0])) / 2.0;
    } else if (infinite) {
      // On either side of the centre, along the direction.
      const Vec2 across{-direction.y, direction.x};
      // On a 480 pixel high picture the middles lie 120 pixels to either side of the centre and
      // the segments are 192 pixels long.
      middle = along(centre, across, (i == 0 ? -1.0 : 1.0) * h / 4.0);
      own = direction;
      // Shorter than the segments of a finite point, whose ends would otherwise fall on theirs.
      half = h / 5.0;
    } else {
      // Two rays from the point that pass a quarter of the height from the centre.
      const Vec2 toCentre = sub(centre, target);
      // The lower limit keeps the segments usable when the point is near the centre. At h = 480
      // with the point on the centre, distance is 160, the angle about 36.9 degrees and half 120,
      // so the segments run from 40 to 280 pixels away from the point.
      const double distance = std::max(length(toCentre), h / 3.0);
      // Close to the centre the direction toward it is unstable or undefined, so the rays open
      // downward instead.
      const Vec2 base = length(toCentre) > h / 8.0 ? unit(toCentre) : Vec2{0.0, 1.0};
      const double angle = std::atan2(h / 4.0, distance) * (i == 0 ? -1.0 : 1.0);
      middle = along(target, rotated(base, angle), distance);
      own = unit(sub(middle, target));
      half = std::min(h / 4.0, 0.8 * distance);
    }
    Vec2 u = towardPoint(middle, own);
    // Aiming at the point can reverse a segment; turning it back keeps end 0 and end 1 where the
    // source line had them.
    if (dot(u, own) < 0) u = {-u.x, -u.y};
    segments[i].ends[0] = along(middle, u, -half);
    segments[i].ends[1] = along(middle, u, half);
  }
  return segments;
}

CameraGeometry::CameraGeometry(const TipSceneRecord& scene, const DetectionReport* detection,
                               const CameraPoints* start, std::uint32_t width,
                               std::uint32_t height)
    : width_(width), height_(height), infiniteAngle_(infiniteVpAngle()) {
  // Fixed when the editor opens, so a later change of the hand field of view does not flip a point
  // between finite and infinite.
  referenceFocal_ = float(infiniteTestFocal());
  if (detection != nullptr && detection->workingWidth > 0 && detection->workingHeight > 0) {
    // The detection has to be scaled before the starting points are chosen: detected_ guides their
    // order in pointsOfCamera, and lines_ feeds placeSegments.
    detected_ = scaledPoints(detectedPoints(*detection), width, height);
    const double sx = double(width) / detection->workingWidth;
    const double sy = double(height) / detection->workingHeight;
    for (const DetectedLine& line : detection->lines) {
      lines_.push_back({{{{line.x0 * sx, line.y0 * sy}, {line.x1 * sx, line.y1 * sy}}},
                        int(line.axis)});
    }
  }
  // Set before the checks below, since a camera with one finite point is solved with this angle.
  handles_.handFieldOfView = handFovOf(scene);
  // The scene's current points when they still give its camera; else those of its camera.
  CameraPoints points;
  if (start != nullptr && start->width > 0 &&
      givesCamera(scaledPoints(*start, width, height), scene, handles_.handFieldOfView)) {
    points = scaledPoints(*start, width, height);
  } else {
    points = pointsOfCamera(scene, width, height, infiniteAngle_,
                            hasDetection() ? &detected_ : nullptr);
  }
  placeSegments(points);
  recompute();
  // Remembers the untouched handles so that applyTo can tell whether anything differs from the
  // opening state.
  start_ = handles_;
  // The scene's camera is kept as given, because the one recomputed from the segments can differ
  // from it by rounding.
  if (usableFocal(scene.focalLength) && usableRotation(scene.rotation)) {
    sceneCamera_.valid = true;
    sceneCamera_.focalLength = scene.focalLength;
    sceneCamera_.fieldOfView = scene.detectedFov;
    std::copy(std::begin(scene.rotation), std::end(scene.rotation), sceneCamera_.rotation);
  }
}

namespace {

// The second control segment of an axis lies at least this share of the picture's diagonal away
// from the first one's line: two pieces of one edge would meet anywhere along it.
constexpr double CONTROL_SEPARATION = 0.03;

// The distance of point p from the line through segment s (its length when s is a point).
double distanceFromLine(const ImagePoint& p, const ControlSegment& s) {
  const double dx = s.ends[1].x - s.ends[0].x, dy = s.ends[1].y - s.ends[0].y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return std::hypot(p.x - s.ends[0].x, p.y - s.ends[0].y);
  // The cross product with the line's direction over its length: for the line from (0, 0) to (10,
  // 0) and p = (5, 3) it is 30 / 10 = 3.
  return std::fabs((p.x - s.ends[0].x) * dy - (p.y - s.ends[0].y) * dx) / length;
}

ImagePoint midpoint(const ControlSegment& s) {
  return {(s.ends[0].x + s.ends[1].x) / 2, (s.ends[0].y + s.ends[1].y) / 2};
}

}  // namespace

// Writes the segments and nothing else, so the caller must run recompute afterwards. It takes
// lines_ in stored order as strongest first and does not sort them. On a 640 x 480 picture the
// separation is 24 pixels.
void CameraGeometry::placeSegments(const CameraPoints& points) {
  const double separation = CONTROL_SEPARATION * std::hypot(double(width_), double(height_));
  for (int k = 0; k < CAMERA_AXIS_COUNT; ++k) {
    // The axis's strongest line, then the strongest one well apart from it (else the next).
    std::vector<ControlSegment> strongest;
    const ControlSegment* next = nullptr;
    for (const Line& line : lines_) {
      if (line.axis != k) continue;
      if (strongest.empty()) {
        strongest.push_back(line.segment);
      } else if (distanceFromLine(midpoint(line.segment), strongest.front()) >= separation) {
        next = &line.segment;
        break;
      } else if (next == nullptr) {
        // The first line too close to the strongest is held as a fallback; the loop goes on, and a
        // well separated line found later replaces it.
        next = &line.segment;
      }
    }
    if (next != nullptr) strongest.push_back(*next);
    const auto segments =
        segmentsToward(points.points[k], points.infinite[k] != 0, strongest, width_, height_);
    for (int i = 0; i < AXIS_SEGMENT_COUNT; ++i) handles_.segments[k][i] = segments[i];
  }
}

// Derives points_ and camera_ from handles_ alone. It has to follow each change of the handles or
// of the hand field of view, or the three disagree.
void CameraGeometry::recompute() {
  points_.width = width_;
  points_.height = height_;
  for (int k = 0; k < CAMERA_AXIS_COUNT; ++k) {
    segmentsVanishingPoint(handles_.segments[k][0], handles_.segments[k][1], width_, height_,
                           referenceFocal_, infiniteAngle_, points_.points[k],
                           points_.infinite[k]);
  }
  camera_ = solveCamera(points_, handles_.handFieldOfView);
}

// The index is not checked. Handles count as axis * 4 + segment * 2 + end, so 7 is the second end
// of the second segment of axis 1.
ImagePoint CameraGeometry::handle(int index) const {
  return handles_.segments[handleAxis(index)][handleSegment(index)].ends[handleEnd(index)];
}

// Works in photograph pixels, so a radius meant in screen pixels must be divided by the view's
// scale first. At equal distance the lower index wins, and a handle exactly at the radius still
// counts.
int CameraGeometry::pickHandle(ImagePoint at, double radius) const {
  int best = -1;
  double bestSquared = 0.0;
  for (int i = 0; i < CAMERA_HANDLE_COUNT; ++i) {
    const Vec2 d = sub(handle(i), at);
    const double squared = dot(d, d);
    if (best < 0 || squared < bestSquared) {
      best = i;
      bestSquared = squared;
    }
  }
  return best >= 0 && bestSquared <= radius * radius ? best : -1;
}

// Opens no edit of its own, unlike setHandFieldOfView and useDetected, so the caller decides which
// moves form one undo step.
void CameraGeometry::moveHandle(int index, ImagePoint to) {
  if (index < 0 || index >= CAMERA_HANDLE_COUNT || !std::isfinite(to.x) || !std::isfinite(to.y)) {
    return;
  }
  // Handles may leave the picture by a share of its longer side, but not without limit, so they
  // can still be reached in the view.
  const double margin = HANDLE_MARGIN * std::max(width_, height_);
  to.x = std::clamp(to.x, -margin, width_ + margin);
  to.y = std::clamp(to.y, -margin, height_ + margin);
  handles_.segments[handleAxis(index)][handleSegment(index)].ends[handleEnd(index)] = to;
  recompute();
}

void CameraGeometry::setHandFieldOfView(float degrees) {
  // An unusable angle is dropped before beginEdit, so it leaves no undo step behind.
  if (!usableFieldOfView(degrees)) return;
  beginEdit();
  handles_.handFieldOfView = degrees;
  recompute();
  endEdit();
}

void CameraGeometry::useDetected() {
  if (!hasDetection()) return;
  beginEdit();
  placeSegments(detected_);
  // The hand angle returns to the setting along with the segments. Both live in handles_, so a
  // single undo brings both back.
  handles_.handFieldOfView = fieldOfView();
  recompute();
  endEdit();
}

// The history stores handles, not cameras, so the points and the camera must be derived again
// after a step.
bool CameraGeometry::undo() {
  if (!history_.undo(handles_)) return false;
  recompute();
  return true;
}

bool CameraGeometry::redo() {
  if (!history_.redo(handles_)) return false;
  recompute();
  return true;
}

bool CameraGeometry::applyTo(TipSceneRecord& scene) const {
  // Untouched handles, or ones undone back to the start, write the scene's own camera, so pressing
  // OK without a change does not shift it by rounding.
  const CameraSolution& camera = handles_ == start_ && sceneCamera_.valid ? sceneCamera_ : camera_;
  if (!camera.valid) return false;
  scene.focalLength = camera.focalLength;
  scene.detectedFov = camera.fieldOfView;
  std::copy(std::begin(camera.rotation), std::end(camera.rotation), std::begin(scene.rotation));
  // Comes last because the box is built from the record, which must already hold the new camera.
  buildBox(scene);
  return true;
}

CameraViewMapping fittedMapping(std::uint32_t width, std::uint32_t height, int viewWidth,
                                int viewHeight) {
  CameraViewMapping mapping;
  if (width == 0 || height == 0 || viewWidth <= 0 || viewHeight <= 0) return mapping;
  const double room = 1.0 + 2.0 * CAMERA_FIT_BORDER;
  // The tighter of the two ratios is used so that the whole picture and its border fit both ways.
  mapping.scale = std::min(viewWidth / (width * room), viewHeight / (height * room));
  // Centres the picture: 640 pixels at scale 1 in a view 800 wide start at 80.
  mapping.offsetX = (viewWidth - mapping.scale * width) / 2.0;
  mapping.offsetY = (viewHeight - mapping.scale * height) / 2.0;
  return mapping;
}

CameraViewMapping zoomedMapping(const CameraViewMapping& mapping, const CameraViewMapping& fitted,
                                double factor, ImagePoint about) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return mapping;
  // The limits are relative to the fitted scale, so they follow the size of the view and of the
  // photograph.
  const double scale = std::clamp(mapping.scale * factor, fitted.scale * CAMERA_ZOOM_OUT_LIMIT,
                                  fitted.scale * CAMERA_ZOOM_IN_LIMIT);
  // The picture point under `about` is read with the old mapping and pinned there with the clamped
  // scale. From scale 1 and offset 0, doubling about (100, 50) gives offsets -100 and -50, and
  // picture point (100, 50) stays at view position (100, 50).
  const ImagePoint fixed = mapping.toImage(about);
  CameraViewMapping zoomed;
  zoomed.scale = scale;
  zoomed.offsetX = about.x - scale * fixed.x;
  zoomed.offsetY = about.y - scale * fixed.y;
  return zoomed;
}

std::string cameraSummary(const CameraSolution& camera) {
  if (!camera.valid) return statusMessage(camera.failure);
  // The summary takes the number of infinite points, hence the subtraction from three.
  return vanishingPointSummary(3 - camera.finiteCount);
}

}  // namespace vorn
