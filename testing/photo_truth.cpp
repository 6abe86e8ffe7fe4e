// Reading of the shared photographs' ground truth and the horizon and vertical errors of a
// calibration measured in the true camera.
#include "testing/photo_truth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "testing/photos.h"

namespace vorn::testing {

namespace {

// Reads the true cameras of photographs from a CSV file and measures how far a calibration departs
// from them. Columns are found by header name, and each usable row becomes one PhotoTruth. The
// error functions take a 3 x 3 rotation stored row by row and a focal length in units of half the
// image height. Horizon error compares heights at the left and right edges, while axis error
// carries a rotation column through the calibrated camera into the true one and takes an angle
// there.
std::vector<std::string> fields(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) out.push_back(field);
  return out;
}

// A column of the rotation in the truth's frame (y down, z forward).
std::array<double, 3> columnInTruthFrame(const float* rotation, int column) {
  return {double(rotation[column]), -double(rotation[3 + column]), -double(rotation[6 + column])};
}

}  // namespace

std::vector<PhotoTruth> readPhotoTruths() {
  std::ifstream in(photoPath("ground_truth.csv"));
  std::string line;
  if (!std::getline(in, line)) return {};
  const std::vector<std::string> header = fields(line);
  // A name missing from the header gives header.size(), an index one past the end, which callers
  // detect by comparing it with the row size.
  const auto column = [&](const std::string& name) {
    return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  std::vector<PhotoTruth> truths;
  while (std::getline(in, line)) {
    const std::vector<std::string> row = fields(line);
    // Skips blank and incomplete rows. A trailing empty field is not returned by fields, so a row
    // ending in a comma comes out one short.
    if (row.size() != header.size()) continue;
    const auto number = [&](const std::string& name) {
      const std::size_t at = column(name);
      // Missing columns and text that is not a number both read as 0.
      return at < row.size() ? std::strtod(row[at].c_str(), nullptr) : 0.0;
    };
    PhotoTruth truth;
    if (column("image") >= row.size()) continue;
    truth.image = row[column("image")];
    truth.width = std::uint32_t(number("width"));
    truth.height = std::uint32_t(number("height"));
    truth.focal = number("focal_px");
    truth.cx = number("cx");
    truth.cy = number("cy");
    std::size_t horizontal = 0;
    for (int k = 1; k <= 3; ++k) {
      const std::string prefix = "vp" + std::to_string(k) + "_";
      const std::size_t role = column(prefix + "role");
      if (role >= row.size()) continue;
      const std::array<double, 3> direction = {number(prefix + "dx"), number(prefix + "dy"),
                                               number(prefix + "dz")};
      // Any role other than vertical counts as horizontal; the first two fill the slots in file
      // order and a third is ignored.
      if (row[role] == "vertical") {
        truth.vertical = direction;
      } else if (horizontal < 2) {
        truth.horizontals[horizontal++] = direction;
      }
    }
    truth.horizonAtLeft = number("hor_y_at_x0");
    truth.horizonAtRight = number("hor_y_at_xWm1");
    truths.push_back(truth);
  }
  return truths;
}

// The horizon is the image line of directions perpendicular to the rotation's column 1; it is
// evaluated at the centres of the first and last pixel columns.
bool impliedHorizon(const float* rotation, float focalLength, std::uint32_t width,
                    std::uint32_t height, double& atLeft, double& atRight) {
  // c1 . (x, y, -f) = 0 in normalised coordinates x = (2 px - W) / H, y = -(2 py - H) / H of
  // continuous pixel coordinates, whose pixel centres are at half-integers.
  const double ux = rotation[1], uy = rotation[4], uz = rotation[7];
  // With almost no y component the line has no single height per column, so the outputs stay unset
  // and the caller must not read them.
  if (std::fabs(uy) < 1e-12) return false;
  const double w = width, h = height, f = focalLength;
  const auto yAt = [&](double column) {
    const double x = (2.0 * (column + 0.5) - w) / h;
    const double y = (uz * f - ux * x) / uy;
    // Turns the normalised height back into a pixel row. For a level camera y is 0, so an image
    // 300 high gives 150 - 0.5 = 149.5 at both edges.
    return h * (1.0 - y) / 2.0 - 0.5;
  };
  atLeft = yAt(0.0);
  atRight = yAt(w - 1.0);
  return true;
}

double horizonError(const float* rotation, float focalLength, const PhotoTruth& truth) {
  double left, right;
  // A calibration without a usable horizon scores 1.0, the same as being off by a whole image
  // height.
  if (!impliedHorizon(rotation, focalLength, truth.width, truth.height, left, right)) return 1.0;
  // The worse edge counts, as a fraction of the height: misses of 3 and 6 pixels in 300 give 0.02.
  return std::max(std::fabs(left - truth.horizonAtLeft), std::fabs(right - truth.horizonAtRight)) /
         double(truth.height);
}

double verticalErrorDegrees(const float* rotation, float focalLength, const PhotoTruth& truth) {
  return axisErrorDegrees(rotation, focalLength, 1, truth.vertical, truth);
}

double cameraErrorDegrees(const float* rotation, float focalLength, const PhotoTruth& truth) {
  double worst = verticalErrorDegrees(rotation, focalLength, truth);
  // Columns 0 and 2 may match the true horizontals in either order, so each is scored against the
  // nearer one. The result is the worst of these two and the vertical.
  for (const int column : {0, 2}) {
    // axisErrorDegrees cannot exceed 90, so this start value never hides a smaller error.
    double nearer = 90.0;
    for (const auto& horizontal : truth.horizontals) {
      nearer = std::min(nearer, axisErrorDegrees(rotation, focalLength, column, horizontal, truth));
    }
    worst = std::max(worst, nearer);
  }
  return worst;
}

double axisErrorDegrees(const float* rotation, float focalLength, int column,
                        const std::array<double, 3>& direction, const PhotoTruth& truth) {
  const std::array<double, 3> v = columnInTruthFrame(rotation, column);
  // Its image with the calibration's camera (centre of the image, focal in pixels), then back
  // through the true camera.
  const double focal = double(focalLength) * truth.height / 2.0;
  // Pixel centres sit at whole numbers here, so the middle of a 400-pixel row is 199.5.
  const double cx = truth.width / 2.0 - 0.5, cy = truth.height / 2.0 - 0.5;
  const double hx = focal * v[0] + cx * v[2], hy = focal * v[1] + cy * v[2], hz = v[2];
  // This is the back-projected ray multiplied by the true focal length; the scale drops out in the
  // division by length below.
  std::array<double, 3> d = {hx - truth.cx * hz, hy - truth.cy * hz, truth.focal * hz};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The absolute value makes opposite directions equal, since an axis has no sign. Only d is
  // normalised, so direction must already have unit length.
  const double c =
      std::fabs(d[0] * direction[0] + d[1] * direction[1] + d[2] * direction[2]) / length;
  // Rounding can push the cosine slightly above 1, where acos would return NaN.
  return std::acos(std::min(1.0, c)) * 180.0 / std::numbers::pi;
}

}  // namespace vorn::testing
