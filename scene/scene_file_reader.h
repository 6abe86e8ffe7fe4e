// Reading a scene file (".vorn", magic "VORNFILE") back: every chunk checked in the order the
// writer puts them, every number checked, every embedded JPEG decoded, so that a damaged or
// foreign file is refused whole and never half-loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tip_scene.h"

namespace vorn {

// A file larger than this is refused before it is read: five textures of the largest size the
// tool makes stay far below it.
constexpr std::uint64_t MAX_SCENE_FILE_BYTES = std::uint64_t(1) << 30;

struct SceneFileTexture {
  std::uint32_t index = 0;         // polygon 0..4
  std::vector<std::uint8_t> jpeg;  // the complete JPEG file, not decoded
};

// The values of a scene file as they stand in it.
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

// Parses the bytes of a scene file without decoding its JPEG files. False with status 15 (and,
// when `reason` is given, what was wrong and at which byte) for: a wrong magic; a chunk other
// than the next one of the order image size, box corners, camera corners, polygons, distances,
// textures (indices 0..4, increasing), camera, rotation; counts other than 8, 8 and 5; a polygon
// corner outside 0..7; a texture of no bytes or one that does not start like a JPEG file; an
// image size below 4 or beyond the largest picture the tool takes; an infinite or NaN number;
// a background distance, focal length or field of view the writer would refuse (not above 0,
// field of view not below 180); a file that ends early or goes on after the rotation.
[[nodiscard]] bool parseSceneFile(const std::uint8_t* bytes, std::size_t size,
                                  SceneFileContents& contents,
                                  std::string* reason = nullptr);

// Reads a scene file into the scene: its record (texture slots zero) and its textures decoded
// to 24-bit RGB. True when the whole file was sound. False with status 10 when the file cannot
// be opened or read, 15 when it is refused by parseSceneFile or a JPEG does not decode to a
// picture; the scene is then left exactly as it was.
[[nodiscard]] bool readSceneFile(const std::string& path, TipScene& scene);

}  // namespace vorn
