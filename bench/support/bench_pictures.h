// The pictures and stage names of the pipeline benchmarks: a synthetic room rendered at any width (its box
// distances are known, so that all five textures are really cut) and a shared photograph scaled
// up to any width, each made once and kept as a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

namespace vorn::bench {

// A photograph scaled bilinearly to width x height.
Image scaled(const Image& source, std::uint32_t width, std::uint32_t height);

// The file of a width x (width * 3 / 4) picture: the synthetic room, or the shared photograph
// scaled; `extension` chooses the format (".png", ".jpg").
std::string picturePath(std::uint32_t width, bool synthetic, const std::string& extension = ".png");

// A shared photograph as gray levels (0.299 R + 0.587 G + 0.114 B, truncated), mirrored into
// tiles up to width x height (a photograph of that size stays itself); the program ends with a
// message when it cannot be read.
std::vector<std::uint8_t> mirroredGrayPhotograph(const std::string& name, std::uint32_t width,
                                                 std::uint32_t height);

// Puts that picture alone into the image list.
void loadPicture(std::uint32_t width, bool synthetic, const std::string& extension = ".png");

// The name of progress step `step` of a detection at computing speed `speed`, then of the
// polygons editor and the textures.
const char* stageName(int step, int speed);

// Installs the editor's OK with the room's own distances.
void installBoxBuildingEditor();

}  // namespace vorn::bench
