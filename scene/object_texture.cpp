// Cutting a foreground object's RGBA texture out of the photograph, and finding the wall texels
// it hides.
#include "scene/object_texture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/parallel.h"
#include "core/settings.h"
#include "core/status.h"
#include "scene/bilinear_sampler.h"
#include "scene/hole_fill.h"
#include "scene/textures.h"

namespace vorn {

namespace {

// Even-odd rule: (x, y) is inside the polygon of those vertices.
bool insidePolygon(const std::vector<double>& xs, const std::vector<double>& ys, double x,
                   double y) {
  bool inside = false;
  for (std::size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++) {
    if ((ys[i] > y) != (ys[j] > y) &&
        x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) {
      inside = !inside;
    }
  }
  return inside;
}

// The object's outline in the coordinates of its plane: along `across` and up.
class PlaneOutline {
 public:
  explicit PlaneOutline(const ForegroundObject& object) : across_(object.across) {
    for (const Vec3& p : object.points) xs_.push_back(dot(p, across_)), ys_.push_back(p[1]);
  }

  // A point on the plane at (x, y) is inside.
  bool contains(double x, double y) const { return insidePolygon(xs_, ys_, x, y); }

  double across(const Vec3& p) const { return dot(p, across_); }

 private:
  Vec3 across_;
  std::vector<double> xs_, ys_;
};

// The outline in photograph pixels, with the distance from a pixel position to it.
class PixelOutline {
 public:
  PixelOutline(const ObjectCamera& camera, const ForegroundObject& object) {
    for (const Vec3& p : object.points) {
      double px, py;
      toPixel(camera, toCameraFrame(camera, p), px, py);
      xs_.push_back(px), ys_.push_back(py);
    }
  }

  // Inside or within margin of an edge.
  bool covers(double x, double y, double margin) const {
    if (insidePolygon(xs_, ys_, x, y)) return true;
    if (!(margin > 0.0)) return false;
    double nearest = INFINITY;
    for (std::size_t i = 0, j = xs_.size() - 1; i < xs_.size(); j = i++) {
      const double ex = xs_[i] - xs_[j], ey = ys_[i] - ys_[j];
      const double squared = ex * ex + ey * ey;
      const double along =
          squared > 0.0 ? std::clamp(((x - xs_[j]) * ex + (y - ys_[j]) * ey) / squared, 0.0, 1.0)
                        : 0.0;
      nearest = std::min(nearest, std::hypot(x - xs_[j] - along * ex, y - ys_[j] - along * ey));
    }
    return nearest < margin;
  }

  // Continuous pixel coordinates of a camera-frame point in front of the camera (pixel centres
  // at half-integers).
  static void toPixel(const ObjectCamera& camera, const Vec3& p, double& px, double& py) {
    const double x = -camera.focalLength * p[0] / p[2], y = -camera.focalLength * p[1] / p[2];
    px = (x * camera.imageHeight + camera.imageWidth) / 2.0;
    py = (camera.imageHeight - y * camera.imageHeight) / 2.0;
  }

 private:
  std::vector<double> xs_, ys_;
};

// Normalised photograph coordinates (-1..+1 across the width and the height, ny up) of a
// camera-frame point in front of the camera.
void project(const ObjectCamera& camera, double aspect, const Vec3& p, double& nx, double& ny) {
  nx = -camera.focalLength * (p[0] / p[2]) * aspect;
  ny = -camera.focalLength * (p[1] / p[2]);
}

}  // namespace

bool extractObjectTexture(const ObjectCamera& camera, const ForegroundObject& object,
                          const Image& photograph, std::unique_ptr<Image>& texture) {
  const std::int32_t maxSize = maxTextureSize();
  if (photograph.empty() || photograph.width == 0 || photograph.height == 0 || maxSize < 1 ||
      object.points.size() < MIN_OBJECT_POINTS || !(camera.focalLength > 0.0) ||
      !std::isfinite(camera.focalLength)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    setStatusDetail("no object, camera or photograph to cut the object's texture from");
    return false;
  }
  std::optional<Image> converted;
  const Image* photo = &photograph;
  if (photograph.bitsPerPixel != 24) {
    converted.emplace(photograph);
    converted->convertToRgb24();
    if (converted->bitsPerPixel != 24) {
      setStatus(STATUS_INVALID_ARGUMENT);
      setStatusDetail("the photograph cannot be turned into RGB");
      return false;
    }
    photo = &*converted;
  }
  const double aspect = double(photo->height) / double(photo->width);

  // The sides from the rectangle's extent in the photograph, its corners all in front of the
  // camera (the object stands in front of the viewer).
  Vec3 corners[4];
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (int k = 0; k < 4; ++k) {
    corners[k] = toCameraFrame(camera, object.corners[std::size_t(k)]);
    double nx, ny;
    project(camera, aspect, corners[k], nx, ny);
    minX = std::min(minX, nx), maxX = std::max(maxX, nx);
    minY = std::min(minY, ny), maxY = std::max(maxY, ny);
  }
  const std::int32_t tw = textureSide((maxX - minX) * photo->width * 0.5, maxSize);
  const std::int32_t th = textureSide((maxY - minY) * photo->height * 0.5, maxSize);

  const PlaneOutline outline(object);
  const BilinearSampler sampler(photo->pixels.get(), std::int32_t(photo->width),
                                float(photo->width), float(photo->height));
  const Vec3& bottomLeft = object.corners[0];
  const double left = outline.across(bottomLeft), bottom = bottomLeft[1];
  const double width = outline.across(object.corners[1]) - left;
  const double height = object.corners[3][1] - bottom;
  Vec3 u, v;  // camera-frame edges from corner 0 to corners 1 and 3
  for (int axis = 0; axis < 3; ++axis) {
    u[std::size_t(axis)] = corners[1][std::size_t(axis)] - corners[0][std::size_t(axis)];
    v[std::size_t(axis)] = corners[3][std::size_t(axis)] - corners[0][std::size_t(axis)];
  }

  auto result = std::make_unique<Image>(std::uint32_t(tw), std::uint32_t(th), std::uint8_t(32));
  for (std::int32_t i = 0; i < th; ++i) {
    const double t = (i + 0.5) / th;
    std::uint8_t* out = result->rows[i];
    for (std::int32_t j = 0; j < tw; ++j, out += 4) {
      const double s = (j + 0.5) / tw;
      if (!outline.contains(left + s * width, bottom + t * height)) {
        out[0] = out[1] = out[2] = 0;
        out[3] = OBJECT_TRANSPARENT;
        continue;
      }
      Vec3 p;
      for (int axis = 0; axis < 3; ++axis) {
        const std::size_t a = std::size_t(axis);
        p[a] = corners[0][a] + s * u[a] + t * v[a];
      }
      double nx, ny;
      project(camera, aspect, p, nx, ny);
      sampler.sample(out, float((nx + 1.0) * 0.5), float((ny + 1.0) * 0.5));
      out[3] = OBJECT_OPAQUE;
    }
  }
  texture = std::move(result);
  return true;
}

std::vector<std::uint8_t> hiddenTexels(const ObjectCamera& camera, const ForegroundObject& object,
                                       const float* p0, const float* p1, const float* p3,
                                       std::uint32_t width, std::uint32_t height,
                                       double marginPixels) {
  if (width == 0 || height == 0 || object.points.size() < MIN_OBJECT_POINTS) return {};
  const PixelOutline outline(camera, object);
  const Vec3 origin = {p0[0], p0[1], p0[2]};
  const Vec3 u = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const Vec3 v = {p3[0] - p0[0], p3[1] - p0[1], p3[2] - p0[2]};
  std::vector<std::uint8_t> mask(std::size_t(width) * height, 0);
  // Each texel on its own: bands of rows side by side.
  forEachBand(height, rowGrain(width), [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      const double t = double(i) / height;
      for (std::uint32_t j = 0; j < width; ++j) {
        const double s = double(j) / width;
        Vec3 q;  // camera frame
        for (std::size_t a = 0; a < 3; ++a) q[a] = origin[a] + s * u[a] + t * v[a];
        if (!(q[2] < 0.0)) continue;  // not in front of the camera: not in the photograph
        double px, py;
        PixelOutline::toPixel(camera, q, px, py);
        if (outline.covers(px, py, marginPixels)) mask[i * width + j] = 1;
      }
    }
  });
  return mask;
}

bool removeObjectsFromWalls(TipScene& scene, const std::vector<ForegroundObject>& objects) {
  const ObjectCamera camera = objectCamera(scene);
  if (!(camera.focalLength > 0.0) || !std::isfinite(camera.focalLength) ||
      !(camera.imageWidth > 0.0) || !(camera.imageHeight > 0.0)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    setStatusDetail("the scene has no calibrated camera to find what its objects hide");
    return false;
  }
  // Checked for every wall first, so that a refusal leaves every texture as it was.
  const auto* firstCorner = &scene.polygons[0][0];
  if (std::any_of(firstCorner, firstCorner + 4 * POLYGON_COUNT,
                  [](std::int32_t c) { return c < 0 || c > 7; })) {
    setStatus(STATUS_INVALID_ARGUMENT);
    setStatusDetail("a wall of the scene names a corner the box does not have");
    return false;
  }
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) {
    Image* texture = scene.textures[std::size_t(wall)].get();
    if (texture == nullptr || texture->empty()) continue;
    const std::int32_t* corners = scene.polygons[wall];
    std::vector<std::uint8_t> mask(std::size_t(texture->width) * texture->height, 0);
    std::size_t hidden = 0;
    for (const ForegroundObject& object : objects) {
      const auto covered = hiddenTexels(camera, object, scene.sceneVertices[corners[0]],
                                        scene.sceneVertices[corners[1]],
                                        scene.sceneVertices[corners[3]], texture->width,
                                        texture->height, HIDDEN_MARGIN_PIXELS);
      for (std::size_t k = 0; k < covered.size(); ++k) {
        if (covered[k] && !mask[k]) mask[k] = 1, ++hidden;
      }
    }
    // Nothing hidden, or nothing left to fill from.
    if (hidden == 0 || hidden == mask.size()) continue;
    if (!fillHole(*texture, mask)) return false;
  }
  return true;
}

}  // namespace vorn
