// A foreground object's picture: an RGBA texture cut out of the photograph over the object's
// rectangle, transparent outside its outline; and the texels of a wall texture it hides.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"
#include "scene/foreground_object.h"

namespace vorn {

// Alpha of a texel inside the object's outline and outside it.
constexpr std::uint8_t OBJECT_OPAQUE = 255;
constexpr std::uint8_t OBJECT_TRANSPARENT = 0;

// A new 32-bit RGBA texture over the object's rectangle, laid as the background wall's: row 0
// along the bottom edge (corner 0 to corner 1), column 0 at the left edge (corner 0 to corner
// 3). Each texel is the bilinear sample of the photograph where the point at the texel's centre
// projects, opaque when that point lies inside the outline, transparent black outside it. The
// sides come from the rectangle's extent in the photograph and the maxTextureSize setting, as
// for the walls. Status 5 (texture unchanged): an empty photograph, a focal length that is not
// positive and finite, an object without three points, or a maxTextureSize below 1.
[[nodiscard]] bool extractObjectTexture(const ObjectCamera& camera, const ForegroundObject& object,
                                        const Image& photograph, std::unique_ptr<Image>& texture);

// How far around an object's outline, in photograph pixels, a wall texel still counts as
// hidden: the photograph's pixels along the outline blend the object with the wall behind it,
// a wall texel blends the four pixels around its sample, and the wall textures' sampling
// lands up to one and a half pixels from the point's own pixel toward the photograph's edges.
constexpr double HIDDEN_MARGIN_PIXELS = 3.0;

// The texels of a wall texture (width x height, laid as extracted: the texel of row i and
// column j stands for P0 + (j / width) U + (i / height) V, with U = P1 - P0 and V = P3 - P0
// in the camera frame) that the object hides: 1 where the texel's point shows in the
// photograph inside the object's outline or within marginPixels of it, 0 elsewhere; row after
// row. Inside the room every wall lies behind the objects standing in it, so whatever the
// photograph shows there is the object. Empty for a zero size or an object without
// three points.
std::vector<std::uint8_t> hiddenTexels(const ObjectCamera& camera, const ForegroundObject& object,
                                       const float* p0, const float* p1, const float* p3,
                                       std::uint32_t width, std::uint32_t height,
                                       double marginPixels);

// Takes the objects out of the scene's wall textures: in every wall texture there is, the
// texels the objects hide (with HIDDEN_MARGIN_PIXELS) are filled from their surroundings
// (scene/hole_fill.h). A wall the objects hide entirely is left as it was. Status 5 for a scene
// without a positive focal length and image size, or a wall naming a corner outside 0..7.
[[nodiscard]] bool removeObjectsFromWalls(TipScene& scene,
                                          const std::vector<ForegroundObject>& objects);

}  // namespace vorn
