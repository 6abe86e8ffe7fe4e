// Writes the fuzz targets' seed corpus into a folder (fuzz/corpus in the repository): projects
// written by the tool's own writer, image files written by its saver and the tests' fixtures,
// and pipeline inputs of synthetic rooms.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/project_file.h"
#include "core/context.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pipeline_input.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn::fuzz {
namespace {

namespace fs = std::filesystem;

void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  testing::writeFileBytes((folder / name).string(), bytes);
}

// Each project goes through writeProject into a temporary folder and is then copied into the
// corpus byte for byte. Texture size and intermediate results are no arguments of writeProject, so
// they are set in the library before each call.
void writeProjects(const fs::path& folder) {
  TipScene scene;
  putProjectScene(scene);
  ViewState view;
  // A corner close to the camera plane projects far outside the photograph, which gives its
  // polygons textures of the largest side: a small one, and one no project may ask for.
  TipScene nearPlane;
  putProjectScene(nearPlane);
  nearPlane.sceneVertices[4][2] = -1e-4f;
  // Foreground objects standing on the floor of the room's photograph (96 x 72), and one whose
  // foot is above the horizon, which the texture run refuses.
  TipScene withObjects;
  putProjectScene(withObjects);
  withObjects.objects = {{{{40, 70}, {48, 40}, {56, 70}}},
                         {{{10, 71.5}, {14, 60}, {20, 62}, {22, 71}}}};
  TipScene objectAboveHorizon;
  putProjectScene(objectAboveHorizon);
  objectAboveHorizon.objects = {{{{40, 3}, {48, 1}, {56, 3}}}};
  // The scenes are held by pointer, so they must outlive the table, and the loop can tell the
  // empty one by its address.
  struct Project {
    const char* name;
    std::vector<std::string> images;
    const TipScene* scene;
    bool aligned;
    std::int32_t maxTextureSize;
  };
  const TipScene empty;
  const std::vector<std::string> room = {PROJECT_IMAGE_NAMES[0]};
  const Project projects[] = {
      {"room.vmp", room, &scene, false, 1024},
      {"three-images.vmp",
       {PROJECT_IMAGE_NAMES[0], PROJECT_IMAGE_NAMES[1], PROJECT_IMAGE_NAMES[2]},
       &scene,
       true,
       1024},
      {"unloadable-second.vmp",
       {PROJECT_IMAGE_NAMES[0], PROJECT_IMAGE_NAMES[3]},
       &scene,
       false,
       1024},
      {"no-box.vmp", {PROJECT_IMAGE_NAMES[2]}, &empty, false, 1024},
      {"near-camera-plane.vmp", room, &nearPlane, false, 64},
      {"near-camera-plane-huge-textures.vmp", room, &nearPlane, false, 1 << 20},
      {"room-with-objects.vmp", room, &withObjects, false, 256},
      {"object-above-horizon.vmp", room, &objectAboveHorizon, false, 256},
  };
  const testing::TempDir out;
  for (const Project& project : projects) {
    setIntermediateResults(project.scene == &empty ? 0 : SHOW_TEXTURES);
    setMaxTextureSize(project.maxTextureSize);
    // The one view serves all projects, so both fields are assigned every time; otherwise the -30
    // of the aligned project would stay in those after it.
    view.alignToScene = project.aligned;
    view.cameraPosition[2] = project.aligned ? -30.0f : 0.0f;
    const std::string path = out.file(project.name);
    if (writeProject(path, project.images, *project.scene, view) != PROJECT_OK) {
      std::fprintf(stderr, "cannot write %s\n", project.name);
      std::exit(1);
    }
    writeSeed(folder, project.name, testing::readFileBytes(path));
  }
  // The loop leaves the last project's values in the library (textures up to 256), so the defaults
  // are put back for what runs next.
  setSettings(Settings{});
  setIntermediateResults(0);
}

// A seed here is one byte choosing the extension, then the file. The image load target strips that
// byte before it writes the rest to disk.
void writeImages(const fs::path& folder) {
  // The position in IMAGE_EXTENSIONS is the byte to store: the target takes it modulo 16, which
  // leaves 0 to 15 as they are. An extension missing from the list ends the run, since no byte
  // could select it.
  auto extensionIndex = [](const std::string& extension) {
    for (std::size_t i = 0; i < IMAGE_EXTENSION_COUNT; ++i) {
      if (extension == IMAGE_EXTENSIONS[i]) return char(i);
    }
    std::fprintf(stderr, "no extension %s\n", extension.c_str());
    std::exit(1);
  };
  auto seed = [&](const std::string& name, const std::string& extension, const std::string& bytes) {
    writeSeed(folder, name, std::string(1, extensionIndex(extension)) + bytes);
  };

  const Image tiles = testing::makeTiledPicture(8, 6, 2, 2, 1);
  Image rgba(8, 6, 32);
  // The product wraps at 256 (byte 23 gives 253, byte 24 gives 8), so all four channels vary,
  // alpha included.
  for (std::size_t i = 0; i < rgba.pixelBytes(); ++i) rgba.pixels[i] = std::uint8_t(i * 11);
  Image indexed(8, 6, 4);
  for (std::size_t i = 0; i < indexed.pixelBytes(); ++i) indexed.pixels[i] = std::uint8_t(i % 16);
  const testing::TempDir out;
  for (const char* extension :
       {"png", "jpg", "bmp", "tga", "tif", "pcx", "psd", "ppm", "pgm", "dds", "sgi"}) {
    for (const auto& [kind, image] :
         {std::pair{"rgb", &tiles}, {"rgba", &rgba}, {"indexed", &indexed}}) {
      const std::string path = out.file(std::string(kind) + "." + extension);
      // A picture the saver does not write in this format is skipped, so the 11 extensions and 3
      // kinds give at most 33 seeds.
      if (!image->saveImage(path.c_str())) continue;
      seed(std::string(kind) + "-" + extension, extension, testing::readFileBytes(path));
    }
  }
  // What the saver does not write: palettes of odd sizes, gray with alpha, 16-bit samples, and
  // a GIF.
  std::vector<testing::BmpColour> five(5, testing::BmpColour{10, 200, 30});
  std::vector<std::uint8_t> indices(4 * 3);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % 5);
  seed("palette5-bmp", "bmp", testing::makePaletteBmp(4, 3, 8, five, indices));
  seed("palette5-4bit-bmp", "bmp", testing::makePaletteBmp(4, 3, 4, five, indices));
  // The third argument is PNG's colour type: 3 is palette, 4 gray with alpha, 2 RGB. The data
  // below match it: 2 x 2 pixels of two bytes make 8, one pixel of three 16-bit samples makes 6.
  seed("palette5-png", "png", testing::makePng(4, 3, 3, 8, indices, five));
  seed("gray-alpha-png", "png", testing::makePng(2, 2, 4, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
  seed("rgb16-png", "png", testing::makePng(1, 1, 2, 16, {1, 2, 3, 4, 5, 6}));
  // The length 35 is given because the bytes contain zeros, at which a plain C string would end.
  // The literal is split before the D, which would otherwise be read as another digit of the
  // hexadecimal escape.
  seed("one-pixel-gif", "gif",
       std::string("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                   "D\x01\0;",
                   35));
}

// The sides must be 1 to 64, or the decoder would give back another size. The kind stays RGB24,
// three bytes per pixel, which the variants below count on when they step through the pixels.
PipelineSeed roomSeed(std::uint32_t width, std::uint32_t height) {
  testing::SyntheticRoom room;
  testing::paintTiles(room, 10.0, 4);
  testing::SyntheticCamera camera;
  camera.width = width;
  camera.height = height;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(20.0, 10.0, 0.0);
  const Image photo = testing::renderRoom(room, camera, 2);
  PipelineSeed seed;
  seed.width = width;
  seed.height = height;
  seed.pixels.assign(photo.pixels.get(), photo.pixels.get() + photo.pixelBytes());
  return seed;
}

void writePipelineInputs(const fs::path& folder) {
  // The name must be in the settings table: encodePipelineInput uses the index as a shift count
  // and an array subscript, and an unknown name gives -1.
  auto setting = [](const char* name, double value) {
    return std::pair{pipelineSettingIndex(name), value};
  };
  auto write = [&](const std::string& name, const PipelineSeed& seed) {
    const std::vector<std::uint8_t> bytes = encodePipelineInput(seed);
    writeSeed(folder, name, std::string(bytes.begin(), bytes.end()));
  };

  // Normal speed, every picture shown.
  PipelineSeed room = roomSeed(64, 48);
  room.intermediateResults = SHOW_ALL;
  room.settings = {setting("computingSpeed", 0), setting("maxTextureSize", 64)};
  write("room-normal", room);
  // The same through the original detection chain.
  PipelineSeed original = room;
  // Appending keeps the two settings of the copied room; the seeds that assign a new list instead
  // must name computingSpeed and maxTextureSize again.
  original.settings.push_back(setting("refinedDetection", 0));
  write("room-normal-original-chain", original);

  // Gradients with hysteresis, line contributions, a few angles, the box's own distances.
  PipelineSeed gradients = room;
  gradients.settings = {setting("computingSpeed", 0),   setting("edgeFilter", 2),
                        setting("thresholdMode", 0),    setting("useLineContributions", 1),
                        setting("angleResolution", 90), setting("azimuthCells", 200),
                        setting("elevationCells", 150), setting("maxTextureSize", 64),
                        setting("refinedDetection", 0)};
  gradients.setDistances = true;
  // Background, left wall, right wall, floor, ceiling: the order in which the target hands them to
  // the scene. Whole numbers survive the storage in sixteenths exactly, 80 as 1280.
  gradients.distances = {80, 15, 25, 20, 10};
  write("room-gradients", gradients);

  // The Deriche filter with the check of all neighbours, on RGBA.
  PipelineSeed deriche = roomSeed(48, 64);
  deriche.kind = RGBA32;
  std::vector<std::uint8_t> rgba;
  // Each RGB triple gains an opaque alpha, so the 48 x 64 picture grows from 9216 to 12288 bytes,
  // the size that RGBA32 needs.
  for (std::size_t i = 0; i < deriche.pixels.size(); i += 3) {
    rgba.insert(rgba.end(), {deriche.pixels[i], deriche.pixels[i + 1], deriche.pixels[i + 2], 255});
  }
  deriche.pixels = rgba;
  deriche.settings = {setting("computingSpeed", 0), setting("edgeFilter", 0),
                      setting("thresholdMode", 0),  setting("checkNeighbours", 1),
                      setting("dericheAlpha", 0.8), setting("maxTextureSize", 64)};
  write("room-deriche-rgba", deriche);

  // Gray and palette pictures: the room's green channel as levels, 16 colours.
  PipelineSeed gray = room;
  gray.kind = GRAY8;
  gray.pixels.clear();
  for (std::size_t i = 1; i < room.pixels.size(); i += 3) gray.pixels.push_back(room.pixels[i]);
  gray.settings = {setting("computingSpeed", 0), setting("maxTextureSize", 128)};
  write("room-gray", gray);
  PipelineSeed palette = gray;
  palette.kind = PALETTE;
  palette.paletteBits = 4;
  // The grays run evenly from 0 to 15 * 17 = 255; 16 entries of three bytes are the 48 that a
  // 4-bit palette without alpha takes.
  for (int e = 0; e < 16; ++e)
    palette.palette.insert(palette.palette.end(), 3, std::uint8_t(e * 17));
  // The upper four bits of the level become the index, which stays below 16: level 200 gives index
  // 12, shown as 204.
  for (std::uint8_t& index : palette.pixels) index = std::uint8_t(index >> 4);
  write("room-palette", palette);

  // The defaults (Fast) on stripes, and a single pixel.
  PipelineSeed stripes;
  stripes.width = stripes.height = 64;
  const Image striped = testing::makeStripedPicture(64, 64, 8, true, 0x202020, 0xE0E0E0);
  stripes.pixels.assign(striped.pixels.get(), striped.pixels.get() + striped.pixelBytes());
  write("stripes-defaults", stripes);
  PipelineSeed one;
  one.pixels = {1, 2, 3};
  write("one-pixel", one);
}

}  // namespace
}  // namespace vorn::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus FOLDER\n");
    return 2;
  }
  vorn::initializeLibrary();
  const std::filesystem::path folder(argv[1]);
  // The pipeline subfolder is the one SeedCorpusFollowsTheLayout goes through in the repository's
  // corpus. It expects each file there to be exactly a header, a palette and pixels, so no other
  // files belong in it.
  vorn::fuzz::writeProjects(folder / "project_reader");
  vorn::fuzz::writeImages(folder / "image_load");
  vorn::fuzz::writePipelineInputs(folder / "pipeline");
  return 0;
}
