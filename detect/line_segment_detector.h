// Line segments of a gray picture found without any parameter to tune: pixels grouped into
// regions of similar gradient orientation, each region approximated by a rectangle, and a
// rectangle kept only when it would be a rare accident in a picture of pure noise (its number
// of false alarms, from a binomial tail over the pixels of the rectangle whose level-line lies
// along it, is below epsilon).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

// One segment in the coordinates of the input picture: x to the right, y downward, the centre
// of pixel (i, j) at (i, j). The ends lie on the edge (between the pixels of the two sides of a
// step) and are ordered so that the brighter side is on the left when walking from (x0, y0) to
// (x1, y1) on the picture as shown (y down): the direction carries the edge's polarity. Both
// ends lie within the picture's extent, -0.5 .. width - 0.5 and -0.5 .. height - 0.5.
struct LineSegment {
  float x0, y0, x1, y1;
  float width;   // of the fitted rectangle, in input pixels
  float logNfa;  // -log10 of its number of false alarms: > -logEpsilon means kept; larger is surer
  float length() const;
};

// Default values of the method: the picture reduced by 0.8 after a Gaussian blur of standard
// deviation 0.6 / 0.8 (this removes the staircase of aliased and compressed edges), gradient
// quantisation noise 2 gray levels, angle tolerance 22.5 degrees, epsilon 1, region density
// 0.7, 1024 bins for the ordering of the pixels by gradient magnitude.
// Reduced by 0.8 rather than worked at full size, the shared 640 x 480 photographs give about
// the same total length of segments of 20 pixels or more (from 19 % less to 20 % more) in less
// time (up to 40 % less), and a rendered room with aliased edges 4.5 times as much.
constexpr double LSD_DEFAULT_SCALE = 0.8;
constexpr double LSD_DEFAULT_SIGMA_SCALE = 0.6;
constexpr double LSD_DEFAULT_QUANTIZATION = 2.0;
constexpr double LSD_DEFAULT_ANGLE_TOLERANCE = 22.5;
constexpr double LSD_DEFAULT_LOG_EPSILON = 0.0;
constexpr double LSD_DEFAULT_DENSITY = 0.7;
constexpr int LSD_DEFAULT_BINS = 1024;
constexpr double LSD_MAX_SIGMA_SCALE = 10.0;

struct LineSegmentOptions {
  // Size factor of the working copy, in (0, 1]; 1 works on the picture itself, unblurred.
  double scale = LSD_DEFAULT_SCALE;
  // The blur before reduction has standard deviation sigmaScale / scale input pixels
  // (sigmaScale working pixels); in (0, LSD_MAX_SIGMA_SCALE], its taps held in memory.
  double sigmaScale = LSD_DEFAULT_SIGMA_SCALE;
  // Gradient noise q in gray levels: pixels of gradient magnitude <= q / sin(angleTolerance)
  // have no reliable orientation and join no region.
  double quantization = LSD_DEFAULT_QUANTIZATION;
  // Degrees, in (0, 90): a pixel joins a region when its level-line orientation lies within it
  // of the region's; the precision p of the validation is angleTolerance / 180.
  double angleTolerance = LSD_DEFAULT_ANGLE_TOLERANCE;
  // log10 of epsilon, the number of false alarms allowed in a picture of noise.
  double logEpsilon = LSD_DEFAULT_LOG_EPSILON;
  // A region filling less than this share of its rectangle is refined before validation.
  double densityThreshold = LSD_DEFAULT_DENSITY;
  // Bins of the pseudo-ordering of the pixels by gradient magnitude (seeds strongest first).
  int bins = LSD_DEFAULT_BINS;
  // Segments shorter than this (input pixels) are not returned.
  float minLength = 0.0f;
};

// The segments of a width x height gray picture (one byte a pixel, rows top first), longest
// first (equal lengths in the order they were found). `segments` is replaced. A picture too
// small to hold a gradient (under 2 working pixels in either direction) has none. Status 5 for
// a null picture, a zero size, a size beyond imageSizeWithinLimits or an option outside its
// range (nothing changed then).
[[nodiscard]] bool detectLineSegments(std::vector<LineSegment>& segments, const std::uint8_t* gray,
                                      std::uint32_t width, std::uint32_t height,
                                      const LineSegmentOptions& options = {});

// The working scale for a picture of this size: the default scale up to
// LSD_FULL_SCALE_PIXELS pixels; above, the scale that gives the working copy as many pixels as
// the largest picture worked at the default scale has (1.28 million). The time grows with the
// area while the long segments of a large picture stay long on the reduced copy: on a 4000 x
// 3000 rendered room whose edges span the picture, the reduction (0.33) keeps 99 % of the
// length of the segments of 20 pixels or more in a third of the time of the default scale;
// what it loses is detail under about 60 pixels (a 640 x 480 photograph tiled to that size
// keeps half of that length, in a quarter of the time).
constexpr double LSD_FULL_SCALE_PIXELS = 2.0e6;
double segmentDetectionScale(std::uint32_t width, std::uint32_t height);

}  // namespace vorn
