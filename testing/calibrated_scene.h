// Scenes calibrated from a known camera for the view tests: rotation from two angles, focal
// length from a field of view, the box from chosen distances, one solid colour per wall.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/tip_scene.h"
#include "scene/box.h"
#include "testing/image_fixtures.h"

namespace vorn::testing {

struct KnownCamera {
  double fovDegrees = 60.0;  // vertical field of view
  double yawDegrees = 0.0;   // box turned about the camera's y axis
  double pitchDegrees = 0.0; // then about the camera's x axis
};

struct BoxDistances {
  float background = 60.0f, left = 30.0f, right = 20.0f, floor = 15.0f, ceiling = 25.0f;
};

// Background red, left wall green, right wall blue, floor yellow, ceiling cyan (0xRRGGBB).
constexpr std::uint32_t WALL_COLOURS[POLYGON_COUNT] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                                       0x00FFFF};

// Fills focalLength, detectedFov, rotation = Rx(pitch) Ry(yaw) (row-major, right-handed), the
// distances, and builds the box.
inline void calibrateFromKnownCamera(TipSceneRecord& scene, const KnownCamera& camera,
                                     const BoxDistances& box) {
  const double toRadians = 3.14159265358979323846 / 180.0;
  scene.focalLength = float(1.0 / std::tan(camera.fovDegrees * toRadians / 2.0));
  scene.detectedFov = float(camera.fovDegrees);
  const double a = camera.yawDegrees * toRadians, b = camera.pitchDegrees * toRadians;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double r[9] = {ca, 0.0, sa, sb * sa, cb, -sb * ca, -cb * sa, sb, cb * ca};
  for (int i = 0; i < 9; ++i) scene.rotation[i] = float(r[i]);
  scene.backgroundDistance = box.background;
  scene.leftWallDistance = box.left;
  scene.rightWallDistance = box.right;
  scene.floorDistance = box.floor;
  scene.ceilingDistance = box.ceiling;
  buildBox(scene);
}

inline std::unique_ptr<Image> solidTexture(std::uint32_t colour, std::uint32_t size = 8) {
  return std::make_unique<Image>(makeRgbImage(size, size, [colour](auto, auto) { return colour; }));
}

inline void giveWallTextures(TipScene& scene) {
  for (int p = 0; p < POLYGON_COUNT; ++p) scene.textures[p] = solidTexture(WALL_COLOURS[p]);
}

// A box-frame point turned into the camera frame by the scene's rotation.
inline std::array<double, 3> toCameraFrame(const TipSceneRecord& scene, double x, double y,
                                           double z) {
  const float* r = scene.rotation;
  return {r[0] * x + r[1] * y + r[2] * z, r[3] * x + r[4] * y + r[5] * z,
          r[6] * x + r[7] * y + r[8] * z};
}

// Pixel (x right, y down) where a pinhole camera with this focal length (units of half the view
// height) sees a camera-frame point in a width x height view.
struct Pixel {
  double x = 0, y = 0;
};
inline Pixel pinholePixel(const std::array<double, 3>& p, double focalLength, int width,
                          int height) {
  const double halfHeight = height / 2.0;
  return {width / 2.0 + focalLength * p[0] / -p[2] * halfHeight,
          halfHeight - focalLength * p[1] / -p[2] * halfHeight};
}

}  // namespace vorn::testing
