// The reset of the library between inputs, the images of the seed projects, and the preview's
// drawing without OpenGL.
#include "fuzz/fuzz_support.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/context.h"
#include "core/image_list.h"
#include "scene/box.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"
#include "view/preview_camera.h"

namespace vorn::fuzz {

// Supplies fuzz targets with a clean library state, a fixed synthetic scene and files on disk, and
// exercises the preview's arithmetic. One room and one camera feed both the scene record and the
// rendered picture, so calibration and image agree. The drawing routine takes a finished scene and
// folds all its results into one number. Library start-up and the scratch folder are
// function-local statics, created on first use and kept for the process.
void resetLibrary() {
  static const bool started = initializeLibrary();
  (void)started;
  resetProcessingContext();
}

const std::string& scratchFolder() {
  static const std::unique_ptr<testing::TempDir> folder = std::make_unique<testing::TempDir>();
  static const std::string path = folder->path().string();
  return path;
}

// Order matters: writeProjectImages picks each file's content and format by its index here.
const char* const PROJECT_IMAGE_NAMES[4] = {"room.png", "palette.bmp", "gray.tga", "broken.jpg"};

const char* const IMAGE_EXTENSIONS[16] = {"png", "jpg", "bmp", "gif", "tga", "tif", "pcx", "psd",
                                          "ppm", "pgm", "dds", "sgi", "ico", "pic", "xyz", ""};

testing::SyntheticRoom projectRoom() {
  testing::SyntheticRoom room;
  testing::paintTiles(room, 10.0, 4);
  return room;
}

testing::SyntheticCamera projectCamera() {
  testing::SyntheticCamera camera;
  camera.width = 96;
  camera.height = 72;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(20.0, 10.0, 0.0);
  return camera;
}

void putProjectScene(TipSceneRecord& scene) {
  testing::putTrueCalibration(scene, projectRoom(), projectCamera());
  buildBox(scene);
}

void writeProjectImages(const std::string& folder) {
  const std::filesystem::path dir(folder);
  testing::renderRoom(projectRoom(), projectCamera(), 1)
      .saveImage((dir / PROJECT_IMAGE_NAMES[0]).c_str());

  Image palette(12, 8, 4);
  for (std::size_t i = 0; i < palette.pixelBytes(); ++i) palette.pixels[i] = std::uint8_t(i % 16);
  // The first byte climbs in steps of 16 up to 15 * 16 = 240, so it never wraps.
  for (std::uint32_t e = 0; e < 16; ++e) {
    palette.palette[3 * e] = std::uint8_t(e * 16), palette.palette[3 * e + 1] = 200;
  }
  palette.saveImage((dir / PROJECT_IMAGE_NAMES[1]).c_str());

  testing::makeGrayImage(10, 6, [](std::uint32_t x, std::uint32_t y) {
    return std::uint8_t(x * 20 + y * 3);
  }).saveImage((dir / PROJECT_IMAGE_NAMES[2]).c_str());

  const std::string jpeg = (dir / PROJECT_IMAGE_NAMES[3]).string();
  // At x = 7 the product is 0x70E150, still within 24 bits.
  testing::makeRgbImage(8, 8, [](std::uint32_t x, std::uint32_t) {
    return x * 0x102030u;
  }).saveImage(jpeg.c_str());
  // Cutting the file needs it saved first, since resize_file throws when it doesn't exist. Only
  // the first 40 bytes remain, so a reader meets a truncated JPEG.
  std::filesystem::resize_file(jpeg, 40);
}

// The returned sum has no geometric meaning; it gives the work a result that depends on it.
double drawAsThePreview(const TipScene& scene, const float cameraPosition[3], float pitch,
                        float yaw, bool alignToScene) {
  double sink = 0.0;
  for (const auto& texture : scene.textures) {
    if (texture == nullptr || texture->empty()) continue;
    // Conversion happens in place, so it runs on a copy and the const scene keeps its texture.
    Image rgb(*texture);
    rgb.convertToRgb24();
    sink += rgb.pixelBytes();
  }
  const Frustum frustum = previewFrustum(640, 480, scene.focalLength);
  PreviewCamera camera;
  camera.setState({{cameraPosition[0], cameraPosition[1], cameraPosition[2]}, pitch, yaw});
  camera.updateViewMatrix(scene.rotation, alignToScene);
  const Matrix4 modelView = camera.modelViewMatrix();
  const double n = frustum.nearPlane, f = frustum.farPlane;
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    if (scene.textures[p] == nullptr) continue;
    for (int k = 0; k < 4; ++k) {
      const std::int32_t corner = scene.polygons[p][k];
      if (corner < 0 || corner > 7) break;  // the preview skips such a polygon
      const float* v = scene.sceneVertices[corner];
      double eye[4];
      for (int r = 0; r < 4; ++r) {
        // Column-major layout: row r of column c is at 4 * c + r, and the vertex's fourth
        // coordinate is taken as 1.
        eye[r] = modelView[r] * v[0] + modelView[4 + r] * v[1] + modelView[8 + r] * v[2] +
                 modelView[12 + r];
      }
      // glFrustum's projection, then the division by w.
      const double w = -eye[2];
      const double x = (2 * n / (frustum.right - frustum.left)) * eye[0] / w;
      const double y = (2 * n / (frustum.top - frustum.bottom)) * eye[1] / w;
      // With eye[3] = 1, depth -n maps to -1 and -f to +1.
      const double z = (-(f + n) / (f - n) * eye[2] - 2 * f * n / (f - n) * eye[3]) / w;
      // One test covers all three, as an infinity or NaN in any makes the sum non-finite; w = 0
      // ends up here.
      if (std::isfinite(x + y + z)) sink += x + y + z;
    }
  }
  return sink;
}

bool writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // An empty input skips fwrite yet still leaves an empty file.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // also yields false.
  return std::fclose(file) == 0 && written;
}

}  // namespace vorn::fuzz
