// The measured ground truth of the shared photographs (ground_truth.csv) and the errors of a
// calibration against it: the horizon at the image borders and the vertical direction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::testing {

// One row of ground_truth.csv. Pixel coordinates are 0-based with the centre of the top-left
// pixel at (0, 0), x right, y down; directions are in the camera frame x right, y down,
// z forward.
struct PhotoTruth {
  std::string image;  // file name without ".jpg"
  std::uint32_t width = 0, height = 0;
  double focal = 0, cx = 0, cy = 0;  // pixels
  std::array<double, 3> vertical{};  // unit direction of the vertical vanishing point
  // The two horizontal ones. The true directions are measured each on its own: they are only
  // nearly orthogonal, and the true horizon (through the horizontal points) is not always
  // perpendicular to the true vertical.
  std::array<std::array<double, 3>, 2> horizontals{};
  double horizonAtLeft = 0;          // the horizon's y at x = 0
  double horizonAtRight = 0;         // and at x = width - 1
};

// The rows of the shared ground truth; empty when the file cannot be read.
std::vector<PhotoTruth> readPhotoTruths();

// The horizon a calibration implies (the image of the plane through the camera perpendicular
// to the up column c1 of the row-major rotation; focal length in units of half the image
// height, the principal point at the image centre): its y at x = 0 and x = width - 1 in the
// pixel coordinates of the ground truth. False when the horizon is vertical.
bool impliedHorizon(const float* rotation, float focalLength, std::uint32_t width,
                    std::uint32_t height, double& atLeft, double& atRight);

// The larger vertical distance at the left and right borders between the implied horizon and
// the true one, over the height (1 when there is no implied horizon).
double horizonError(const float* rotation, float focalLength, const PhotoTruth& truth);

// The angle in degrees between the vertical vanishing point of the calibration (its image,
// seen by the ground truth's camera) and the true vertical direction, whatever their signs.
double verticalErrorDegrees(const float* rotation, float focalLength, const PhotoTruth& truth);

// The same for any column of the rotation (0 x, 1 up, 2 depth) against a true direction.
double axisErrorDegrees(const float* rotation, float focalLength, int column,
                        const std::array<double, 3>& direction, const PhotoTruth& truth);

// The largest of the three axes' errors, each horizontal axis against the nearer of the two
// true horizontal directions.
double cameraErrorDegrees(const float* rotation, float focalLength, const PhotoTruth& truth);

}  // namespace vorn::testing
