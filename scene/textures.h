// Texture extraction: one rectified texture per visible scene polygon, each texel the bilinear
// sample of the photograph where the texel's 3D point projects through the calibrated camera.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"

namespace vorn {

using SceneTextures = std::array<std::unique_ptr<Image>, POLYGON_COUNT>;

// The texel of the RGB photograph `pixels` (rows of rowLength pixels, top row first, width x
// height pixels) at u, v in 0..1 (v = 1 the top row): bilinear between the four pixels around
// (u (width - 2), (1 - v) (height - 2)), each channel truncated. Black (0, 0, 0) for u or v
// outside [0, 1) or not finite, for a photograph narrower or lower than 2 pixels, a row length
// below the width, or no pixels. Never reads outside the photograph.
void sampleBilinear(std::uint8_t* rgb, const std::uint8_t* pixels, std::int32_t rowLength,
                    float width, float height, float u, float v);

// The side of a texture whose polygon spans `extent` photograph pixels: the smallest power of
// two at least ceil(extent), raised to 4, then lowered to maxSize. An extent that is not finite
// or exceeds maxSize (a corner on or near the camera plane projects to infinity) gives maxSize.
std::int32_t textureSide(double extent, std::int32_t maxSize);

// Replaces the texture of every visible polygon (a corner inside the photograph) by a new 24-bit
// texture cut out of the photograph: row 0 along the edge from polygon vertex 0 to vertex 1,
// column 0 at the edge from vertex 0 to vertex 3; the sides come from the polygon's extent in
// the photograph and the maxTextureSize setting. A polygon that is not visible loses its texture:
// the scene never shows a wall cut from another photograph or another camera.
// Status 5 (textures unchanged) for a missing array, f <= 0 or not finite, a corner index
// outside 0..7, an empty photograph or a maxTextureSize below 1.
[[nodiscard]] bool extractTextures(SceneTextures* textures, const Image& photograph,
                                   const float (*sceneVertices)[3],
                                   const std::int32_t (*polygons)[4], float focalLength);

// The same with the scene's own vertices, polygons, focal length and textures.
[[nodiscard]] bool extractTextures(TipScene& scene, const Image& photograph);

// The JPEG files of a scene's textures, by polygon.
struct JpegTextures {
  std::array<std::vector<std::uint8_t>, POLYGON_COUNT> jpeg;
  // False where the polygon has no texture or its texture could not be encoded.
  std::array<bool, POLYGON_COUNT> encoded{};
};

// Every existing texture encoded as JPEG, side by side (the encodings are independent); a
// texture of another depth is encoded from a 24-bit copy made on the calling thread (images are
// created on the calling thread only), and one without a 24-bit form is not encoded. Sets no
// status: the writers report a failure as their own.
JpegTextures encodeTexturesAsJpeg(const SceneTextures& textures);

}  // namespace vorn
