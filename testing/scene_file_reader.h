// A strict reader of scene files for the tests: checks the magic, the chunk order, the counts
// and the sizes, and hands back every value and each texture's JPEG bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

namespace vorn::testing {

struct SceneFileTexture {
  std::uint32_t index;
  std::vector<std::uint8_t> jpeg;
};

struct SceneFileContents {
  std::vector<std::uint16_t> tags;  // every chunk tag in file order
  std::uint32_t width = 0, height = 0;
  float boxVertices[8][3] = {};
  float sceneVertices[8][3] = {};
  std::uint32_t polygons[5][4] = {};
  float distances[5] = {};                 // background, left, right, floor, ceiling
  std::vector<SceneFileTexture> textures;  // in file order
  float focalLength = 0.0f, fieldOfView = 0.0f;
  float rotation[9] = {};
};

// Parses the bytes of a scene file. False, with the reason in `error`, for a wrong magic, a
// chunk other than the next one of the format's order (image size, box corners, camera
// corners, polygons, distances, textures with increasing indices 0..4, camera, rotation),
// counts other than 8, 8 and 5, an empty texture, a truncated file or bytes after the
// rotation.
bool parseSceneFile(const std::string& bytes, SceneFileContents& contents, std::string& error);
// The same for a file on disk.
bool readSceneFile(const std::string& path, SceneFileContents& contents, std::string& error);

// Decodes JPEG bytes through an ordinary image file: writes them to scratchPath (a ".jpg"
// name in a test's temporary folder) and loads it, top row first.
bool decodeJpegBytes(const std::vector<std::uint8_t>& jpeg, const std::string& scratchPath,
                     Image& image);

}  // namespace vorn::testing
