// The scene file (".vorn", magic "VORNFILE"): the box in both frames, the polygons, the
// distances, the textures as embedded JPEG files, the camera and the rotation, in tagged chunks.
#pragma once

#include <cstdint>
#include <string>

#include "core/tip_scene.h"

namespace vorn {

constexpr char SCENE_FILE_MAGIC[8] = {'V', 'O', 'R', 'N', 'F', 'I', 'L', 'E'};

// Chunk tags, in file order (textures: one chunk per existing texture, in index order).
constexpr std::uint16_t CHUNK_IMAGE_SIZE = 0x0100;
constexpr std::uint16_t CHUNK_BOX_CORNERS = 0x0200;
constexpr std::uint16_t CHUNK_CAMERA_CORNERS = 0x0201;
constexpr std::uint16_t CHUNK_POLYGONS = 0x0210;
constexpr std::uint16_t CHUNK_DISTANCES = 0x0220;
constexpr std::uint16_t CHUNK_TEXTURE = 0x0300;
constexpr std::uint16_t CHUNK_CAMERA = 0x0400;
constexpr std::uint16_t CHUNK_ROTATION = 0x0410;

// The smallest image side and the field of view (degrees, not reached) of a scene the file
// holds: the writer refuses other scenes and the reader other files.
constexpr std::uint32_t MIN_SCENE_IMAGE_SIDE = 4;
constexpr float MAX_SCENE_FIELD_OF_VIEW = 180.0f;

// Size of a file without textures; each texture adds 10 bytes and its JPEG.
constexpr std::size_t SCENE_FILE_BASE_SIZE = 378;

// Writes the scene to fileName. True when the whole file was written. On failure false, with
// status 11 when the file cannot be created or written or a texture cannot be turned into JPEG
// bytes, or status 5 for invalid content (image width or height below 4, background distance
// not above 0, focal length not above 0, field of view not strictly between 0 and 180); a file
// already under that name is left as it was, and no other file remains (the bytes go to a
// temporary file beside the target, renamed over it only once complete).
[[nodiscard]] bool writeSceneFile(const std::string& fileName, const TipScene& scene);

}  // namespace vorn
