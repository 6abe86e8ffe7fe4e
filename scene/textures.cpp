// Cutting the five polygon textures out of the photograph: projection of every texel's point
// through the calibrated camera and bilinear sampling.
#include "scene/textures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/jpeg_encoder.h"
#include "core/parallel.h"
#include "core/settings.h"
#include "core/status.h"
#include "detect/simd.h"
#include "scene/bilinear_sampler.h"

namespace vorn {

namespace {

// The camera that projects camera-frame points to normalised photograph coordinates, both
// spanning -1..+1 over the photograph, ny up.
struct Projection {
  float f;
  float aspect;  // photograph height / width

  void project(float x, float y, float z, float& nx, float& ny) const {
    if (z < f) {
      nx = -f * (x / z) * aspect;
      ny = -f * (y / z);
    } else {
      // A point well behind the viewer: squeezed toward the centre instead of mirrored.
      nx = f * x * aspect / (2.0f * f + z);
      ny = f * y / (2.0f * f + z);
    }
  }

#if VORN_SSE2
  // Four points at once, with the same operations lane by lane as project.
  void project4(__m128 x, __m128 y, __m128 z, __m128& nx, __m128& ny) const {
    const __m128 vf = _mm_set1_ps(f), vaspect = _mm_set1_ps(aspect);
    const __m128 near = _mm_cmplt_ps(z, vf);  // false for a NaN, as in project
    nx = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-f), _mm_div_ps(x, z)), vaspect);
    ny = _mm_mul_ps(_mm_set1_ps(-f), _mm_div_ps(y, z));
    if (_mm_movemask_ps(near) == 0xF) return;
    const __m128 denominator = _mm_add_ps(_mm_set1_ps(2.0f * f), z);
    const __m128 farX = _mm_div_ps(_mm_mul_ps(_mm_mul_ps(vf, x), vaspect), denominator);
    const __m128 farY = _mm_div_ps(_mm_mul_ps(vf, y), denominator);
    nx = _mm_or_ps(_mm_and_ps(near, nx), _mm_andnot_ps(near, farX));
    ny = _mm_or_ps(_mm_and_ps(near, ny), _mm_andnot_ps(near, farY));
  }
#endif
};

bool insidePhotograph(float nx, float ny) {
  return nx >= -1.0f && nx <= 1.0f && ny >= -1.0f && ny <= 1.0f;
}

bool cornerIndicesValid(const std::int32_t (*polygons)[4]) {
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    for (int k = 0; k < 4; ++k) {
      if (polygons[p][k] < 0 || polygons[p][k] > 7) return false;
    }
  }
  return true;
}

// The photograph's pixels as 24-bit RGB, converting a private copy only when needed.
const Image* rgbPhotograph(const Image& photograph, std::optional<Image>& converted) {
  if (photograph.bitsPerPixel == 24) return &photograph;
  converted.emplace(photograph);
  converted->convertToRgb24();
  return converted->bitsPerPixel == 24 ? &*converted : nullptr;
}

// Texels are visited in tiles of this many rows and columns (at most 32, the bits of a row
// mask): the photograph pixels that one tile samples stay in the cache, where a whole texture
// row would sweep across the photograph.
constexpr std::int32_t TILE = 32;

// Where the texels of one tile row sample; bit k of inside: texel k is not black.
struct RowPositions {
  std::size_t offset[TILE];
  float ax[TILE], ay[TILE];
  std::uint32_t inside;
};

// The point of texel (i, j) of a polygon: P0 + (j / tw) U + (i / th) V, the corner of the
// texel nearest vertex 0, projected and located in the photograph.
struct TexelGeometry {
  const Projection& camera;
  const BilinearSampler& sampler;
  const float* p0;
  float u[3], v[3];

  // Positions of the texels with column steps s[0..count) on the row of step t.
  void locate(const float* s, float t, std::int32_t count, RowPositions& row) const {
    std::int32_t k = 0;
    std::uint32_t inside = 0;
#if VORN_SSE2
    const __m128 rowX = _mm_set1_ps(t * v[0]), rowY = _mm_set1_ps(t * v[1]),
                 rowZ = _mm_set1_ps(t * v[2]);
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    for (; k + 4 <= count; k += 4) {
      const __m128 step = _mm_loadu_ps(s + k);
      const __m128 x =
          _mm_add_ps(_mm_add_ps(_mm_set1_ps(p0[0]), _mm_mul_ps(step, _mm_set1_ps(u[0]))), rowX);
      const __m128 y =
          _mm_add_ps(_mm_add_ps(_mm_set1_ps(p0[1]), _mm_mul_ps(step, _mm_set1_ps(u[1]))), rowY);
      const __m128 z =
          _mm_add_ps(_mm_add_ps(_mm_set1_ps(p0[2]), _mm_mul_ps(step, _mm_set1_ps(u[2]))), rowZ);
      __m128 nx, ny;
      camera.project4(x, y, z, nx, ny);
      const int lanes = sampler.locate4(_mm_mul_ps(_mm_add_ps(nx, one), half),
                                        _mm_mul_ps(_mm_add_ps(ny, one), half), row.offset + k,
                                        row.ax + k, row.ay + k);
      inside |= std::uint32_t(lanes) << k;
    }
#endif
    for (; k < count; ++k) {
      const float x = p0[0] + s[k] * u[0] + t * v[0];
      const float y = p0[1] + s[k] * u[1] + t * v[1];
      const float z = p0[2] + s[k] * u[2] + t * v[2];
      float nx, ny;
      // z = 0 (a degenerate box) gives an infinite or undefined position: black.
      camera.project(x, y, z, nx, ny);
      if (sampler.locate((nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, row.offset[k], row.ax[k],
                         row.ay[k])) {
        inside |= 1u << k;
      }
    }
    row.inside = inside;
  }
};

// One polygon's texture of tw x th texels, row 0 along the edge from P0 to P1.
std::unique_ptr<Image> cutTexture(const Image& photo, const Projection& camera, const float* p0,
                                  const float* p1, const float* p3, std::int32_t tw,
                                  std::int32_t th) {
  const BilinearSampler sampler(photo.pixels.get(), std::int32_t(photo.width), float(photo.width),
                                float(photo.height));
  const TexelGeometry geometry{camera,
                               sampler,
                               p0,
                               {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]},
                               {p3[0] - p0[0], p3[1] - p0[1], p3[2] - p0[2]}};
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::size_t(tw) * th * 3]);
  if (!sampler.usable()) {
    // Narrower or lower than 2 pixels: nothing to sample, every texel black.
    std::memset(buffer.get(), 0, std::size_t(tw) * th * 3);
    return std::make_unique<Image>(std::uint32_t(tw), std::uint32_t(th), std::uint8_t(24),
                                   std::move(buffer));
  }
  std::vector<float> columnStep(static_cast<std::size_t>(tw));
  for (std::int32_t j = 0; j < tw; ++j) columnStep[std::size_t(j)] = float(j) / float(tw);

  // Bands of tile rows side by side, each band's texels written by one thread (the wide
  // stores below never cross into another texture row).
  const std::size_t tileRows = std::size_t((th + TILE - 1) / TILE);
  forEachBand(tileRows, rowGrain(std::size_t(tw) * TILE), [&](std::size_t firstTile,
                                                                 std::size_t endTile) {
    // Two rows of positions: the next row's pixels are on their way while this row is blended.
    RowPositions rows[2];
    const std::int32_t bandEnd = std::min(th, std::int32_t(endTile) * TILE);
    for (std::int32_t tileRow = std::int32_t(firstTile) * TILE; tileRow < bandEnd;
         tileRow += TILE) {
      for (std::int32_t tileColumn = 0; tileColumn < tw; tileColumn += TILE) {
        const std::int32_t rowEnd = std::min(th, tileRow + TILE);
        const std::int32_t count = std::min(tw - tileColumn, TILE);
        const float* steps = columnStep.data() + tileColumn;
        // A texel is written as four bytes, the fourth overwritten by the next texel, except the
        // last of a texture row, whose next bytes belong to a tile already written.
        const std::int32_t wideStores = tileColumn + count < tw ? count : count - 1;
        const auto locateRow = [&](std::int32_t i, RowPositions& row) {
          geometry.locate(steps, float(i) / float(th), count, row);
          for (std::uint32_t bits = row.inside; bits != 0; bits &= bits - 1) {
            sampler.prefetch(row.offset[__builtin_ctz(bits)]);
          }
        };
        locateRow(tileRow, rows[0]);
        for (std::int32_t i = tileRow; i < rowEnd; ++i) {
          const RowPositions& current = rows[(i - tileRow) & 1];
          if (i + 1 < rowEnd) locateRow(i + 1, rows[(i + 1 - tileRow) & 1]);
          std::uint8_t* out = buffer.get() + (std::size_t(i) * tw + tileColumn) * 3;
          for (std::int32_t k = 0; k < count; ++k, out += 3) {
            const std::uint32_t rgb =
                (current.inside >> k & 1)
                    ? sampler.blend(current.offset[k], current.ax[k], current.ay[k])
                    : 0u;
            if (std::endian::native == std::endian::little && k < wideStores) {
              std::memcpy(out, &rgb, 4);  // the low byte (red) first
            } else {
              out[0] = std::uint8_t(rgb), out[1] = std::uint8_t(rgb >> 8);
              out[2] = std::uint8_t(rgb >> 16);
            }
          }
        }
      }
    }
  });
  return std::make_unique<Image>(std::uint32_t(tw), std::uint32_t(th), std::uint8_t(24),
                                 std::move(buffer));
}

}  // namespace

void sampleBilinear(std::uint8_t* rgb, const std::uint8_t* pixels, std::int32_t rowLength,
                    float width, float height, float u, float v) {
  BilinearSampler(pixels, rowLength, width, height).sample(rgb, u, v);
}

std::int32_t textureSide(double extent, std::int32_t maxSize) {
  // Decided in double before any conversion: an infinite extent never becomes an integer.
  if (!std::isfinite(extent) || extent > double(maxSize)) return maxSize;
  const double needed = std::ceil(extent);
  std::int64_t side = 1;
  while (double(side) < needed) side *= 2;
  side = std::max<std::int64_t>(side, 4);
  return std::int32_t(std::min<std::int64_t>(side, maxSize));
}

bool extractTextures(SceneTextures* textures, const Image& photograph,
                     const float (*sceneVertices)[3], const std::int32_t (*polygons)[4],
                     float focalLength) {
  const std::int32_t maxSize = maxTextureSize();
  if (textures == nullptr || sceneVertices == nullptr || polygons == nullptr ||
      !(focalLength > 0.0f) || !std::isfinite(focalLength) || photograph.empty() ||
      photograph.width == 0 || photograph.height == 0 || maxSize < 1 ||
      !cornerIndicesValid(polygons)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  std::optional<Image> converted;
  const Image* photo = rgbPhotograph(photograph, converted);
  if (photo == nullptr) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }

  const double wi = photo->width, hi = photo->height;
  const Projection camera{focalLength, float(photo->height) / float(photo->width)};
  float nx[8], ny[8];
  for (int i = 0; i < 8; ++i) {
    camera.project(sceneVertices[i][0], sceneVertices[i][1], sceneVertices[i][2], nx[i], ny[i]);
  }

  for (int p = 0; p < POLYGON_COUNT; ++p) {
    const std::int32_t* corners = polygons[p];
    bool visible = false;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    bool finite = true;
    for (int k = 0; k < 4; ++k) {
      const int c = corners[k];
      visible = visible || insidePhotograph(nx[c], ny[c]);
      finite = finite && std::isfinite(nx[c]) && std::isfinite(ny[c]);
      minX = std::min(minX, double(nx[c])), maxX = std::max(maxX, double(nx[c]));
      minY = std::min(minY, double(ny[c])), maxY = std::max(maxY, double(ny[c]));
    }
    if (!visible) {
      // Whatever it held came from another camera or another photograph.
      (*textures)[p].reset();
      continue;
    }
    // A corner projected to infinity or to no number at all makes the extent unbounded.
    const double extentX = finite ? (maxX - minX) * wi * 0.5 : INFINITY;
    const double extentY = finite ? (maxY - minY) * hi * 0.5 : INFINITY;
    const std::int32_t tw = textureSide(extentX, maxSize);
    const std::int32_t th = textureSide(extentY, maxSize);
    (*textures)[p] = cutTexture(*photo, camera, sceneVertices[corners[0]],
                                sceneVertices[corners[1]], sceneVertices[corners[3]], tw, th);
  }
  return true;
}

bool extractTextures(TipScene& scene, const Image& photograph) {
  return extractTextures(&scene.textures, photograph, scene.sceneVertices, scene.polygons,
                         scene.focalLength);
}

JpegTextures encodeTexturesAsJpeg(const SceneTextures& textures) {
  std::array<std::unique_ptr<Image>, POLYGON_COUNT> converted;
  std::array<const Image*, POLYGON_COUNT> sources{};
  for (std::size_t index = 0; index < POLYGON_COUNT; ++index) {
    const Image* texture = textures[index].get();
    if (texture == nullptr) continue;
    if (texture->bitsPerPixel != 24) {
      converted[index] = std::make_unique<Image>(*texture);
      converted[index]->convertToRgb24();
      texture = converted[index].get();
    }
    if (texture->bitsPerPixel == 24) sources[index] = texture;
  }
  JpegTextures encoded;
  forEachItem(POLYGON_COUNT, [&](std::size_t index) {
    const Image* texture = sources[index];
    encoded.encoded[index] =
        texture != nullptr && encodeRgbJpeg(texture->pixels.get(), texture->width,
                                            texture->height, encoded.jpeg[index]);
  });
  return encoded;
}

}  // namespace vorn
