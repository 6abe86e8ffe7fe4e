// The final edge set: the candidate pixels whose Frei-Chen gradient magnitude passes one level
// (simple) or two levels (hysteresis), as a map of kept pixels and the list of their points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "detect/lines.h"

namespace vorn {

// Each operation has two forms: the points into a list exactly as long (`points` replaced),
// or into the caller's array. Common to both forms of the five operations:
// - `map` receives a new width x height byte map: 1 for a kept pixel, 0 elsewhere. The map it
//   held before is released once the new one is complete (it may even be one of the inputs).
// - The list form replaces `points` by a list of just the points found; the array form takes
//   the caller's array with room for width x height points and sets `pointCount` to the number
//   of points written. Every point is an interior pixel (1 <= x <= width - 2,
//   1 <= y <= height - 2), appended row by row, left to right, pass by pass.
// - Levels are gradient magnitudes (0 .. MAX_GRADIENT_MAGNITUDE, frei_chen.h); a pixel passes
//   a level when its magnitude sqrt(Y^2 + X^2), in double, is strictly greater.
// - The laplacian forms take the zero-crossing map of a laplacian (non-zero = crossing) and the
//   gray image as floats: the strength of a crossing is freiChenMagnitude of the gray image,
//   not of the filter response. The gradient forms take the X and Y images of
//   freiChenGradients.
// - Invalid arguments give status 5 and false, with map, points and pointCount untouched:
//   a null pointer, a zero size, or a level outside the range (simple: level < 0 or
//   > 360.624; hysteresis: low < 0, low >= high or high > 360.624; not-a-number levels too).

// Keeps the zero crossings whose magnitude is above `level`.
[[nodiscard]] bool thresholdSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                     std::size_t& pointCount, const std::uint8_t* zeroCrossings, const float* gray,
                                   std::uint32_t width, std::uint32_t height, float level);

// Hysteresis in two passes. Pass 1, interior pixels: a pixel above `highLevel` is strong.
// Pass 2, pixels at least 2 from every border: a candidate that is not strong, is above
// `lowLevel` and has a strong pixel among its 8 neighbours is weak-kept. Pass 2 does not add to
// the strong pixels: a weak pixel is kept only next to a strong one, never along a chain.

// Strong pixels are the strong zero crossings (pass 1 keeps them); candidates of pass 2 are
// zero crossings; weak-kept ones join the map and the points.
[[nodiscard]] bool thresholdHysteresis(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                       std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                                       const float* gray, std::uint32_t width, std::uint32_t height,
                                       float lowLevel, float highLevel);

// As thresholdHysteresis, but every interior pixel above `highLevel` is strong, crossing or not,
// so a weak crossing next to a strong pixel that is no crossing is kept. Pass 1 still keeps
// only the strong zero crossings.
[[nodiscard]] bool thresholdHysteresisAllNeighbours(std::unique_ptr<std::uint8_t[]>& map,
                                                    EdgePoint* points,
                                      std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                                      const float* gray, std::uint32_t width, std::uint32_t height,
                                                    float lowLevel, float highLevel);

// Keeps every pixel whose gradient magnitude is above `level`.
[[nodiscard]] bool thresholdGradientsSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                            std::size_t& pointCount, const float* gradientX,
                              const float* gradientY, std::uint32_t width, std::uint32_t height,
                                            float level);

// Hysteresis over every pixel: the strong ones go to the map and the points; the weak-kept
// ones are appended as points only, so the map shows the strong pixels alone.
[[nodiscard]] bool thresholdGradientsHysteresis(std::unique_ptr<std::uint8_t[]>& map,
                                                EdgePoint* points,
                                                std::size_t& pointCount, const float* gradientX,
                                  const float* gradientY, std::uint32_t width, std::uint32_t height,
                                                float lowLevel, float highLevel);

// The list forms, in the same order.
[[nodiscard]] bool thresholdSimple(std::unique_ptr<std::uint8_t[]>& map,
                                   std::vector<EdgePoint>& points,
                                   const std::uint8_t* zeroCrossings, const float* gray,
                                   std::uint32_t width, std::uint32_t height, float level);
[[nodiscard]] bool thresholdHysteresis(std::unique_ptr<std::uint8_t[]>& map,
                                       std::vector<EdgePoint>& points,
                                       const std::uint8_t* zeroCrossings, const float* gray,
                                       std::uint32_t width, std::uint32_t height, float lowLevel,
                                       float highLevel);
[[nodiscard]] bool thresholdHysteresisAllNeighbours(std::unique_ptr<std::uint8_t[]>& map,
                                                    std::vector<EdgePoint>& points,
                                                    const std::uint8_t* zeroCrossings,
                                                    const float* gray, std::uint32_t width,
                                                    std::uint32_t height, float lowLevel,
                                                    float highLevel);
[[nodiscard]] bool thresholdGradientsSimple(std::unique_ptr<std::uint8_t[]>& map,
                                            std::vector<EdgePoint>& points,
                                            const float* gradientX, const float* gradientY,
                                            std::uint32_t width, std::uint32_t height,
                                            float level);
[[nodiscard]] bool thresholdGradientsHysteresis(std::unique_ptr<std::uint8_t[]>& map,
                                                std::vector<EdgePoint>& points,
                                                const float* gradientX, const float* gradientY,
                                                std::uint32_t width, std::uint32_t height,
                                                float lowLevel, float highLevel);

}  // namespace vorn
