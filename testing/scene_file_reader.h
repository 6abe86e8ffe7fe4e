// Scene files read back in the tests through the library's strict reader, with every chunk tag
// and each texture's JPEG bytes handed back, and JPEG bytes decoded through an ordinary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"
#include "scene/scene_file_reader.h"

namespace vorn::testing {

using vorn::SceneFileContents;
using vorn::SceneFileTexture;

// Parses the bytes of a scene file (vorn::parseSceneFile). False, with the reason in `error`,
// for anything the format does not allow; the status code is left clear either way.
bool parseSceneFile(const std::string& bytes, SceneFileContents& contents, std::string& error);
// The same for a file on disk.
bool readSceneFile(const std::string& path, SceneFileContents& contents, std::string& error);

// A complete scene with distinct values everywhere (640 x 480, built box, no textures), so that
// a value written or read in the wrong place shows.
void fillDistinctScene(TipScene& scene);

// Decodes JPEG bytes through an ordinary image file: writes them to scratchPath (a ".jpg"
// name in a test's temporary folder) and loads it, top row first.
bool decodeJpegBytes(const std::vector<std::uint8_t>& jpeg, const std::string& scratchPath,
                     Image& image);

}  // namespace vorn::testing
