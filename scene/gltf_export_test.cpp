// Tests of the glTF export: files the Khronos validator accepts, geometry and textures that
// match the scene, a camera that projects like the calibration, and failures that lose nothing.
#include "scene/gltf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/status.h"
#include "scene/box.h"
#include "scene/scene_objects.h"
#include "testing/gltf_reader.h"
#include "testing/gltf_validator.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::GlbFile;
using testing::TempDir;
namespace fs = std::filesystem;

// Exports small made-up scenes with writeGltf into a temporary folder, reads the file back and
// compares its JSON, geometry, images and camera with the scene they came from. The helpers come
// first: makeScene builds a calibrated box with two-coloured textures, addTwoObjects puts cut-outs
// in front of it, and readBack and writeValidFile turn an export into something to inspect. Status
// codes are global, so the tests take the status right after the call they judge. The last tests
// provoke refusals and disk failures and check that an earlier file survives them.
constexpr double PI = 3.14159265358979323846;
// Bits 0 to 4, one for each wall in the order background, left, right, floor, ceiling.
constexpr int ALL_TEXTURES = 0x1F;

using Matrix = std::array<double, 9>;  // row-major

// The product turns a column vector by b first and by a second, so multiply(rotationX(10),
// rotationY(20)) is the turn about y followed by the one about x. The result must start at zero
// because the loop adds into it.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return c;
}
// A positive angle turns y towards z. At 0 degrees the sine and cosine are exact, so rotationX(0)
// serves as the identity case of the camera test.
Matrix rotationX(double degrees) {
  const double c = std::cos(degrees * PI / 180), s = std::sin(degrees * PI / 180);
  return {1, 0, 0, 0, c, -s, 0, s, c};
}
// A positive angle turns z towards x, hence the minus sign in the bottom row and not in the top
// one as in the other two rotations.
Matrix rotationY(double degrees) {
  const double c = std::cos(degrees * PI / 180), s = std::sin(degrees * PI / 180);
  return {c, 0, s, 0, 1, 0, -s, 0, c};
}
// A positive angle turns x towards y: at 90 degrees (1, 0, 0) becomes (0, 1, 0).
Matrix rotationZ(double degrees) {
  const double c = std::cos(degrees * PI / 180), s = std::sin(degrees * PI / 180);
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}

// Texture sizes and the colours of their top and bottom halves (0xRRGGBB), per polygon. The
// halves are split on a multiple of 16 rows so that the JPEG blocks do not mix them.
constexpr std::uint32_t TEXTURE_SIZE[5][2] = {{32, 32}, {64, 32}, {32, 64}, {16, 32}, {48, 32}};
// No two walls share a colour pair and each top differs from its bottom, so swapped walls as well
// as flipped rows show up in the mean colours.
constexpr std::uint32_t TOP_COLOUR[5] = {0xC83220, 0x20B040, 0x3050D0, 0xE0D030, 0x808080};
constexpr std::uint32_t BOTTOM_COLOUR[5] = {0x102060, 0xF0A0C0, 0x605010, 0x20C0C0, 0x202020};

// A calibrated scene: 20 degrees about y then 10 about x, f = 1.8, a 640 x 480 photograph, an
// uneven box, and the textures of `mask` (bit p for polygon p).
void makeScene(TipScene& scene, int mask,
               const Matrix& rotation = multiply(rotationX(10), rotationY(20))) {
  // Narrowing to float leaves rounding errors far below the 1e-3 that isRotation allows, so these
  // matrices still count as rotations.
  for (int i = 0; i < 9; ++i) scene.rotation[i] = float(rotation[i]);
  scene.focalLength = 1.8f;
  // The full vertical angle in degrees, about 58.1 for f = 1.8. It has to agree with focalLength:
  // the export writes the angle as yfov, while the expected projection is computed from the focal
  // length.
  scene.detectedFov = float(2 * std::atan(1 / 1.8) * 180 / PI);
  scene.imageWidth = 640;
  scene.imageHeight = 480;
  scene.backgroundDistance = 100;
  scene.leftWallDistance = 20;
  scene.rightWallDistance = 25;
  scene.floorDistance = 15;
  scene.ceilingDistance = 18;
  // The wall distances must be set before this call, as the tests take the corners and polygons of
  // the box from its result.
  buildBox(scene);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    // A wall left out keeps a null texture, which the export skips, so the mask also decides which
    // meshes the file holds.
    if ((mask & (1 << p)) == 0) continue;
    const std::uint32_t half = TEXTURE_SIZE[p][1] / 2;
    scene.textures[p] = std::make_unique<Image>(testing::makeRgbImage(
        TEXTURE_SIZE[p][0], TEXTURE_SIZE[p][1], [&](std::uint32_t, std::uint32_t y) {
          return y < half ? TOP_COLOUR[p] : BOTTOM_COLOUR[p];
        }));
  }
}

// Returns a value, so a fatal ASSERT cannot be used here: a failed read is recorded and the caller
// goes on with whatever was filled in.
GlbFile readBack(const std::string& path) {
  GlbFile glb;
  std::string error;
  EXPECT_TRUE(testing::readGlb(path, glb, error)) << error;
  return glb;
}

// Mean of each channel over rows [first, last) of a 24-bit image.
std::array<double, 3> meanColour(const Image& image, std::uint32_t first, std::uint32_t last) {
  // Expects three bytes per pixel and last greater than first; an empty range would divide by zero
  // below.
  std::array<double, 3> sum{};
  for (std::uint32_t y = first; y < last; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += image.rows[y][3 * x + c];
  for (double& s : sum) s /= double(image.width) * (last - first);
  return sum;
}

// The shifts 16, 8 and 0 pick red, green and blue in the channel order of the decoded rows:
// 0xC83220 is compared as 200, 50, 32. The margin of 4 levels leaves room for JPEG loss.
void expectColour(const std::array<double, 3>& mean, std::uint32_t rgb) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(mean[c], double((rgb >> (16 - 8 * c)) & 0xFF), 4.0) << "channel " << c;
}

// Exports the scene to `path` and expects the validator to find neither errors nor warnings.
void writeValidFile(const std::string& path, const TipScene& scene) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
  // steps still run.
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  EXPECT_EQ(takeStatus(), STATUS_OK);
  const testing::GltfValidation report = testing::validateGltf(path);
  // Checked before the counts, which say nothing about the file if the validator did not run.
  ASSERT_TRUE(report.ran) << report.failure;
  EXPECT_EQ(report.errors, 0) << report.messages;
  EXPECT_EQ(report.warnings, 0) << report.messages;
}

// A cut-out of 16 x 32 texels whose left half is opaque and whose colour tells the object.
std::unique_ptr<Image> cutOut(std::uint8_t red) {
  // Width, height and bits per pixel. The export accepts cut-outs of 32 bits only, the fourth byte
  // being the alpha.
  auto texture = std::make_unique<Image>(16, 32, 32);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      std::uint8_t* texel = texture->rows[y] + 4 * x;
      // Green climbs from 0 to 248 in steps of 8, which fits a byte and gives every row its own
      // value, so a reversed row order cannot pass the byte comparison.
      texel[0] = red, texel[1] = std::uint8_t(8 * y), texel[2] = 40;
      // The transparent half keeps its colour bytes, so comparing the decoded file also shows that
      // colour under zero alpha survives.
      texel[3] = x < 8 ? 255 : 0;
    }
  }
  return texture;
}

// Two objects below the horizon of makeScene's photograph with their cut-outs: a tall one in
// the middle and a small one to the left.
void addTwoObjects(TipScene& scene) {
  // Outlines are in photograph pixels with rows counted downwards. The camera's 10 degree tilt
  // puts the horizon 1.8 * tan(10°) * 240, about 76 rows, above the middle row 240, that is near
  // row 164; both outlines lie wholly below it.
  scene.objects.push_back({{{300, 460}, {330, 300}, {360, 460}}});
  scene.objects.push_back({{{120, 470}, {140, 420}, {170, 430}, {160, 475}}});
  // Cut-outs pair with objects by index, so they are added in the same order. The different reds
  // reveal a swapped pair.
  scene.objectTextures.push_back(cutOut(200));
  scene.objectTextures.push_back(cutOut(90));
}

// Files in a folder other than `keep`.
std::vector<std::string> strayFiles(const fs::path& folder, const std::string& keep) {
  // Looks at the folder's direct entries only and lists subfolders too. The order of a directory
  // listing is unspecified, so callers expect an empty list or a single name.
  std::vector<std::string> stray;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != keep) stray.push_back(entry.path().filename().string());
  return stray;
}

TEST(GltfExport, FilesPassTheGltfValidator) {
  // 0x09 is background and floor, 0x16 the left wall, right wall and ceiling. With 0 the file has
  // neither meshes nor a binary chunk, just the camera, and must still be valid.
  for (int mask : {ALL_TEXTURES, 0x09, 0x16, 0}) {
    SCOPED_TRACE("texture mask " + std::to_string(mask));
    TempDir dir;
    TipScene scene;
    makeScene(scene, mask);
    writeValidFile(dir.file("scene.glb"), scene);
  }
  // The validator does see faults: a file cut short fails.
  TempDir dir;
  TipScene scene;
  makeScene(scene, ALL_TEXTURES);
  const std::string path = dir.file("cut.glb");
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  const std::string bytes = testing::readFileBytes(path);
  // Dropping 8 bytes makes both the total length in the header and the length of the binary chunk
  // larger than what is left in the file.
  testing::writeFileBytes(path, bytes.substr(0, bytes.size() - 8));
  const testing::GltfValidation report = testing::validateGltf(path);
  ASSERT_TRUE(report.ran) << report.failure;
  EXPECT_GT(report.errors, 0);
}

TEST(GltfExport, RectanglesAreTheTexturedPolygonsSeenFromInside) {
  TempDir dir;
  TipScene scene;
  makeScene(scene, 0x1B);  // all but the right wall
  const std::string path = dir.file("scene.glb");
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  const GlbFile glb = readBack(path);
  const nlohmann::json& doc = glb.document;

  ASSERT_EQ(doc.at("buffers").size(), 1u);
  // The exporter pads the buffer to four bytes before it records the length, so the JSON figure
  // matches the chunk exactly, padding included.
  EXPECT_EQ(doc["buffers"][0]["byteLength"].get<std::size_t>(), glb.bin.size());
  for (const auto& view : doc.at("bufferViews")) EXPECT_EQ(view.value("byteOffset", 0) % 4, 0);
  EXPECT_NE(
      std::find(doc["extensionsUsed"].begin(), doc["extensionsUsed"].end(), "KHR_materials_unlit"),
      doc["extensionsUsed"].end());

  // Meshes are numbered without gaps: with the right wall missing, mesh 2 is the floor and mesh 3
  // the ceiling, so a mesh index is not a polygon index.
  const int expected[] = {POLYGON_BACKGROUND, POLYGON_LEFT_WALL, POLYGON_FLOOR, POLYGON_CEILING};
  const char* names[] = {"Background", "Left wall", "Right wall", "Floor", "Ceiling"};
  ASSERT_EQ(doc.at("meshes").size(), 4u);
  // Midway between the walls of makeScene: (25 - 20) / 2 across, (18 - 15) / 2 up, and half the
  // background distance of 100 towards negative z.
  const double centre[3] = {2.5, 1.5, -50};  // inside the box
  for (std::size_t m = 0; m < 4; ++m) {
    const int polygon = expected[m];
    SCOPED_TRACE(names[polygon]);
    const nlohmann::json& mesh = doc["meshes"][m];
    EXPECT_EQ(mesh["name"], names[polygon]);
    ASSERT_EQ(mesh["primitives"].size(), 1u);
    const nlohmann::json& primitive = mesh["primitives"][0];
    EXPECT_EQ(primitive.value("mode", 4), 4);

    const int positionAccessor = primitive["attributes"]["POSITION"].get<int>();
    const std::vector<float> positions = testing::accessorFloats(glb, positionAccessor);
    ASSERT_EQ(positions.size(), 12u);
    // Exact equality is right here, since the exporter copies the corner floats into the buffer
    // without arithmetic.
    for (int k = 0; k < 4; ++k)
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(positions[3 * k + axis], scene.boxVertices[scene.polygons[polygon][k]][axis]);
    const nlohmann::json& accessor = doc["accessors"][positionAccessor];
    // glTF requires min and max on position accessors. They are written as doubles made from
    // floats, so reading them back as float gives the same value exactly.
    for (int axis = 0; axis < 3; ++axis) {
      float low = positions[axis], high = positions[axis];
      for (int k = 1; k < 4; ++k) {
        low = std::min(low, positions[3 * k + axis]);
        high = std::max(high, positions[3 * k + axis]);
      }
      EXPECT_EQ(accessor["min"][axis].get<float>(), low);
      EXPECT_EQ(accessor["max"][axis].get<float>(), high);
    }

    const std::vector<float> uv =
        testing::accessorFloats(glb, primitive["attributes"]["TEXCOORD_0"].get<int>());
    EXPECT_EQ(uv, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));

    // Both triangles wound counter-clockwise seen from inside: normals point into the box.
    const std::vector<std::uint32_t> indices =
        testing::accessorIndices(glb, primitive["indices"].get<int>());
    ASSERT_EQ(indices.size(), 6u);
    for (int t = 0; t < 2; ++t) {
      const float* a = &positions[3 * indices[3 * t]];
      const float* b = &positions[3 * indices[3 * t + 1]];
      const float* c = &positions[3 * indices[3 * t + 2]];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      // The sign of this product tells on which side of the triangle's plane the centre lies;
      // turning the winding round would flip the normal and make it negative.
      const double inward =
          n[0] * (centre[0] - a[0]) + n[1] * (centre[1] - a[1]) + n[2] * (centre[2] - a[2]);
      EXPECT_GT(inward, 0) << "triangle " << t;
    }

    const nlohmann::json& material = doc["materials"][primitive["material"].get<int>()];
    EXPECT_TRUE(material["extensions"].contains("KHR_materials_unlit"));
    // Walls are drawn from the inside only, so a viewer outside the box looks through the nearer
    // ones; cut-outs are the double-sided rectangles.
    EXPECT_FALSE(material.value("doubleSided", false));
    const int texture = material["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<int>();
    EXPECT_EQ(doc["images"][doc["textures"][texture]["source"].get<int>()]["mimeType"],
              "image/jpeg");
  }
}

TEST(GltfExport, EmbeddedImagesAreTheScenesTexturesRowsInOrder) {
  TempDir dir;
  TipScene scene;
  makeScene(scene, ALL_TEXTURES);
  // A gray texture is exported in colour, with the same levels.
  scene.textures[POLYGON_CEILING] = std::make_unique<Image>(testing::makeGrayImage(
      32, 32, [](std::uint32_t, std::uint32_t y) { return y < 16 ? 200 : 40; }));
  const std::string path = dir.file("scene.glb");
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  const GlbFile glb = readBack(path);
  const nlohmann::json& doc = glb.document;

  ASSERT_EQ(doc.at("meshes").size(), 5u);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    SCOPED_TRACE("polygon " + std::to_string(p));
    const nlohmann::json& material =
        doc["materials"][doc["meshes"][p]["primitives"][0]["material"].get<int>()];
    const int texture = material["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<int>();
    const nlohmann::json& image = doc["images"][doc["textures"][texture]["source"].get<int>()];
    const std::vector<std::uint8_t> jpeg =
        testing::bufferViewBytes(glb, image["bufferView"].get<int>());
    // The embedded bytes go through a file because loadImage decodes from a path.
    const std::string jpegPath = dir.file("texture" + std::to_string(p) + ".jpg");
    testing::writeFileBytes(jpegPath, std::string(jpeg.begin(), jpeg.end()));
    Image decoded(1, 1, 24);
    ASSERT_TRUE(decoded.loadImage(jpegPath.c_str()));
    // meanColour steps three bytes per pixel, so the decoded image is brought to that layout
    // whatever the loader produced.
    decoded.convertToRgb24();
    const Image& original = *scene.textures[p];
    ASSERT_EQ(decoded.width, original.width);
    ASSERT_EQ(decoded.height, original.height);
    // The first rows of the texture are the first rows of the image (glTF v = 0).
    const std::uint32_t h = decoded.height;
    // The gray levels 200 and 40 are 0xC8 and 0x28, repeated in the three channels.
    const std::uint32_t top = p == POLYGON_CEILING ? 0xC8C8C8 : TOP_COLOUR[p];
    const std::uint32_t bottom = p == POLYGON_CEILING ? 0x282828 : BOTTOM_COLOUR[p];
    // Only the outer quarters are averaged: of 32 rows these are 0 to 7 and 24 to 31, well away
    // from the colour change at row 16.
    expectColour(meanColour(decoded, 0, h / 4), top);
    expectColour(meanColour(decoded, h - h / 4, h), bottom);
  }
}

// Where a camera-frame point lands in normalised device coordinates of the calibrated camera.
std::array<double, 2> calibratedProjection(const TipScene& scene, const double p[3]) {
  // The camera looks along negative z, so points in front have p[2] < 0 and the minus signs keep
  // right and up positive. The focal length is in half image heights: (0, 1, -1.8) with f = 1.8
  // lands at y = 1, the top edge. A point with p[2] = 0 must be kept out by the caller.
  const double f = scene.focalLength, aspect = double(scene.imageWidth) / scene.imageHeight;
  return {-f * p[0] / (p[2] * aspect), -f * p[1] / p[2]};
}

// Where a box-frame point lands through the exported camera node and its perspective.
std::array<double, 2> exportedProjection(const nlohmann::json& doc, const double v[3]) {
  // The exporter adds the camera after the mesh nodes, so it is the last node however many
  // rectangles there are.
  const nlohmann::json& node = doc["nodes"].back();
  const std::vector<double> q = node["rotation"].get<std::vector<double>>();
  // The exporter writes no translation, and glTF then means the origin.
  const std::vector<double> t = node.value("translation", std::vector<double>{0, 0, 0});
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // Columns of the node's rotation matrix are the camera axes in the box frame; the camera
  // coordinates of a point are its offset from the node projected on them.
  const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  const double d[3] = {v[0] - t[0], v[1] - t[1], v[2] - t[2]};
  double c[3];
  // The node's matrix leads from camera to box and its inverse is its transpose, hence m[j][i].
  // This undoes the transposition made in cameraNode and should give the same coordinates as
  // scene.rotation.
  for (int i = 0; i < 3; ++i) c[i] = m[0][i] * d[0] + m[1][i] * d[1] + m[2][i] * d[2];
  const nlohmann::json& perspective = doc["cameras"][node["camera"].get<int>()]["perspective"];
  const double yfov = perspective["yfov"].get<double>();
  const double aspect = perspective["aspectRatio"].get<double>();
  const double scale = 1 / std::tan(yfov / 2);
  return {scale * c[0] / (-c[2] * aspect), scale * c[1] / (-c[2])};
}

TEST(GltfExport, CameraProjectsTheBoxAsTheCalibratedCamera) {
  // The angles exercise different ways to the quaternion. 170 degrees about y has the trace 1 + 2
  // cos(170°), about -0.97, with the middle diagonal element largest, so quaternionOf takes its y
  // branch; the other three have a positive trace, the last only about 0.02.
  const struct {
    const char* name;
    Matrix rotation;
  } cases[] = {{"identity", rotationX(0)},
               {"20 about y then 10 about x", multiply(rotationX(10), rotationY(20))},
               {"170 about y", rotationY(170)},
               {"turned about three axes",
                multiply(rotationZ(100), multiply(rotationX(120), rotationY(-35)))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TipScene scene;
    makeScene(scene, 0x01, c.rotation);
    const std::string path = dir.file("scene.glb");
    ASSERT_TRUE(writeGltf(path.c_str(), scene));
    const nlohmann::json doc = readBack(path).document;

    const nlohmann::json& node = doc["nodes"].back();
    ASSERT_TRUE(node.contains("camera"));
    // exportedProjection reads just the rotation and translation, so a scale or matrix on the node
    // would change what viewers show without changing the comparison below.
    EXPECT_FALSE(node.contains("scale"));
    EXPECT_FALSE(node.contains("matrix"));
    EXPECT_EQ(node["extras"]["focalLength"].get<float>(), scene.focalLength);
    EXPECT_EQ(node["extras"]["imageWidth"], 640);
    EXPECT_EQ(node["extras"]["imageHeight"], 480);
    const nlohmann::json& camera = doc["cameras"][node["camera"].get<int>()];
    EXPECT_EQ(camera["type"], "perspective");
    // The calibrated field of view is the preview's, 2 atan(1/f).
    EXPECT_NEAR(camera["perspective"]["yfov"].get<double>(), 2 * std::atan(1 / 1.8), 1e-6);
    EXPECT_DOUBLE_EQ(camera["perspective"]["aspectRatio"].get<double>(), 640.0 / 480.0);
    const double znear = camera["perspective"]["znear"].get<double>();
    const double zfar = camera["perspective"]["zfar"].get<double>();

    int compared = 0;
    for (const auto& corner : scene.boxVertices) {
      const double v[3] = {corner[0], corner[1], corner[2]};
      double p[3];
      for (int i = 0; i < 3; ++i)
        p[i] = scene.rotation[3 * i] * v[0] + scene.rotation[3 * i + 1] * v[1] +
               scene.rotation[3 * i + 2] * v[2];
      if (p[2] > -1e-3) continue;  // behind or beside the viewer
      const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // A corner's depth never exceeds its distance from the origin, so these two checks together
      // place the corner between the clip planes.
      EXPECT_LT(znear, -p[2]);
      EXPECT_GT(zfar, distance);
      const std::array<double, 2> expected = calibratedProjection(scene, p);
      const std::array<double, 2> actual = exportedProjection(doc, v);
      // The margin is absolute up to 1 and relative beyond, because corners close to the camera's
      // plane project to very large coordinates.
      EXPECT_NEAR(actual[0], expected[0], 1e-5 * std::max(1.0, std::fabs(expected[0])));
      EXPECT_NEAR(actual[1], expected[1], 1e-5 * std::max(1.0, std::fabs(expected[1])));
      ++compared;
    }
    // Corners behind the viewer are skipped, so without this count a case could pass having
    // compared nothing.
    EXPECT_GE(compared, 2);
  }
}

TEST(GltfExport, RefusesScenesThatCannotBeExported) {
  const struct {
    const char* name;
    void (*spoil)(TipScene&);
  } cases[] = {
      {"width 3", [](TipScene& s) { s.imageWidth = 3; }},
      {"height 3", [](TipScene& s) { s.imageHeight = 3; }},
      {"negative width", [](TipScene& s) { s.imageWidth = -640; }},
      {"background distance 0", [](TipScene& s) { s.backgroundDistance = 0; }},
      {"focal length 0", [](TipScene& s) { s.focalLength = 0; }},
      {"focal length infinite", [](TipScene& s) { s.focalLength = INFINITY; }},
      {"field of view 0", [](TipScene& s) { s.detectedFov = 0; }},
      {"field of view 180", [](TipScene& s) { s.detectedFov = 180; }},
      {"cleared rotation", [](TipScene& s) { std::fill(s.rotation, s.rotation + 9, 0.0f); }},
      {"scaled rotation",
       [](TipScene& s) {
         // The rows stay perpendicular and the determinant is 8, still positive, so it is the
         // check of the row lengths that refuses this one.
         for (float& r : s.rotation) r *= 2;
       }},
      {"mirroring rotation",
       [](TipScene& s) {
         // Negating the first column leaves all products between rows unchanged; only the
         // determinant, now -1, gives the mirroring away.
         for (int i = 0; i < 3; ++i) s.rotation[3 * i] *= -1;
       }},
      {"rotation NaN", [](TipScene& s) { s.rotation[4] = NAN; }},
      {"box corner NaN", [](TipScene& s) { s.boxVertices[6][1] = NAN; }},
      {"corner index 8", [](TipScene& s) { s.polygons[POLYGON_FLOOR][2] = 8; }},
      {"corner index -1", [](TipScene& s) { s.polygons[POLYGON_BACKGROUND][0] = -1; }},
      {"texture without pixels",
       [](TipScene& s) {
         s.textures[POLYGON_LEFT_WALL] = std::make_unique<Image>(0, 0, 24);
         // Clears any status left by building the empty image, so that the code checked later
         // comes from the export.
         takeStatus();
       }},
      {"object above the horizon",
       [](TipScene& s) {
         addTwoObjects(s);
         // Rows 2 to 5 are far above the horizon near row 164, so no ray through this outline
         // meets the floor. The first object stays valid: one bad object refuses the whole export.
         s.objects[1] = {{{300, 5}, {320, 2}, {340, 5}}};
       }},
      {"object cut-out without alpha",
       [](TipScene& s) {
         addTwoObjects(s);
         s.objectTextures[0] = std::make_unique<Image>(4, 4, 24);
       }},
  };
  TempDir dir;
  const std::string path = dir.file("old.glb");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so a case that damages the old file cannot affect the next one.
    testing::writeFileBytes(path, "previous export");
    TipScene scene;
    makeScene(scene, ALL_TEXTURES);
    c.spoil(scene);
    EXPECT_FALSE(writeGltf(path.c_str(), scene));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(testing::readFileBytes(path), "previous export");
    EXPECT_TRUE(strayFiles(dir.path(), "old.glb").empty());
  }
  TipScene scene;
  makeScene(scene, ALL_TEXTURES);
  EXPECT_FALSE(writeGltf(nullptr, scene));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(writeGltf("", scene));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  // Corner indices of a polygon without a texture are not used, so they do not matter.
  TipScene backgroundOnly;
  makeScene(backgroundOnly, 0x01);
  backgroundOnly.polygons[POLYGON_CEILING][0] = 99;
  EXPECT_TRUE(writeGltf(path.c_str(), backgroundOnly));
  EXPECT_EQ(takeStatus(), STATUS_OK);
}

TEST(GltfExport, ObjectsAreCutOutsStandingOnTheFloorInFrontOfTheBackWall) {
  TempDir dir;
  TipScene scene;
  makeScene(scene, ALL_TEXTURES);
  addTwoObjects(scene);
  const std::string path = dir.file("objects.glb");
  writeValidFile(path, scene);

  const GlbFile glb = readBack(path);
  const nlohmann::json& doc = glb.document;
  // Five walls followed by two objects.
  ASSERT_EQ(doc.at("meshes").size(), 7u);
  std::vector<ForegroundObject> placed;
  // The exporter places objects with this same call, so it gives the expected corners; the checks
  // against the walls below do not depend on it.
  ASSERT_TRUE(placeSceneObjects(scene, placed));

  // The walls as exported: the back wall's plane, its vertical edge, the floor's height.
  const float* back0 = scene.boxVertices[scene.polygons[POLYGON_BACKGROUND][0]];
  const float* back3 = scene.boxVertices[scene.polygons[POLYGON_BACKGROUND][3]];
  const double up[3] = {back3[0] - back0[0], back3[1] - back0[1], back3[2] - back0[2]};
  const double floorY = scene.boxVertices[scene.polygons[POLYGON_FLOOR][0]][1];
  for (int o = 0; o < 2; ++o) {
    SCOPED_TRACE("object " + std::to_string(o + 1));
    const nlohmann::json& mesh = doc["meshes"][5 + o];
    EXPECT_EQ(mesh["name"], "Object " + std::to_string(o + 1));
    const nlohmann::json& primitive = mesh["primitives"][0];
    const std::vector<float> p =
        testing::accessorFloats(glb, primitive["attributes"]["POSITION"].get<int>());
    ASSERT_EQ(p.size(), 12u);
    for (int k = 0; k < 4; ++k) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(p[3 * k + axis], float(placed[o].corners[k][axis]));
      }
      // Between the viewer (z = 0) and the back wall, inside the side walls.
      EXPECT_LT(p[3 * k + 2], 0.0f);
      EXPECT_GT(p[3 * k + 2], back0[2]);
      EXPECT_GT(p[3 * k], -scene.leftWallDistance);
      EXPECT_LT(p[3 * k], scene.rightWallDistance);
    }
    // Its bottom edge on the floor, its sides parallel to the walls' vertical edges.
    EXPECT_NEAR(p[1], floorY, 1e-3);
    EXPECT_NEAR(p[4], floorY, 1e-3);
    // Index 10 is the height of corner 3 and index 1 that of corner 0. Corners 0 and 1 are thus
    // the bottom edge, and since their v is 0, the first row of the cut-out is its lowest.
    EXPECT_GT(p[10], p[1]);
    for (const auto& [from, to] : {std::pair{0, 3}, std::pair{1, 2}}) {
      const double side[3] = {p[3 * to] - p[3 * from], p[3 * to + 1] - p[3 * from + 1],
                              p[3 * to + 2] - p[3 * from + 2]};
      const double cross[3] = {side[1] * up[2] - side[2] * up[1],
                               side[2] * up[0] - side[0] * up[2],
                               side[0] * up[1] - side[1] * up[0]};
      const double sideLength = std::hypot(side[0], side[1], side[2]);
      const double upLength = std::hypot(up[0], up[1], up[2]);
      // The cross product's length over both lengths is the sine of the angle between the edges,
      // so this allows a tilt of about 1e-5 radians.
      EXPECT_LT(std::hypot(cross[0], cross[1], cross[2]) / (sideLength * upLength), 1e-5);
    }
    EXPECT_EQ(testing::accessorFloats(glb, primitive["attributes"]["TEXCOORD_0"].get<int>()),
              (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));

    const nlohmann::json& material = doc["materials"][primitive["material"].get<int>()];
    EXPECT_EQ(material["alphaMode"], "MASK");
    // The exporter writes no cutoff and the glTF default of 0.5 applies.
    EXPECT_EQ(material.value("alphaCutoff", 0.5), 0.5);
    EXPECT_TRUE(material["doubleSided"].get<bool>());
    EXPECT_TRUE(material["extensions"].contains("KHR_materials_unlit"));
    const int texture = material["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<int>();
    const nlohmann::json& image = doc["images"][doc["textures"][texture]["source"].get<int>()];
    EXPECT_EQ(image["mimeType"], "image/png");
    // The cut-out comes back texel for texel, alpha and row order included.
    const std::vector<std::uint8_t> png = testing::bufferViewBytes(glb, image["bufferView"]);
    const std::string file = dir.file("cut-out.png");
    testing::writeFileBytes(file, std::string(png.begin(), png.end()));
    Image decoded(1, 1, 24);
    ASSERT_TRUE(decoded.loadImage(file.c_str()));
    const Image& original = *scene.objectTextures[o];
    ASSERT_EQ(decoded.bitsPerPixel, 32);
    ASSERT_EQ(decoded.pixelBytes(), original.pixelBytes());
    EXPECT_EQ(std::memcmp(decoded.pixels.get(), original.pixels.get(), original.pixelBytes()), 0);
  }
  // The nodes name their meshes, and the scene shows them all.
  EXPECT_EQ(doc["nodes"][6]["mesh"], 6);
  // Eight nodes: five walls, two objects and the camera.
  EXPECT_EQ(doc["scenes"][0]["nodes"].size(), doc["nodes"].size());
}

TEST(GltfExport, ObjectsWithoutACutOutAreLeftOut) {
  TempDir dir;
  const std::string path = dir.file("objects.glb");
  auto meshNames = [&](const TipScene& scene) {
    EXPECT_TRUE(writeGltf(path.c_str(), scene));
    const GlbFile glb = readBack(path);
    std::vector<std::string> names;
    for (const auto& mesh : glb.document.at("meshes")) names.push_back(mesh["name"]);
    return names;
  };
  TipScene beforeTextures;
  makeScene(beforeTextures, 0x01);
  addTwoObjects(beforeTextures);
  // With no cut-outs at all the exporter returns before placing anything, so the outlines are not
  // even examined.
  beforeTextures.objectTextures.clear();
  EXPECT_EQ(meshNames(beforeTextures), (std::vector<std::string>{"Background"}));

  TipScene oneCut;
  makeScene(oneCut, 0x01);
  addTwoObjects(oneCut);
  // The null entry keeps its slot, so the remaining object is still named by its position in the
  // scene, "Object 2", and not renumbered.
  oneCut.objectTextures[0].reset();
  EXPECT_EQ(meshNames(oneCut), (std::vector<std::string>{"Background", "Object 2"}));
  EXPECT_EQ(takeStatus(), STATUS_OK);
}

// Turns the injected disk failure off whatever the test's outcome.
struct WriteFailureGuard {
  // The injected failure is a global setting. A destructor runs even when an ASSERT leaves the
  // test early, so later tests do not inherit a failing disk.
  ~WriteFailureGuard() { setWriteFailureAfterBytes(-1); }
};

TEST(GltfExport, FailedWritesKeepThePreviousFileAndLeaveNoStrayFile) {
  TempDir dir;
  TipScene scene;
  makeScene(scene, ALL_TEXTURES);
  const std::string path = dir.file("scene.glb");
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  const std::string complete = testing::readFileBytes(path);
  const long long size = static_cast<long long>(complete.size());
  testing::writeFileBytes(path, "previous export");

  WriteFailureGuard guard;
  // The budgets stop the write before the first byte, inside the magic number, after the 12-byte
  // header, after the 8-byte JSON chunk header, halfway, and one byte short of the end.
  for (long long budget : {0LL, 1LL, 12LL, 20LL, size / 2, size - 1}) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
    setWriteFailureAfterBytes(budget);
    EXPECT_FALSE(writeGltf(path.c_str(), scene));
    EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
    EXPECT_EQ(testing::readFileBytes(path), "previous export");
    EXPECT_TRUE(strayFiles(dir.path(), "scene.glb").empty());
  }
  setWriteFailureAfterBytes(-1);
  ASSERT_TRUE(writeGltf(path.c_str(), scene));
  // The same scene must give the same bytes, which also shows that the failed attempts left
  // nothing behind in the writer or the scene.
  EXPECT_EQ(testing::readFileBytes(path), complete);

  // A folder in place of the file, and a folder that does not exist.
  const fs::path folder = dir.path() / "folder.glb";
  fs::create_directory(folder);
  EXPECT_FALSE(writeGltf(folder.string().c_str(), scene));
  EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(writeGltf(dir.file("missing/scene.glb").c_str(), scene));
  EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
  std::vector<std::string> left = strayFiles(dir.path(), "scene.glb");
  // The folder is the one extra entry expected, and the missing folder must not have been created.
  EXPECT_EQ(left, std::vector<std::string>{"folder.glb"});
}

}  // namespace
}  // namespace vorn
