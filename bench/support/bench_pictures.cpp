/*
 * Supplies the benchmarks with their input pictures and helpers. A picture is either a rendered
 * synthetic room or a photograph scaled to the wanted width; picturePath makes it once per process
 * as a file in a temporary directory, and loadPicture puts that file in the shared image list. The
 * rest are a gray picture tiled by mirroring, names for progress steps and an editor callback that
 * needs no user.
 */
#include "bench/support/bench_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "core/callbacks.h"
#include "core/image_list.h"
#include "scene/box.h"
#include "testing/photos.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn::bench {

namespace {

const testing::SyntheticRoom& benchRoom() {
  static const testing::SyntheticRoom room = [] {
    testing::SyntheticRoom r;
    testing::paintTiles(r);
    return r;
  }();
  return room;
}

testing::SyntheticCamera benchCamera(std::uint32_t width) {
  testing::SyntheticCamera camera;
  camera.width = width;
  camera.height = width * 3 / 4;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(30.0, 15.0, 0.0);
  return camera;
}

}  // namespace

// Ends the process with status 1 when the photograph cannot be read, so callers need no check for
// an empty result.
std::vector<std::uint8_t> mirroredGrayPhotograph(const std::string& name, std::uint32_t width,
                                                 std::uint32_t height) {
  Image image(1, 1, 8);
  if (!image.loadImage(testing::photoPath(name).c_str())) {
    std::fprintf(stderr, "cannot read %s in %s\n", name.c_str(), testing::photosDir().c_str());
    std::exit(1);
  }
  image.convertToRgb24();
  const std::uint32_t w = image.width, h = image.height;
  std::vector<std::uint8_t> gray(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint32_t sy = y % (2 * h);
    // Reflects the second half of each period of 2h, repeating the edge row: with h = 3, rows 0 to
    // 5 read 0, 1, 2, 2, 1, 0. Neighbouring copies therefore meet without a jump.
    if (sy >= h) sy = 2 * h - 1 - sy;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t sx = x % (2 * w);
      if (sx >= w) sx = 2 * w - 1 - sx;
      const std::uint8_t* p = image.rows[sy] + 3 * sx;
      // The weights add up to 1000, so white stays 255.
      gray[std::size_t(y) * width + x] =
          std::uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
    }
  }
  return gray;
}

// Bilinear, from at most four source pixels per output pixel, so a reduction by more than two
// leaves some source pixels unread.
Image scaled(const Image& source, std::uint32_t width, std::uint32_t height) {
  Image out(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Maps pixel centre to pixel centre: halving 8 rows to 4 gives 0.5 for row 0, an even mix of
    // rows 0 and 1. Enlarging can give a value below 0, which the clamps below turn into row 0
    // with weight 0.
    const double sy = (y + 0.5) * source.height / height - 0.5;
    const std::uint32_t y0 = std::uint32_t(std::max(0.0, sy));
    const std::uint32_t y1 = std::min(y0 + 1, source.height - 1);
    const double fy = std::max(0.0, sy - y0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const double sx = (x + 0.5) * source.width / width - 0.5;
      const std::uint32_t x0 = std::uint32_t(std::max(0.0, sx));
      const std::uint32_t x1 = std::min(x0 + 1, source.width - 1);
      const double fx = std::max(0.0, sx - x0);
      for (int c = 0; c < 3; ++c) {
        const double top = source.rows[y0][3 * x0 + c] * (1 - fx) + source.rows[y0][3 * x1 + c] * fx;
        const double bottom =
            source.rows[y1][3 * x0 + c] * (1 - fx) + source.rows[y1][3 * x1 + c] * fx;
        out.rows[y][3 * x + c] = std::uint8_t(top * (1 - fy) + bottom * fy + 0.5);
      }
    }
  }
  return out;
}

std::string picturePath(std::uint32_t width, bool synthetic, const std::string& extension) {
  static testing::TempDir dir;
  const std::string path =
      dir.file((synthetic ? "room-" : "photo-") + std::to_string(width) + extension);
  // The name holds all that tells pictures apart, such as room-4000.jpg, so later calls reuse the
  // file.
  if (std::filesystem::exists(path)) return path;
  if (synthetic) {
    testing::renderRoom(benchRoom(), benchCamera(width), width > 1000 ? 1 : 2)
        .saveImage(path.c_str());
  } else {
    Image photo(1, 1, 24);
    photo.loadImage(testing::photoPath("P1020841.jpg").c_str());
    photo.convertToRgb24();
    // At its own width the photograph is saved without resampling and keeps its own height instead
    // of three quarters of the width.
    if (width != photo.width) {
      scaled(photo, width, width * 3 / 4).saveImage(path.c_str());
    } else {
      photo.saveImage(path.c_str());
    }
  }
  return path;
}

void loadPicture(std::uint32_t width, bool synthetic, const std::string& extension) {
  const std::string path = picturePath(width, synthetic, extension);
  imageList().clear();
  imageList().add(path.c_str());
}

// Step 0 is the gray stage, the next speed steps are halvings, and the fixed names follow. At
// speed 0 step 1 is floats and step 11 textures; at speed 2 floats moves to step 3. Steps past the
// table give "more".
const char* stageName(int step, int speed) {
  static const char* fixed[] = {"floats", "edges", "threshold", "polarHough", "highPass",
                                "mainLines", "hemisphere", "vanishingPoints", "calibration",
                                "edit", "textures"};
  if (step == 0) return "gray";
  if (step <= speed) return step == 1 ? "halving1" : "halving2";
  const int index = step - 1 - speed;
  return index < int(std::size(fixed)) ? fixed[index] : "more";
}

// The callback stays installed after this returns, until another call to setEditPolygonsCallback
// replaces it.
void installBoxBuildingEditor() {
  setEditPolygonsCallback([](TipScene& scene, Image&, int, int) {
    buildBox(scene);
    return true;
  });
}

}  // namespace vorn::bench
