// Refined calibration: robust Gauss-Newton over a rotation and ln F on the angles between the
// clustered lines and the images of the axes, several starts, reassignment, and the box roles.
#include "scene/refined_calibration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/parallel.h"
#include "core/settings.h"
#include "core/status.h"
#include "detect/angles.h"
#include "detect/refined_parameters.h"
#include "scene/calibration.h"

namespace vorn {

namespace {

// The rotation by the vector w (axis times angle).
Matrix3 rodrigues(const Vector3& w) {
  const double angle = std::sqrt(dot(w, w));
  if (angle < 1e-15) return {1, -w[2], w[1], w[2], 1, -w[0], -w[1], w[0], 1};
  const Vector3 k = {w[0] / angle, w[1] / angle, w[2] / angle};
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  return {t * k[0] * k[0] + c,        t * k[0] * k[1] - s * k[2], t * k[0] * k[2] + s * k[1],
          t * k[0] * k[1] + s * k[2], t * k[1] * k[1] + c,        t * k[1] * k[2] - s * k[0],
          t * k[0] * k[2] - s * k[1], t * k[1] * k[2] + s * k[0], t * k[2] * k[2] + c};
}

double huber(double r) {
  const double k = refined::HUBER_THRESHOLD, a = std::fabs(r);
  return a <= k ? 0.5 * r * r : k * a - 0.5 * k * k;
}

// Solves the 4 x 4 system a x = b by Gaussian elimination with partial pivoting; false when
// singular.
bool solve4(double a[4][4], double b[4], double x[4]) {
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (!(std::fabs(a[pivot][col]) > 1e-300)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < 4; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int c = col; c < 4; ++c) a[r][c] -= f * a[col][c];
      b[r] -= f * b[col];
    }
  }
  for (int r = 3; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < 4; ++c) s -= a[r][c] * x[c];
    x[r] = s / a[r][r];
  }
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]) && std::isfinite(x[3]);
}

struct Pose {
  Matrix3 rotation;  // columns: the three axes in the pixels frame
  double logFocal;
};

class Fit {
 public:
  Fit(const std::vector<SupportedLine>& lines, const PixelCamera& hemisphere, double priorMean,
      double priorSigma)
      : lines_(lines),
        centre_{hemisphere.cx, hemisphere.cy},
        priorMean_(priorMean),
        priorSigma_(priorSigma),
        unit_(std::sin(refined::RESIDUAL_UNIT_DEGREES * DEGREE)),
        weights_(lineWeights(lines)) {}

  double cost(const Pose& pose, const std::vector<int>& axisOf) const {
    const double focal = std::exp(pose.logFocal);
    double total = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (axisOf[i] < 0) continue;
      total += weights_[i] *
               huber(residual(lines_[i], column(pose.rotation, axisOf[i]), focal, nullptr));
    }
    const double prior = (pose.logFocal - priorMean_) / priorSigma_;
    return total + 0.5 * prior * prior;
  }

  // Damped Gauss-Newton with the Huber weights; a step is taken only when it lowers the cost
  // (else the damping grows). Returns the final cost.
  double minimise(Pose& pose, const std::vector<int>& axisOf) const {
    double current = cost(pose, axisOf);
    double damping = refined::DAMPING;
    for (int iteration = 0; iteration < refined::MAX_ITERATIONS; ++iteration) {
      double a[4][4] = {}, b[4] = {};
      const double focal = std::exp(pose.logFocal);
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (axisOf[i] < 0) continue;
        double j[4];
        const double r = residual(lines_[i], column(pose.rotation, axisOf[i]), focal, j);
        const double size = std::fabs(r);
        const double w = weights_[i] * (size <= refined::HUBER_THRESHOLD
                                            ? 1.0
                                            : refined::HUBER_THRESHOLD / size);
        for (int p = 0; p < 4; ++p) {
          b[p] -= w * j[p] * r;
          for (int q = 0; q < 4; ++q) a[p][q] += w * j[p] * j[q];
        }
      }
      const double inverseVariance = 1.0 / (priorSigma_ * priorSigma_);
      a[3][3] += inverseVariance;
      b[3] -= (pose.logFocal - priorMean_) * inverseVariance;
      for (int p = 0; p < 4; ++p) a[p][p] += damping * (a[p][p] + 1.0);
      double step[4];
      if (!solve4(a, b, step)) break;
      Pose trial = pose;
      trial.rotation = multiply(rodrigues({step[0], step[1], step[2]}), pose.rotation);
      trial.logFocal += step[3];
      const double next = cost(trial, axisOf);
      if (!(next < current)) {
        damping *= 10.0;
        continue;
      }
      const bool converged = current - next < 1e-12 * (1.0 + current);
      pose = trial;
      current = next;
      damping = std::max(refined::DAMPING, damping * 0.1);
      if (converged) break;
    }
    return current;
  }

  // Sine of the angle between the line and the way from its midpoint to the image of axis v,
  // in units of sin 1 degree, with its derivatives by the rotation (left increment) and ln F.
  double residual(const SupportedLine& line, const Vector3& v, double focal, double* j) const {
    const double mx = double(line.midX) - centre_[0], my = double(line.midY) - centre_[1];
    const double qx = focal * v[0] - v[2] * mx, qy = focal * v[1] - v[2] * my;
    const double ux = line.line.dx, uy = line.line.dy;
    const double length2 = qx * qx + qy * qy;
    if (!(length2 > 1e-24)) {
      if (j != nullptr) j[0] = j[1] = j[2] = j[3] = 0;
      return 0;
    }
    const double length = std::sqrt(length2);
    const double c = ux * qy - uy * qx;
    const double r = c / length / unit_;
    if (j != nullptr) {
      // dr/dq
      const double gx = (-uy / length - c * qx / (length2 * length)) / unit_;
      const double gy = (ux / length - c * qy / (length2 * length)) / unit_;
      for (int k = 0; k < 3; ++k) {
        Vector3 e{0, 0, 0};
        e[std::size_t(k)] = 1;
        const Vector3 dv = cross(e, v);  // v moves by delta x v
        const double dqx = focal * dv[0] - dv[2] * mx, dqy = focal * dv[1] - dv[2] * my;
        j[k] = gx * dqx + gy * dqy;
      }
      j[3] = gx * focal * v[0] + gy * focal * v[1];
    }
    return r;
  }

  // Every line to its nearest axis when within the angle and not cut by the axis's image.
  void reassign(const Pose& pose, std::vector<int>& axisOf) const {
    const PixelCamera camera{centre_[0], centre_[1], std::exp(pose.logFocal)};
    const double limit = std::sin(refined::REASSIGN_ANGLE_DEGREES * DEGREE);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      int best = -1;
      double bestSine = 2;
      for (int k = 0; k < 3; ++k) {
        const double sine = directionSine(lines_[i], column(pose.rotation, k), camera);
        if (sine < bestSine) bestSine = sine, best = k;
      }
      axisOf[i] = bestSine <= limit && !imageInsideSegment(lines_[i], column(pose.rotation, best),
                                                           camera, refined::INSIDE_MARGIN)
                      ? best
                      : -1;
    }
  }

 private:
  // The weight of each line's residual: its support over the lines' mean support raised to
  // SUPPORT_WEIGHT_POWER (a long segment measures its direction better than a short one; the
  // weights add up to about the number of lines, which keeps the prior's pull).
  static std::vector<double> lineWeights(const std::vector<SupportedLine>& lines) {
    double total = 0;
    for (const SupportedLine& line : lines) total += line.support;
    const double mean = lines.empty() ? 1.0 : total / double(lines.size());
    std::vector<double> weights(lines.size(), 1.0);
    if (!(mean > 0)) return weights;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      weights[i] = std::pow(double(lines[i].support) / mean, refined::SUPPORT_WEIGHT_POWER);
    }
    return weights;
  }

  const std::vector<SupportedLine>& lines_;
  double centre_[2];
  double priorMean_, priorSigma_;
  double unit_;
  std::vector<double> weights_;
};

// The rotation nearest to the frame's directions at focal length F.
Matrix3 startRotation(const RefinedVanishingPoints& frame, double f0, double focal) {
  const Vector3 a = trueDirection(frame.frame[0].direction, f0, focal);
  const Vector3 b = trueDirection(frame.frame[1].direction, f0, focal);
  Vector3 c = frame.triple ? trueDirection(frame.frame[2].direction, f0, focal)
                           : normalised(cross(a, b));
  // The sign of a direction means nothing: make the frame right-handed before rounding it.
  if (dot(cross(a, b), c) < 0.0) c = {-c[0], -c[1], -c[2]};
  return closestRotation(fromColumns(a, b, c));
}

// The box's roles from the axes (pixels frame: x right, y down, z forward) in the camera frame
// of the scene (x right, y up, looking along -z): c1 up, c2 toward the viewer, c0 = c1 x c2.
// `order` receives the axis that plays each role.
void assignRoles(const Matrix3& axes, float* rotation, int order[3]) {
  Vector3 camera[3];
  for (int k = 0; k < 3; ++k) {
    const Vector3 v = column(axes, k);
    camera[k] = {v[0], -v[1], -v[2]};
  }
  int up = 0;
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(camera[k][1]) > std::fabs(camera[up][1])) up = k;
  }
  int front = up == 0 ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    if (k != up && std::fabs(camera[k][2]) > std::fabs(camera[front][2])) front = k;
  }
  Vector3 c1 = camera[up], c2 = camera[front];
  if (c1[1] < 0) c1 = {-c1[0], -c1[1], -c1[2]};
  if (c2[2] < 0) c2 = {-c2[0], -c2[1], -c2[2]};
  const Vector3 c0 = normalised(cross(c1, c2));
  const Vector3 columns[3] = {c0, c1, c2};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rotation[3 * r + c] = float(columns[c][std::size_t(r)]);
  order[1] = up, order[2] = front, order[0] = 3 - up - front;
}

// The record the search would give an axis v (pixels frame) on the f0 hemisphere.
VanishingPoint axisRecord(Vector3 v, const PixelCamera& hemisphere, double focal,
                          double infiniteAngle, std::uint8_t& infinite) {
  if (v[2] < 0) v = {-v[0], -v[1], -v[2]};
  const double radial = std::hypot(v[0], v[1]);
  const double theta = std::atan2(focal * radial, hemisphere.focal * v[2]);
  double phi = std::atan2(v[1], v[0]);
  if (phi < 0) phi += 2.0 * 3.14159265358979323846;
  VanishingPoint point{};
  point.phi = float(phi);
  point.theta = float(theta);
  infinite = theta >= infiniteAngle ? 1 : 0;
  if (infinite) {
    point.x = float(std::cos(phi));
    point.y = float(-std::sin(phi));
  } else {
    point.x = float(hemisphere.cx + focal * v[0] / v[2]);
    point.y = float(hemisphere.cy + focal * v[1] / v[2]);
  }
  return point;
}

// A one-point view: one finite axis, the other two so far out (their angle from the optical
// axis on the f0 hemisphere at least ONE_POINT_ANGLE) that the pair estimate f^2 = -p.q of the
// focal length multiplies a vanishing distance by a huge one. The third axis of a pair counts
// too, with or without lines. A nearly infinite point that is not so far still tells the focal
// length, together with a finite point away from the centre.
bool isOnePointView(const RefinedVanishingPoints& frame, double infiniteAngle) {
  int finite = 0, far = 0;
  for (const DirectionCluster& cluster : frame.frame) {
    const Vector3& a = cluster.direction;
    const double theta = std::atan2(std::hypot(a[0], a[1]), std::fabs(a[2]));
    if (theta < infiniteAngle) ++finite;
    if (theta >= refined::ONE_POINT_ANGLE_DEGREES * DEGREE) ++far;
  }
  return finite == 1 && far == 2;
}

// The axis about which a turn moves the horizon along its normal: perpendicular to the optical
// axis and to the most vertical axis (x when that one is the optical axis itself).
Vector3 horizonAxis(const Matrix3& rotation) {
  int up = 0;
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(column(rotation, k)[1]) > std::fabs(column(rotation, up)[1])) up = k;
  }
  const Vector3 axis = cross(column(rotation, up), {0, 0, 1});
  return dot(axis, axis) > 1e-12 ? normalised(axis) : Vector3{1, 0, 0};
}

// Takes, in order, each fit whose cost is below the best so far.
void keepLowest(const std::vector<Pose>& fitted, const std::vector<double>& costs, Pose& best,
                double& bestCost) {
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    if (costs[i] < bestCost) bestCost = costs[i], best = fitted[i];
  }
}

}  // namespace

bool calibrateRefined(RefinedCalibration& result, const RefinedVanishingPoints& frame,
                      const std::vector<SupportedLine>& lines, std::uint32_t width,
                      std::uint32_t height, float infiniteVpAngle, const FocalPrior* prior) {
  bool valid = width > 0 && height > 0;
  for (const DirectionCluster& cluster : frame.frame) {
    for (const std::uint32_t i : cluster.lines) valid = valid && i < lines.size();
  }
  if (!valid) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const PixelCamera hemisphere = hemispherePixelCamera(width, height);
  const double f0 = hemisphere.focal;
  const double nominal = nominalFocal(height);
  const double low = nominal * std::exp(-refined::FOCAL_SPAN);
  const double high = nominal * std::exp(refined::FOCAL_SPAN);
  const double selected = std::isfinite(frame.focal) && frame.focal > 0 ? frame.focal : nominal;
  const float settingFov = fieldOfView();
  const FocalPrior given =
      prior != nullptr ? *prior : photographFocalPrior(nullptr, height, settingFov);
  const bool usable = std::isfinite(given.pixels) && given.pixels > 0;
  // The user's focal length is kept whatever the lines say; a one-point view cannot tell it
  // and keeps the prior's.
  const bool fixed = usable && (given.source == FocalSource::GIVEN ||
                                isOnePointView(frame, double(infiniteVpAngle)));
  const bool exif = usable && given.source == FocalSource::EXIF;
  const double priorFocal = usable ? given.pixels : nominal;
  const Fit fit(lines, hemisphere,
                std::log(fixed || exif ? priorFocal : frame.triple ? selected : nominal),
                fixed          ? refined::PRIOR_SIGMA_FIXED
                : exif         ? refined::PRIOR_SIGMA_EXIF
                : frame.triple ? refined::PRIOR_SIGMA_TRIPLE
                               : refined::PRIOR_SIGMA_PAIR);

  std::vector<int> axisOf(lines.size(), -1);
  for (int k = 0; k < 3; ++k) {
    for (const std::uint32_t i : frame.frame[std::size_t(k)].lines) axisOf[i] = k;
  }

  // Starts: F0, the selection's F, the EXIF focal length, and the focal length of every finite
  // pair of the frame; the prior's alone when the focal length is fixed.
  std::vector<double> focals = {nominal, selected};
  if (exif) focals.push_back(priorFocal);
  if (fixed) focals = {priorFocal};
  for (int a = 0; a < 3 && !fixed; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      if (!frame.triple && b == 2) continue;
      const Vector3& p = frame.frame[std::size_t(a)].direction;
      const Vector3& q = frame.frame[std::size_t(b)].direction;
      if (!(p[2] > 1e-9 && q[2] > 1e-9)) continue;
      const double ratio = -(p[0] * q[0] + p[1] * q[1]) / (p[2] * q[2]);
      const double focal = f0 * std::sqrt(std::max(0.0, ratio));
      if (ratio > 0 && focal >= low && focal <= high) focals.push_back(focal);
    }
  }
  // The starts are independent fits, run side by side; the lowest cost wins, the earlier start
  // on a tie.
  Pose best{};
  double bestCost = INFINITY;
  std::vector<Pose> fitted(focals.size());
  std::vector<double> costs(focals.size());
  forEachItem(focals.size(), [&](std::size_t i) {
    fitted[i] = Pose{startRotation(frame, f0, focals[i]), std::log(focals[i])};
    costs[i] = fit.minimise(fitted[i], axisOf);
  });
  keepLowest(fitted, costs, best, bestCost);
  // The nudged restarts likewise, the turn one way before the other.
  const Vector3 horizon = horizonAxis(best.rotation);
  const double nudges[2] = {refined::NUDGE_DEGREES * DEGREE, -refined::NUDGE_DEGREES * DEGREE};
  fitted.assign(2, best);
  costs.assign(2, 0.0);
  forEachItem(2, [&](std::size_t i) {
    const double angle = nudges[i];
    fitted[i].rotation = multiply(rodrigues({angle * horizon[0], angle * horizon[1],
                                             angle * horizon[2]}),
                                  fitted[i].rotation);
    costs[i] = fit.minimise(fitted[i], axisOf);
  });
  keepLowest(fitted, costs, best, bestCost);
  for (int round = 0; round < refined::REASSIGNMENTS; ++round) {
    fit.reassign(best, axisOf);
    bestCost = fit.minimise(best, axisOf);
  }

  const double focal = fixed ? priorFocal : std::exp(best.logFocal);
  result.focalSource = given.source == FocalSource::GIVEN && fixed ? FocalSource::GIVEN
                       : exif                                      ? FocalSource::EXIF
                       : fixed                                     ? FocalSource::ASSUMED
                                                                   : FocalSource::MEASURED;
  if (fixed && given.source == FocalSource::ASSUMED) {
    // The setting itself, as the original calibration gives it for one finite point.
    result.focalLength = float(1.0 / std::tan(double(settingFov) * DEGREE / 2.0));
    result.detectedFov = settingFov;
  } else {
    result.focalLength = float(focal / (double(height) / 2.0));
    result.detectedFov =
        float(2.0 * std::atan(1.0 / double(result.focalLength)) * DEGREES_PER_RADIAN);
  }
  int order[3];
  assignRoles(best.rotation, result.rotation, order);
  // Records in role order, finite ones first; the lines follow their axis.
  VanishingPoint records[3];
  std::uint8_t flags[3];
  for (int role = 0; role < 3; ++role) {
    records[role] = axisRecord(column(best.rotation, order[role]), hemisphere, focal,
                               double(infiniteVpAngle), flags[role]);
  }
  for (auto& list : result.lines) list.clear();
  int next = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int role = 0; role < 3; ++role) {
      if (flags[role] != (pass == 0 ? 0 : 1)) continue;
      result.points[next] = records[role];
      result.infinite[next] = flags[role];
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (axisOf[i] == order[role]) result.lines[std::size_t(next)].push_back(std::uint32_t(i));
      }
      ++next;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (axisOf[i] < 0) result.lines[3].push_back(std::uint32_t(i));
  }
  result.cost = bestCost;
  return true;
}

}  // namespace vorn
