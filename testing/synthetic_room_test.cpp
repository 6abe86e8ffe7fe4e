#include "testing/synthetic_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorn::testing {
namespace {

std::uint32_t pixelAt(const Image& image, int x, int y) {
  const std::uint8_t* p = image.rows[y] + 3 * x;
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

SyntheticCamera cameraLooking(double pan, double tilt, double roll, double fov = 60.0) {
  SyntheticCamera camera;
  camera.focalLength = focalLengthForFov(fov);
  camera.rotation = cameraRotation(pan, tilt, roll);
  return camera;
}

TEST(SyntheticRoom, CameraRotationsAreOrthonormalAndTurnAsNamed) {
  for (const auto& angles :
       {std::array<double, 3>{0, 0, 0}, {30, 0, 0}, {-20, 15, 5}, {0, 0, 90}}) {
    const auto r = cameraRotation(angles[0], angles[1], angles[2]);
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        const double d = r[a] * r[b] + r[3 + a] * r[3 + b] + r[6 + a] * r[6 + b];
        EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-12);
      }
    }
    const double determinant = r[0] * (r[4] * r[8] - r[5] * r[7]) -
                               r[1] * (r[3] * r[8] - r[5] * r[6]) +
                               r[2] * (r[3] * r[7] - r[4] * r[6]);
    EXPECT_NEAR(determinant, 1.0, 1e-12);
  }
  // The viewing direction (0, 0, -1) of the camera, in the box frame, is the third row negated.
  const auto left = cameraRotation(30, 0, 0), up = cameraRotation(0, 20, 0);
  EXPECT_LT(-left[6], 0.0);  // panned left: looking toward -x
  EXPECT_GT(-up[7], 0.0);    // tilted up: looking toward +y
  EXPECT_NEAR(focalLengthForFov(90.0), 1.0, 1e-12);
  EXPECT_NEAR(cameraLooking(0, 0, 0, 48).fieldOfViewDegrees(), 48.0, 1e-9);
}

// The photograph shows at a wall point's projection the colour of the wall's picture there:
// the renderer, projectToPixel and wallColour agree. Points at tile centres are checked where
// their tile is large in the photograph (the 5 x 5 pixels around are all of its colour).
TEST(SyntheticRoom, RenderedPixelsShowTheWallPicturesWhereTheyProject) {
  SyntheticRoom room;
  paintTiles(room);
  for (const SyntheticCamera& camera : {cameraLooking(0, 0, 0), cameraLooking(25, -10, 5)}) {
    const Image photo = renderRoom(room, camera);
    ASSERT_EQ(photo.width, camera.width);
    int checked = 0;
    for (int wall = 0; wall < 5; ++wall) {
      const std::uint32_t across = room.walls[wall].width / 16, down = room.walls[wall].height / 16;
      for (std::uint32_t a = 0; a < across; ++a) {
        for (std::uint32_t b = 0; b < down; ++b) {
          const double s = (a + 0.5) / across, t = (b + 0.5) / down;
          double px, py;
          if (!projectToPixel(camera, wallPoint(room, wall, s, t), px, py)) continue;
          const int x = int(std::floor(px)), y = int(std::floor(py));
          if (x < 2 || y < 2 || x + 2 >= int(photo.width) || y + 2 >= int(photo.height)) continue;
          const std::uint32_t colour = wallColour(room, wall, s, t);
          bool large = true;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              large = large && pixelAt(photo, x + dx, y + dy) == colour;
          checked += large;
          if (!large) {
            EXPECT_NE(pixelAt(photo, x, y), 0u) << "a visible wall point renders black";
          }
        }
      }
    }
    EXPECT_GT(checked, 100);
  }
}

TEST(SyntheticRoom, RaysThroughTheOpenFrontAreBlack) {
  SyntheticRoom room;
  paintTiles(room);
  const Image photo = renderRoom(room, cameraLooking(180, 0, 0), 1);
  for (std::size_t i = 0; i < photo.pixelBytes(); ++i) ASSERT_EQ(photo.pixels[i], 0) << i;
}

TEST(SyntheticRoom, VanishingPointsAreWhereTheAxesGoToInfinity) {
  struct Case {
    double pan, tilt, roll;
    int finite;
  };
  for (const Case& c : {Case{0, 0, 0, 1}, Case{0, 0, 15, 1}, Case{20, 0, 0, 2}, Case{0, 10, 0, 2},
                        Case{20, 10, 3, 3}}) {
    const SyntheticCamera camera = cameraLooking(c.pan, c.tilt, c.roll);
    const TrueVanishingPoints truth = trueVanishingPoints(camera);
    EXPECT_EQ(truth.finiteCount, c.finite) << c.pan << ", " << c.tilt << ", " << c.roll;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(truth.infinite[i], i < truth.finiteCount ? 0 : 1);
      const int axis = truth.axis[i];
      const double d[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
      const VanishingPoint& point = truth.points[i];
      if (truth.infinite[i]) {
        // The axis's image direction, x right and y up.
        const double dx = camera.rotation[axis], dy = camera.rotation[3 + axis];
        EXPECT_NEAR(point.x * dy - point.y * dx, 0.0, 1e-6);
        EXPECT_NEAR(std::hypot(point.x, point.y), 1.0, 1e-6);
        continue;
      }
      // A point far along the axis (on the side in front of the camera) projects onto it.
      double px = 0, py = 0;
      bool seen = false;
      for (double sign : {1.0, -1.0}) {
        const std::array<double, 3> far = {sign * 1e9 * d[0], sign * 1e9 * d[1], sign * 1e9 * d[2]};
        seen = seen || projectToPixel(camera, far, px, py);
        if (seen) break;
      }
      ASSERT_TRUE(seen);
      EXPECT_NEAR(point.x, px, 1e-3 * (1 + std::fabs(px)));
      EXPECT_NEAR(point.y, py, 1e-3 * (1 + std::fabs(py)));
      // phi and theta as the search reports a point at that position.
      const double cx = camera.width / 2.0 - 0.25, cy = camera.height / 2.0 - 0.25;
      const double nominal = std::min(cx, cy);
      EXPECT_NEAR(std::tan(point.theta) * nominal * std::cos(point.phi) + cx, point.x,
                  1e-2 * (1 + std::fabs(px)));
      EXPECT_NEAR(std::tan(point.theta) * nominal * std::sin(point.phi) + cy, point.y,
                  1e-2 * (1 + std::fabs(py)));
    }
  }
  // The identity: the depth axis vanishes at the image centre.
  const TrueVanishingPoints frontal = trueVanishingPoints(cameraLooking(0, 0, 0));
  EXPECT_EQ(frontal.axis[0], 2);
  EXPECT_FLOAT_EQ(frontal.points[0].x, 320.0f);
  EXPECT_FLOAT_EQ(frontal.points[0].y, 240.0f);
}

TEST(SyntheticRoom, RotationErrorIgnoresQuarterTurnsAboutTheVertical) {
  const SyntheticCamera camera = cameraLooking(20, 10, 3);
  float same[9], turned[9], off[9];
  const auto fiveDegrees = cameraRotation(25, 10, 3);
  for (int i = 0; i < 9; ++i) {
    same[i] = float(camera.rotation[i]);
    off[i] = float(fiveDegrees[i]);
  }
  // The box turned a quarter about its own y axis: columns (x, y, z) become (-z, y, x).
  for (int row = 0; row < 3; ++row) {
    turned[3 * row] = -same[3 * row + 2];
    turned[3 * row + 1] = same[3 * row + 1];
    turned[3 * row + 2] = same[3 * row];
  }
  EXPECT_LT(rotationErrorDegrees(same, camera), 1e-4);
  EXPECT_LT(rotationErrorDegrees(turned, camera), 1e-4);
  EXPECT_NEAR(rotationErrorDegrees(off, camera), 5.0, 0.05);
}

// Signed distance in pixels from a point to a convex outline: negative inside.
double signedDistance(const std::vector<std::array<double, 2>>& hull, double x, double y) {
  double nearest = INFINITY;
  bool inside = true;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const auto& a = hull[i];
    const auto& b = hull[(i + 1) % hull.size()];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double side = ex * (y - a[1]) - ey * (x - a[0]);
    // Counter-clockwise on the screen (y down): the inside is where the cross product is < 0.
    if (side > 0.0) inside = false;
    const double along = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey),
                                    0.0, 1.0);
    nearest = std::min(nearest, std::hypot(x - a[0] - along * ex, y - a[1] - along * ey));
  }
  return inside ? -nearest : nearest;
}

// The block is drawn in its flat colour exactly inside the outline blockOutline gives (the
// tiles never take the block's gray), in front of the walls, as a solid block and as a panel.
TEST(SyntheticRoom, DrawsTheBlockInsideItsOutline) {
  const SyntheticBlock blocks[] = {{5.0, -50.0, 12.0, 6.0, 10.0, 30.0},
                                   {-4.0, -40.0, 8.0, 0.0, 14.0, -20.0}};
  for (const SyntheticBlock& block : blocks) {
    SyntheticRoom room;
    paintTiles(room);
    room.block = block;
    SyntheticCamera camera;
    camera.width = 160, camera.height = 120;
    camera.rotation = cameraRotation(-20.0, -15.0, 5.0);
    const Image photo = renderRoom(room, camera, 1);
    const auto outline = blockOutline(room, camera);
    ASSERT_GE(outline.size(), 4u);
    int inside = 0;
    for (std::uint32_t row = 0; row < camera.height; ++row) {
      for (std::uint32_t column = 0; column < camera.width; ++column) {
        const double d = signedDistance(outline, column + 0.5, row + 0.5);
        const bool gray = pixelAt(photo, int(column), int(row)) == block.colour;
        if (d < -0.75) {
          EXPECT_TRUE(gray) << column << ", " << row;
          ++inside;
        } else if (d > 0.75) {
          EXPECT_FALSE(gray) << column << ", " << row;
        }
      }
    }
    EXPECT_GT(inside, 50);
  }
}

}  // namespace
}  // namespace vorn::testing
