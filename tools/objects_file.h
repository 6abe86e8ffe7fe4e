// The file of --objects: the foreground objects of a run as polygons over the photograph,
// in a JSON file of the form {"objects": [[[x, y], [x, y], [x, y], ...], ...]}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tip_scene.h"

namespace vorn::tools {

// The layout of the file, as the help and the messages show it.
constexpr const char* OBJECTS_FILE_LAYOUT = "{\"objects\": [[[x, y], [x, y], [x, y], ...], ...]}";

// Reads the objects of `path`: one outline per entry of "objects", each a list of at least
// MIN_OBJECT_POINTS points [x, y] in continuous pixel coordinates of the photograph as loaded
// (its orientation applied: x to the right, y downward, pixel (i, j) covering [i, i+1) x
// [j, j+1)). An empty list gives no objects. False with a message naming the file (and the
// object and point at fault) for a file that cannot be read, text that is not JSON, another
// layout, an outline of fewer points, or a coordinate that is not a finite number.
bool readObjectsFile(const std::string& path, std::vector<ObjectOutline>& objects,
                     std::string& error);

// True when every point lies in the photograph of width x height pixels, edges included:
// 0 <= x <= width, 0 <= y <= height. False with a message naming the first point outside.
bool outlinesInsidePhotograph(const std::vector<ObjectOutline>& objects, std::uint32_t width,
                              std::uint32_t height, std::string& error);

}  // namespace vorn::tools
