// Reading and checking the --objects file.
#include "tools/objects_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scene/foreground_object.h"

namespace vorn::tools {

namespace {

using nlohmann::json;

// "object 2, point 3" counting from 1, as the messages of the placement do.
std::string pointName(std::size_t object, std::size_t point) {
  return "object " + std::to_string(object + 1) + ", point " + std::to_string(point + 1);
}

// Default stream formatting drops trailing zeros: 640.5 prints as 640.5, where std::to_string
// would give 640.500000.
std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The checks run left to right: the size is known to be 2 before either element is looked at, and
// both are numbers before get<double>, which throws on other types. Integers pass as well as
// reals.
bool readPoint(const json& entry, PixelPoint& point) {
  if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() || !entry[1].is_number()) {
    return false;
  }
  point = {entry[0].get<double>(), entry[1].get<double>()};
  return std::isfinite(point.x) && std::isfinite(point.y);
}

}  // namespace

bool readObjectsFile(const std::string& path, std::vector<ObjectOutline>& objects,
                     std::string& error) {
  const std::string subject = "--objects " + path + ": ";
  std::error_code failed;
  std::ifstream in;
  // The error_code overload does not throw for a missing path. A missing file or a directory
  // leaves the stream closed, so the single is_open test below covers these and a failed open.
  if (std::filesystem::is_regular_file(path, failed)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = subject + "cannot read the file";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = subject + "cannot read the file";
    return false;
  }
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& failure) {
    // The parser's words say where: "parse error at line 1, column 5: ...".
    const std::string what = failure.what();
    // The library's text starts with a bracketed tag such as "[json.exception.parse_error.101] ";
    // the cut falls after its "] ", so only the readable part is shown.
    const std::size_t words = what.find("] ");
    error = subject + "not a JSON document: " +
            (words == std::string::npos ? what : what.substr(words + 2));
    return false;
  }
  // Being an object is tested first because contains and the lookup by key rely on it. Other keys
  // beside "objects" are ignored.
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
    error = subject + std::string("expected ") + OBJECTS_FILE_LAYOUT;
    return false;
  }
  // Outlines gather in a local list, so a refusal halfway through leaves the caller's list as it
  // was.
  std::vector<ObjectOutline> read;
  for (const json& outline : document["objects"]) {
    const std::size_t index = read.size();
    if (!outline.is_array()) {
      error = subject + "object " + std::to_string(index + 1) + " is not a list of points";
      return false;
    }
    if (outline.size() < MIN_OBJECT_POINTS) {
      error = subject + "object " + std::to_string(index + 1) + " has " +
              std::to_string(outline.size()) + " points; an object needs at least " +
              std::to_string(MIN_OBJECT_POINTS);
      return false;
    }
    ObjectOutline object;
    for (const json& entry : outline) {
      PixelPoint point;
      if (!readPoint(entry, point)) {
        // The failing point has not been appended yet, so the number of points read so far is its
        // index: after two good points, the message says point 3.
        error = subject + pointName(index, object.points.size()) + " is not [x, y] of two numbers";
        return false;
      }
      object.points.push_back(point);
    }
    read.push_back(std::move(object));
  }
  objects = std::move(read);
  return true;
}

bool outlinesInsidePhotograph(const std::vector<ObjectOutline>& objects, std::uint32_t width,
                              std::uint32_t height, std::string& error) {
  for (std::size_t o = 0; o < objects.size(); ++o) {
    const std::vector<PixelPoint>& points = objects[o].points;
    for (std::size_t p = 0; p < points.size(); ++p) {
      const PixelPoint& point = points[p];
      // Coordinates are continuous, so x equal to width is the right edge of the last pixel and
      // still inside. The test asks for inside, so a NaN, which fails every comparison, would be
      // reported too.
      if (point.x >= 0 && point.x <= width && point.y >= 0 && point.y <= height) continue;
      error = pointName(o, p) + " (" + number(point.x) + ", " + number(point.y) +
              ") lies outside the photograph of " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels";
      return false;
    }
  }
  return true;
}

}  // namespace vorn::tools
