#include "scene/textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/settings.h"
#include "core/status.h"
#include "scene/box.h"
#include "testing/image_fixtures.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

std::uint32_t texel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rows[y] + 3 * std::size_t(x);
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

class Textures : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = currentSettings();
    takeStatus();
  }
  void TearDown() override { setSettings(saved_); }

 private:
  Settings saved_;
};

TEST(TextureSide, RoundsTheExtentUpToAPowerOfTwoBetweenFourAndTheMaximum) {
  struct Case {
    double extent;
    std::int32_t maxSize, side;
  };
  const Case cases[] = {
      {300, 1024, 512},
      {120, 1024, 128},
      {2, 1024, 4},
      {0, 1024, 4},
      {1, 1024, 4},
      {4.2, 1024, 8},
      {512, 1024, 512},
      {600, 256, 256},
      {1024, 1024, 1024},
      {513, 1000, 1000},
      {100, 2, 2},
      // Corners on or near the camera plane: no conversion of these to an integer.
      {INFINITY, 1024, 1024},
      {NAN, 512, 512},
      {1e300, 1024, 1024},
      {3e9, 4096, 4096},
  };
  for (const Case& c : cases) EXPECT_EQ(textureSide(c.extent, c.maxSize), c.side) << c.extent;
}

// A 10 x 6 photograph whose channels tell the pixel: red 21 x, green 40 y + x, blue 5 y + 2 x;
// the last column is white, which no sample may use as its left pixel.
Image gradientPhoto() {
  return testing::makeRgbImage(10, 6, [](std::uint32_t x, std::uint32_t y) {
    if (x == 9) return 0xFFFFFFu;
    return (21 * x) << 16 | (40 * y + x) << 8 | (5 * y + 2 * x);
  });
}

std::uint32_t sample(const Image& photo, float u, float v) {
  std::uint8_t rgb[3] = {1, 2, 3};
  sampleBilinear(rgb, photo.pixels.get(), std::int32_t(photo.width), float(photo.width),
                 float(photo.height), u, v);
  return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

TEST(SampleBilinear, InterpolatesAndTruncates) {
  const Image photo = gradientPhoto();
  // u scales by width - 2 = 8, v by height - 2 = 4 with v = 1 at the top row.
  EXPECT_EQ(sample(photo, 0.5f, 0.5f), texel(photo, 4, 2));  // exactly pixel (4, 2)
  // Half way between columns 4 and 5: red (84 + 105) / 2 = 94.5 truncated to 94.
  EXPECT_EQ(sample(photo, 0.5625f, 0.5f) >> 16, 94u);
  // Three quarters of the way: 99.75 gives 99, not 100.
  EXPECT_EQ(sample(photo, 0.59375f, 0.5f) >> 16, 99u);
  // Half way between rows 2 and 3 (v = 0.375): green (84 + 124) / 2.
  EXPECT_EQ((sample(photo, 0.5f, 0.375f) >> 8) & 0xFF, 104u);
  // u = 0.999, v = 0: between columns 7 and 8 (the last two usable ones) on row 4 (the last
  // usable row; row 5 has weight 0): x = 7.992.
  const std::uint32_t corner = sample(photo, 0.999f, 0.0f);
  EXPECT_EQ(corner >> 16, 167u);          // 147 .. 168
  EXPECT_EQ((corner >> 8) & 0xFF, 167u);  // 167 .. 168
  EXPECT_EQ(corner & 0xFF, 35u);          // 34 .. 36
}

TEST(SampleBilinear, OutsideOrUnusableGivesBlack) {
  const Image photo = gradientPhoto();
  const float outside[][2] = {{1.0f, 0.5f}, {-0.001f, 0.5f}, {0.5f, 1.0f}, {0.5f, -1e-7f},
                              {NaN, 0.5f},  {0.5f, NaN},     {INF, 0.5f},  {0.5f, -INF}};
  for (const auto& uv : outside)
    EXPECT_EQ(sample(photo, uv[0], uv[1]), 0u) << uv[0] << ", " << uv[1];

  // Photographs narrower or lower than 2 pixels: black everywhere, nothing read.
  for (const auto& size : {std::array<std::uint32_t, 2>{1, 1}, {1, 5}, {5, 1}}) {
    const Image tiny =
        testing::makeRgbImage(size[0], size[1], [](auto, auto) { return 0xABCDEFu; });
    for (float u : {0.0f, 0.5f, 0.999f}) EXPECT_EQ(sample(tiny, u, u), 0u);
  }
  // A 2 x 2 photograph always samples its first pixel.
  const Image small = testing::makeRgbImage(2, 2, [](std::uint32_t x, std::uint32_t y) {
    return x == 0 && y == 0 ? 0x123456u : 0xFFFFFFu;
  });
  EXPECT_EQ(sample(small, 0.9f, 0.1f), 0x123456u);

  // A row length below the width, or no pixels.
  std::uint8_t rgb[3] = {9, 9, 9};
  sampleBilinear(rgb, photo.pixels.get(), 5, 10.0f, 6.0f, 0.5f, 0.5f);
  EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
  rgb[0] = 9;
  sampleBilinear(rgb, nullptr, 10, 10.0f, 6.0f, 0.5f, 0.5f);
  EXPECT_EQ(rgb[0], 0);
}

// Hand-made scenes for the extraction: a photograph of 400 x 200 pixels, f = 1, and polygon 0
// (the only one with corners 0..3) lying in the plane z = -1, where a camera-frame point
// (x, y, -1) projects to nx = x / 2, ny = y. The other polygons use corners 4..7, put outside
// the photograph unless a test moves them.
struct HandScene {
  float vertices[8][3] = {};
  std::int32_t polygons[5][4] = {
      {0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 6, 7}, {4, 5, 6, 7}, {4, 5, 6, 7}};
  SceneTextures textures;

  HandScene(float x0, float x1, float y0, float y1) {
    const float plane[4][3] = {{x0, y0, -1}, {x1, y0, -1}, {x1, y1, -1}, {x0, y1, -1}};
    std::memcpy(vertices, plane, sizeof plane);
    for (int i = 4; i < 8; ++i) vertices[i][0] = 9, vertices[i][1] = 9, vertices[i][2] = -1;
  }
  bool extract(const Image& photo, float f = 1.0f) {
    return extractTextures(&textures, photo, vertices, polygons, f);
  }
};

Image whitePhoto(std::uint32_t width = 400, std::uint32_t height = 200) {
  return testing::makeRgbImage(width, height, [](auto, auto) { return 0xC8C8C8u; });
}

TEST_F(Textures, SidesFollowTheProjectedExtent) {
  const Image photo = whitePhoto();
  struct Case {
    float halfX, halfY;  // polygon half sizes in the plane z = -1
    std::int32_t maxSize;
    std::uint32_t width, height;
  };
  // Extents: x spans 2 halfX / 2 of the width (400 px), y 2 halfY / 2 of the height (200 px).
  const Case cases[] = {
      {1.5f, 0.6f, 1024, 512, 128},  // 300 x 120 pixels
      {0.01f, 0.02f, 1024, 4, 4},    // 2 x 2 pixels
      {1.5f, 0.6f, 256, 256, 128},   // 300 pixels, at most 256
      {1.5f, 0.6f, 64, 64, 64},
  };
  for (const Case& c : cases) {
    setMaxTextureSize(c.maxSize);
    HandScene scene(-c.halfX, c.halfX, -c.halfY, c.halfY);
    ASSERT_TRUE(scene.extract(photo));
    ASSERT_NE(scene.textures[0], nullptr);
    EXPECT_EQ(scene.textures[0]->width, c.width);
    EXPECT_EQ(scene.textures[0]->height, c.height);
    EXPECT_EQ(scene.textures[0]->bitsPerPixel, 24);
    for (int p = 1; p < 5; ++p) EXPECT_EQ(scene.textures[p], nullptr) << "invisible polygon " << p;
  }
}

TEST_F(Textures, TexelsProjectingOutsideThePhotographAreBlack) {
  // x from -1 to 3: u = 0.25 + j / tw, so the columns from three quarters on fall outside.
  HandScene scene(-1.0f, 3.0f, -0.5f, 0.5f);
  ASSERT_TRUE(scene.extract(whitePhoto()));
  const Image& texture = *scene.textures[0];
  ASSERT_EQ(texture.width, 512u);
  for (std::uint32_t y = 0; y < texture.height; y += 7) {
    for (std::uint32_t x = 0; x < texture.width; ++x) {
      if (x < 384) {
        ASSERT_GE(texel(texture, x, y) >> 16, 0xC7u) << x << ", " << y;
      } else {
        ASSERT_EQ(texel(texture, x, y), 0u) << x << ", " << y;
      }
    }
  }
}

TEST_F(Textures, RowsAndColumnsFollowThePolygonsVertices) {
  // Left half red, top half with blue: texture row 0 runs along vertex 0 -> 1 (here the bottom
  // edge, y = -0.5), column 0 along vertex 0 -> 3 (the left edge).
  const Image photo = testing::makeRgbImage(400, 200, [](std::uint32_t x, std::uint32_t y) {
    return (x < 200 ? 0xFF0000u : 0u) | (y < 100 ? 0x0000FFu : 0u);
  });
  HandScene scene(-1.0f, 1.0f, -0.5f, 0.5f);
  ASSERT_TRUE(scene.extract(photo));
  const Image& texture = *scene.textures[0];
  const std::uint32_t w = texture.width, h = texture.height;
  EXPECT_EQ(texel(texture, 2, 2), 0xFF0000u);          // near vertex 0: left, bottom
  EXPECT_EQ(texel(texture, w - 3, 2), 0x000000u);      // near vertex 1: right, bottom
  EXPECT_EQ(texel(texture, 2, h - 3), 0xFF00FFu);      // near vertex 3: left, top
  EXPECT_EQ(texel(texture, w - 3, h - 3), 0x0000FFu);  // near vertex 2: right, top
}

TEST_F(Textures, InvisiblePolygonsLoseTheirTextures) {
  HandScene scene(-1.0f, 1.0f, -0.5f, 0.5f);
  // Polygon 1 crosses the whole photograph but none of its corners is inside.
  const float across[4][3] = {{-3, -3, -1}, {3, -3, -1}, {3, 3, -1}, {-3, 3, -1}};
  std::memcpy(scene.vertices[4], across, sizeof across);
  for (auto& texture : scene.textures) texture = std::make_unique<Image>(8, 8, 24);
  const Image* replaced = scene.textures[0].get();
  ASSERT_TRUE(scene.extract(whitePhoto()));
  EXPECT_NE(scene.textures[0].get(), replaced);
  ASSERT_NE(scene.textures[0], nullptr);
  EXPECT_EQ(scene.textures[0]->width, 256u);
  for (int p = 1; p < POLYGON_COUNT; ++p) EXPECT_EQ(scene.textures[p], nullptr) << p;
}

TEST_F(Textures, PointsOnTheCameraPlaneStayInsideThePhotograph) {
  // The default box with the identity rotation: corners 4..7 lie at z = 0 exactly, so the walls'
  // extents are infinite (the maximum side) and their texels on that edge are black.
  setMaxTextureSize(64);
  TipScene scene;
  resetSceneForDetection(scene);
  scene.focalLength = 1.0f;
  buildBox(scene);
  const Image photo = whitePhoto(320, 240);
  ASSERT_TRUE(extractTextures(scene, photo));
  ASSERT_NE(scene.textures[POLYGON_BACKGROUND], nullptr);
  for (int p = POLYGON_LEFT_WALL; p <= POLYGON_CEILING; ++p) {
    ASSERT_NE(scene.textures[p], nullptr) << p;
    EXPECT_EQ(scene.textures[p]->width, 64u);
    EXPECT_EQ(scene.textures[p]->height, 64u);
  }
  EXPECT_EQ(texel(*scene.textures[POLYGON_LEFT_WALL], 0, 0), 0u);             // corner 4 itself
  EXPECT_GE(texel(*scene.textures[POLYGON_LEFT_WALL], 63, 32) >> 16, 0xC7u);  // near the far end

  // A scene whose geometry was never built: every corner at the origin, nothing visible.
  TipScene empty;
  empty.focalLength = 1.0f;
  ASSERT_TRUE(extractTextures(empty, photo));
  for (const auto& texture : empty.textures) EXPECT_EQ(texture, nullptr);

  // Vertices 0, 1 and 3 on the camera plane, vertex 2 inside the photograph: the polygon is
  // visible, every texel stands for a point with z = 0 and is black.
  HandScene plane(-1.0f, 1.0f, -0.5f, 0.5f);
  const float edge[4][3] = {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.2f, -1}, {0, 1, 0}};
  std::memcpy(plane.vertices, edge, sizeof edge);
  ASSERT_TRUE(plane.extract(photo));
  const Image& black = *plane.textures[0];
  EXPECT_EQ(black.width, 64u);
  for (std::size_t i = 0; i < black.pixelBytes(); ++i) ASSERT_EQ(black.pixels[i], 0) << i;
}

// Every texel is the bilinear sample at its point's projection, computed here one texel at a
// time from the formulas, whatever order and grouping the extraction uses. The plane is tilted
// through the camera plane, so that points in front, behind (z >= f) and beyond the
// photograph all occur; a side of 1022 leaves texel rows that are not a multiple of four.
TEST_F(Textures, EveryTexelIsTheSampleAtItsProjectedPoint) {
  setMaxTextureSize(1022);
  const Image photo = testing::makeRgbImage(400, 200, [](std::uint32_t x, std::uint32_t y) {
    return ((x * 37 + y * 11) & 0xFF) << 16 | ((x * y) & 0xFF) << 8 | ((x ^ (y * 3)) & 0xFF);
  });
  const float p0[3] = {-2.0f, -1.5f, -0.5f}, p1[3] = {3.0f, -1.0f, -2.0f},
              p3[3] = {-1.0f, 2.5f, 1.5f};
  HandScene scene(0, 0, 0, 0);
  for (int axis = 0; axis < 3; ++axis) {
    scene.vertices[0][axis] = p0[axis];
    scene.vertices[1][axis] = p1[axis];
    scene.vertices[2][axis] = p1[axis] + p3[axis] - p0[axis];
    scene.vertices[3][axis] = p3[axis];
  }
  const float f = 1.0f;
  ASSERT_TRUE(scene.extract(photo, f));
  const Image& texture = *scene.textures[0];
  ASSERT_EQ(texture.width, 1022u);
  ASSERT_EQ(texture.height, 1022u);

  const float aspect = 200.0f / 400.0f;
  long black = 0, mismatches = 0;
  for (std::uint32_t i = 0; i < texture.height; ++i) {
    const float t = float(i) / float(texture.height);
    for (std::uint32_t j = 0; j < texture.width; ++j) {
      const float s = float(j) / float(texture.width);
      float point[3];
      for (int axis = 0; axis < 3; ++axis)
        point[axis] = p0[axis] + s * (p1[axis] - p0[axis]) + t * (p3[axis] - p0[axis]);
      const float x = point[0], y = point[1], z = point[2];
      float nx, ny;
      if (z < f) {
        nx = -f * (x / z) * aspect, ny = -f * (y / z);
      } else {
        nx = f * x * aspect / (2.0f * f + z), ny = f * y / (2.0f * f + z);
      }
      std::uint8_t expected[3];
      sampleBilinear(expected, photo.pixels.get(), 400, 400.0f, 200.0f, (nx + 1.0f) * 0.5f,
                     (ny + 1.0f) * 0.5f);
      const std::uint8_t* got = texture.rows[i] + 3 * j;
      if (std::memcmp(got, expected, 3) != 0 && mismatches++ < 5)
        ADD_FAILURE() << "texel " << j << ", " << i;
      black += (expected[0] | expected[1] | expected[2]) == 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Both kinds of texel occur.
  EXPECT_GT(black, 10000);
  EXPECT_LT(black, 1022 * 1022 - 10000);
}

TEST_F(Textures, AnyPhotographDepthIsSampledAsRgb) {
  const Image gray = testing::makeGrayImage(
      400, 200, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x / 2); });
  Image rgb(gray);
  rgb.convertToRgb24();
  HandScene fromGray(-1.0f, 1.0f, -0.5f, 0.5f), fromRgb(-1.0f, 1.0f, -0.5f, 0.5f);
  ASSERT_TRUE(fromGray.extract(gray));
  ASSERT_TRUE(fromRgb.extract(rgb));
  const Image &a = *fromGray.textures[0], &b = *fromRgb.textures[0];
  ASSERT_EQ(a.pixelBytes(), b.pixelBytes());
  EXPECT_EQ(0, std::memcmp(a.pixels.get(), b.pixels.get(), a.pixelBytes()));
  EXPECT_EQ(gray.bitsPerPixel, 8);  // the caller's photograph is left as it was
}

TEST_F(Textures, InvalidArgumentsLeaveTheTexturesAlone) {
  const Image photo = whitePhoto();
  HandScene scene(-1.0f, 1.0f, -0.5f, 0.5f);
  scene.textures[0] = std::make_unique<Image>(8, 8, 24);
  const Image* before = scene.textures[0].get();
  const auto expectInvalid = [&](bool result) {
    EXPECT_FALSE(result);
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(scene.textures[0].get(), before);
  };
  expectInvalid(scene.extract(photo, 0.0f));  // a degenerate calibration
  expectInvalid(scene.extract(photo, -1.0f));
  expectInvalid(scene.extract(photo, NaN));
  expectInvalid(scene.extract(photo, INF));
  expectInvalid(extractTextures(nullptr, photo, scene.vertices, scene.polygons, 1.0f));
  expectInvalid(extractTextures(&scene.textures, photo, nullptr, scene.polygons, 1.0f));
  expectInvalid(extractTextures(&scene.textures, photo, scene.vertices, nullptr, 1.0f));
  const Image empty(0, 0, 24);
  takeStatus();
  expectInvalid(scene.extract(empty));
  for (std::int32_t bad : {8, -1, 1 << 30}) {
    scene.polygons[3][2] = bad;  // a corrupt corner index
    expectInvalid(scene.extract(photo));
  }
  scene.polygons[3][2] = 6;
  setMaxTextureSize(0);
  expectInvalid(scene.extract(photo));
}

// The synthetic room photographed by a known camera, with the true calibration and distances
// put into the scene: where a wall is visible its texture shows the wall's own picture.
//
// Tolerance: a texel is compared where the photograph is uniform over the 6 x 6 pixels around
// its sample, and then must equal the wall picture's colour to within 1 per channel. The
// sample grid spans the photograph by width - 2 and height - 2, so a sample sits up to 1.5
// pixels from the exact projection of its point; inside a uniform window both see the same
// tile, and bilinear weights on equal values may lose one unit to truncation. Texels near tile
// edges (where the renderer's anti-aliasing and that offset mix two tiles) and texels outside
// the photograph are not compared; thousands of each texture's texels still are.
struct RoomView {
  const char* name;
  double pan, tilt, roll, fov;
};
void PrintTo(const RoomView& view, std::ostream* out) { *out << view.name; }

class TexturesOfSyntheticRoom : public Textures, public ::testing::WithParamInterface<RoomView> {};

TEST_P(TexturesOfSyntheticRoom, MatchTheWallPicturesWhereVisible) {
  const RoomView& view = GetParam();
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  testing::SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(view.fov);
  camera.rotation = testing::cameraRotation(view.pan, view.tilt, view.roll);
  const Image photo = testing::renderRoom(room, camera);

  TipScene scene;
  testing::putTrueCalibration(scene, room, camera);
  buildBox(scene);
  ASSERT_TRUE(extractTextures(scene, photo));

  const auto uniformAround = [&](double px, double py, std::uint32_t& colour) {
    const int x0 = int(std::floor(px)) - 3, y0 = int(std::floor(py)) - 3;
    if (x0 < 0 || y0 < 0 || x0 + 6 > int(photo.width) || y0 + 6 > int(photo.height)) return false;
    colour = texel(photo, x0, y0);
    for (int y = y0; y < y0 + 6; ++y)
      for (int x = x0; x < x0 + 6; ++x)
        if (texel(photo, x, y) != colour) return false;
    return true;
  };
  int texturesSeen = 0;
  for (int wall = 0; wall < 5; ++wall) {
    if (!scene.textures[wall]) continue;
    ++texturesSeen;
    const Image& texture = *scene.textures[wall];
    long compared = 0, wrong = 0;
    for (std::uint32_t i = 0; i < texture.height; ++i) {
      for (std::uint32_t j = 0; j < texture.width; ++j) {
        const double s = double(j) / texture.width, t = double(i) / texture.height;
        double px, py;
        std::uint32_t seen;
        if (!testing::projectToPixel(camera, testing::wallPoint(room, wall, s, t), px, py) ||
            !uniformAround(px, py, seen))
          continue;
        ++compared;
        const std::uint32_t expected = testing::wallColour(room, wall, s, t);
        const std::uint32_t got = texel(texture, j, i);
        for (int shift : {16, 8, 0}) {
          if (std::abs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 1) {
            ++wrong;
            break;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "wall " << wall << ": " << wrong << " of " << compared;
    EXPECT_GT(compared, 2000) << "wall " << wall;
  }
  EXPECT_EQ(texturesSeen, 5);
}

INSTANTIATE_TEST_SUITE_P(Views, TexturesOfSyntheticRoom,
                         ::testing::Values(RoomView{"Frontal", 0, 0, 0, 60},
                                           RoomView{"Panned", 20, 0, 0, 55},
                                           RoomView{"PannedAndTilted", -15, 10, 4, 65}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
