// What the fuzz targets share: reading typed values off the fuzz bytes, the library put back to
// its start state before each input, and a scratch folder holding the images projects name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tip_scene.h"
#include "fuzz/byte_reader.h"
#include "testing/synthetic_room.h"

namespace vorn::fuzz {

// Starts the library the first time, then puts the processing context back to its start state
// (resetProcessingContext).
void resetLibrary();

// A folder of this process, removed when it ends normally.
const std::string& scratchFolder();

// The images the seed projects name, written into `folder`: "room.png" (a synthetic room seen
// by a calibrated camera, whose scene the seed projects carry), "palette.bmp" (16 colours) and
// "gray.tga"; "broken.jpg" holds a JPEG cut short, which does not load.
void writeProjectImages(const std::string& folder);
extern const char* const PROJECT_IMAGE_NAMES[4];

// The room and camera of "room.png", and the scene they give: the true calibration of the
// camera and the box built from the room's distances.
testing::SyntheticRoom projectRoom();
testing::SyntheticCamera projectCamera();
void putProjectScene(TipSceneRecord& scene);

// What a drawing of the preview computes, without OpenGL: each texture as the RGB picture it
// uploads, the frustum of a 640 x 480 view, the view matrix of the camera, and the corners of
// every textured polygon carried through both matrices. Returns a sum of what it computed.
double drawAsThePreview(const TipScene& scene, const float cameraPosition[3], float pitch,
                        float yaw, bool alignToScene);

// The image load target's first input byte picks the file's extension from this list (modulo
// its length), by which DevIL chooses its reader for the formats it does not tell by content.
extern const char* const IMAGE_EXTENSIONS[16];
constexpr std::size_t IMAGE_EXTENSION_COUNT = 16;

// Writes bytes to a file, replacing it; false when that fails.
bool writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace vorn::fuzz
