// Binary glTF 2.0 export of the scene: the JSON document made with nlohmann-json, the geometry,
// the walls' JPEG textures and the objects' PNG cut-outs in one binary chunk, written
// atomically.
#include "scene/gltf_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/memory.h"
#include "core/status.h"
#include "scene/scene_objects.h"
#include "scene/textures.h"

namespace vorn {

namespace {

using nlohmann::json;

constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t GLB_VERSION = 2;
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;   // "BIN\0"
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int COMPONENT_FLOAT = 5126;
constexpr int COMPONENT_UNSIGNED_SHORT = 5123;
constexpr int FILTER_LINEAR = 9729;
constexpr int FILTER_LINEAR_MIPMAP_NEAREST = 9985;
constexpr int WRAP_CLAMP_TO_EDGE = 33071;
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

const char* const POLYGON_NAMES[POLYGON_COUNT] = {"Background", "Left wall", "Right wall", "Floor",
                                                  "Ceiling"};

// Texture coordinates of polygon vertices 0..3, as the preview lays them; v = 0 is the
// texture's first row in glTF as in the preview.
constexpr float TEXCOORDS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Two triangles keeping the polygon's winding (counter-clockwise seen from inside the box).
constexpr std::uint16_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

bool finite(const float* values, int count) {
  return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

// A rotation within float rounding: orthonormal rows and determinant +1.
bool isRotation(const float* r) {
  constexpr double TOLERANCE = 1e-3;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += double(r[3 * i + k]) * r[3 * j + k];
      if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > TOLERANCE) return false;
    }
  }
  const double det = double(r[0]) * (double(r[4]) * r[8] - double(r[5]) * r[7]) -
                     double(r[1]) * (double(r[3]) * r[8] - double(r[5]) * r[6]) +
                     double(r[2]) * (double(r[3]) * r[7] - double(r[4]) * r[6]);
  return det > 0;
}

// The content checks; the scene file refuses the same scenes where they apply.
bool exportable(const TipScene& scene) {
  if (scene.imageWidth < 4 || scene.imageHeight < 4) return false;
  if (!(scene.backgroundDistance > 0)) return false;
  if (!(scene.focalLength > 0) || !std::isfinite(scene.focalLength)) return false;
  if (!(scene.detectedFov > 0 && scene.detectedFov < 180)) return false;
  if (!finite(scene.rotation, 9) || !isRotation(scene.rotation)) return false;
  if (!finite(&scene.boxVertices[0][0], 24)) return false;
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    const Image* texture = scene.textures[p].get();
    if (texture == nullptr) continue;
    if (texture->empty() || texture->width == 0 || texture->height == 0) return false;
    for (std::int32_t corner : scene.polygons[p]) {
      if (corner < 0 || corner > 7) return false;
    }
  }
  return true;
}

// Unit quaternion (x, y, z, w) of the row-major rotation matrix m.
std::array<double, 4> quaternionOf(const double m[3][3]) {
  double x, y, z, w;
  const double trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    w = s / 4, x = (m[2][1] - m[1][2]) / s, y = (m[0][2] - m[2][0]) / s,
    z = (m[1][0] - m[0][1]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
    w = (m[2][1] - m[1][2]) / s, x = s / 4, y = (m[0][1] + m[1][0]) / s,
    z = (m[0][2] + m[2][0]) / s;
  } else if (m[1][1] > m[2][2]) {
    const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
    w = (m[0][2] - m[2][0]) / s, x = (m[0][1] + m[1][0]) / s, y = s / 4,
    z = (m[1][2] + m[2][1]) / s;
  } else {
    const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
    w = (m[1][0] - m[0][1]) / s, x = (m[0][2] + m[2][0]) / s, y = (m[1][2] + m[2][1]) / s,
    z = s / 4;
  }
  // Keep w >= 0 so that the identity comes out as (0, 0, 0, 1).
  const double sign = w < 0 ? -1.0 : 1.0;
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  return {sign * x / length, sign * y / length, sign * z / length, sign * w / length};
}

// The binary chunk under construction; every bufferView starts on a 4-byte boundary.
class BinaryBuffer {
 public:
  // Appends bytes as a new bufferView and returns its index.
  int addView(json& views, const void* data, std::size_t size, int target = 0, int byteStride = 0) {
    bytes_.resize((bytes_.size() + 3) & ~std::size_t(3), 0);
    json view = {{"buffer", 0}, {"byteOffset", bytes_.size()}, {"byteLength", size}};
    if (target != 0) view["target"] = target;
    if (byteStride != 0) view["byteStride"] = byteStride;
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
    views.push_back(std::move(view));
    return int(views.size()) - 1;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// One textured rectangle of the file: a wall of the box, or a foreground object's cut-out with
// its alpha, which the viewer sees from both sides.
struct Rectangle {
  std::string name;
  std::array<std::array<float, 3>, 4> corners;  // box frame, texture coordinates TEXCOORDS
  std::vector<std::uint8_t> image;
  bool cutOut = false;  // a PNG with alpha, drawn where the alpha is at least one half
};

// Maps a failed encoding to the write error the export reports.
bool encoded(bool ok, const std::vector<std::uint8_t>& bytes) {
  if (ok && !bytes.empty()) return true;
  takeStatus();
  setStatus(STATUS_WRITE_ERROR);
  return false;
}

// Every existing wall texture as JPEG (scene/textures.h), in polygon order. False with status
// 11 when one cannot be encoded.
bool addWalls(const TipScene& scene, std::vector<Rectangle>& out) {
  JpegTextures jpeg = encodeTexturesAsJpeg(scene.textures);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    if (scene.textures[p] == nullptr) continue;
    Rectangle wall{POLYGON_NAMES[p], {}, std::move(jpeg.jpeg[p]), false};
    for (int k = 0; k < 4; ++k) {
      const float* corner = scene.boxVertices[scene.polygons[p][k]];
      wall.corners[k] = {corner[0], corner[1], corner[2]};
    }
    if (!encoded(jpeg.encoded[p], wall.image)) return false;
    out.push_back(std::move(wall));
  }
  return true;
}

// Every foreground object that has its cut-out, as the rectangle holding its outline with the
// cut-out as PNG. An object without one (no texture run yet) is left out; one that cannot be
// placed through the scene's camera refuses the export (status 5, the object named).
bool addObjects(const TipScene& scene, std::vector<Rectangle>& out) {
  const auto& cutOuts = scene.objectTextures;
  if (std::none_of(cutOuts.begin(), cutOuts.end(), [](const auto& t) { return t != nullptr; })) {
    return true;
  }
  std::vector<ForegroundObject> placed;
  if (!placeSceneObjects(scene, placed)) return false;
  for (std::size_t i = 0; i < placed.size() && i < cutOuts.size(); ++i) {
    const Image* texture = cutOuts[i].get();
    if (texture == nullptr) continue;
    if (texture->empty() || texture->bitsPerPixel != 32) {
      setStatus(STATUS_INVALID_ARGUMENT);
      return false;
    }
    Rectangle object{"Object " + std::to_string(i + 1), {}, {}, true};
    for (int k = 0; k < 4; ++k) {
      const Vec3& corner = placed[i].corners[k];
      object.corners[k] = {float(corner[0]), float(corner[1]), float(corner[2])};
    }
    if (!encoded(encodePng(*texture, object.image), object.image)) return false;
    out.push_back(std::move(object));
  }
  return true;
}

// The camera as calibrated: at the origin of the box frame, turned by the transpose of
// `rotation` (camera coordinates p = rotation * v, so v = transpose(rotation) * p).
json cameraNode(const TipScene& scene) {
  double cameraToBox[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) cameraToBox[i][j] = scene.rotation[3 * j + i];
  }
  const std::array<double, 4> q = quaternionOf(cameraToBox);
  return {{"name", "Camera"},
          {"camera", 0},
          {"rotation", {q[0], q[1], q[2], q[3]}},
          {"extras",
           {{"focalLength", double(scene.focalLength)},
            {"imageWidth", scene.imageWidth},
            {"imageHeight", scene.imageHeight}}}};
}

// Clip planes that keep the whole box between them whatever its size.
json perspective(const TipScene& scene) {
  double farthest = scene.backgroundDistance;
  for (const auto& corner : scene.boxVertices) {
    farthest =
        std::max(farthest, std::sqrt(double(corner[0]) * corner[0] + double(corner[1]) * corner[1] +
                                     double(corner[2]) * corner[2]));
  }
  return {{"yfov", double(scene.detectedFov) * DEGREES_TO_RADIANS},
          {"aspectRatio", double(scene.imageWidth) / scene.imageHeight},
          {"znear", 0.001 * scene.backgroundDistance},
          {"zfar", 2 * farthest}};
}

// The JSON document and the binary chunk for the scene and its rectangles.
json buildDocument(const TipScene& scene, const std::vector<Rectangle>& rectangles,
                   BinaryBuffer& buffer) {
  json document = {{"asset", {{"version", "2.0"}, {"generator", "VORN rador"}}}, {"scene", 0}};
  json nodes = json::array(), meshes = json::array(), materials = json::array();
  json texturesJson = json::array(), images = json::array();
  json views = json::array(), accessors = json::array();

  if (!rectangles.empty()) {
    std::vector<float> positions;
    for (const Rectangle& rectangle : rectangles) {
      for (const auto& corner : rectangle.corners) {
        positions.insert(positions.end(), corner.begin(), corner.end());
      }
    }
    const int positionView =
        buffer.addView(views, positions.data(), positions.size() * sizeof(float), ARRAY_BUFFER, 12);
    const int texcoordView = buffer.addView(views, TEXCOORDS, sizeof TEXCOORDS, ARRAY_BUFFER);
    const int indexView =
        buffer.addView(views, QUAD_INDICES, sizeof QUAD_INDICES, ELEMENT_ARRAY_BUFFER);
    // One texture-coordinate and one index accessor serve every rectangle.
    accessors.push_back({{"bufferView", texcoordView},
                         {"componentType", COMPONENT_FLOAT},
                         {"count", 4},
                         {"type", "VEC2"}});
    accessors.push_back({{"bufferView", indexView},
                         {"componentType", COMPONENT_UNSIGNED_SHORT},
                         {"count", 6},
                         {"type", "SCALAR"}});
    document["samplers"] = json::array({{{"magFilter", FILTER_LINEAR},
                                         {"minFilter", FILTER_LINEAR_MIPMAP_NEAREST},
                                         {"wrapS", WRAP_CLAMP_TO_EDGE},
                                         {"wrapT", WRAP_CLAMP_TO_EDGE}}});

    for (std::size_t t = 0; t < rectangles.size(); ++t) {
      const Rectangle& rectangle = rectangles[t];
      const std::string& name = rectangle.name;
      json min = json::array(), max = json::array();
      for (int axis = 0; axis < 3; ++axis) {
        float low = rectangle.corners[0][axis], high = low;
        for (const auto& corner : rectangle.corners) {
          low = std::min(low, corner[axis]);
          high = std::max(high, corner[axis]);
        }
        min.push_back(double(low));
        max.push_back(double(high));
      }
      accessors.push_back({{"bufferView", positionView},
                           {"byteOffset", 48 * t},
                           {"componentType", COMPONENT_FLOAT},
                           {"count", 4},
                           {"type", "VEC3"},
                           {"min", min},
                           {"max", max}});
      const int imageView = buffer.addView(views, rectangle.image.data(), rectangle.image.size());
      images.push_back({{"name", name},
                        {"bufferView", imageView},
                        {"mimeType", rectangle.cutOut ? "image/png" : "image/jpeg"}});
      texturesJson.push_back({{"sampler", 0}, {"source", t}});
      json material = {{"name", name},
                       {"pbrMetallicRoughness",
                        {{"baseColorTexture", {{"index", t}}}, {"metallicFactor", 0.0}}},
                       {"extensions", {{"KHR_materials_unlit", json::object()}}},
                       {"doubleSided", rectangle.cutOut}};
      // The cut-out's texels are either opaque or transparent: the default cutoff of one half
      // tells them apart without sorting the objects as blending would need.
      if (rectangle.cutOut) material["alphaMode"] = "MASK";
      materials.push_back(std::move(material));
      meshes.push_back({{"name", name},
                        {"primitives",
                         {{{"attributes", {{"POSITION", accessors.size() - 1}, {"TEXCOORD_0", 0}}},
                           {"indices", 1},
                           {"material", t},
                           {"mode", 4}}}}});
      nodes.push_back({{"name", name}, {"mesh", t}});
    }
    document["extensionsUsed"] = {"KHR_materials_unlit"};
    document["meshes"] = std::move(meshes);
    document["materials"] = std::move(materials);
    document["textures"] = std::move(texturesJson);
    document["images"] = std::move(images);
    document["accessors"] = std::move(accessors);
    document["bufferViews"] = std::move(views);
    buffer.bytes().resize((buffer.bytes().size() + 3) & ~std::size_t(3), 0);
    document["buffers"] = json::array({{{"byteLength", buffer.bytes().size()}}});
  }

  nodes.push_back(cameraNode(scene));
  json sceneNodes = json::array();
  for (std::size_t n = 0; n < nodes.size(); ++n) sceneNodes.push_back(n);
  document["nodes"] = std::move(nodes);
  document["cameras"] =
      json::array({{{"type", "perspective"}, {"perspective", perspective(scene)}}});
  document["scenes"] = json::array({{{"name", "Tour Into the Picture"}, {"nodes", sceneNodes}}});
  return document;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

// The GLB container: header, JSON chunk padded with spaces, BIN chunk (when there is one),
// already padded with zeros to four bytes. False when it would not fit 32-bit lengths.
bool packGlb(const std::string& text, const std::vector<std::uint8_t>& bin,
             std::vector<std::uint8_t>& out) {
  const std::size_t jsonLength = (text.size() + 3) & ~std::size_t(3);
  const std::size_t total = 12 + 8 + jsonLength + (bin.empty() ? 0 : 8 + bin.size());
  if (total > 0xFFFFFFFFu) return false;
  out.reserve(total);
  appendWord(out, GLB_MAGIC);
  appendWord(out, GLB_VERSION);
  appendWord(out, std::uint32_t(total));
  appendWord(out, std::uint32_t(jsonLength));
  appendWord(out, CHUNK_JSON);
  out.insert(out.end(), text.begin(), text.end());
  out.resize(20 + jsonLength, ' ');
  if (!bin.empty()) {
    appendWord(out, std::uint32_t(bin.size()));
    appendWord(out, CHUNK_BIN);
    out.insert(out.end(), bin.begin(), bin.end());
  }
  return true;
}

}  // namespace

bool writeGltf(const char* path, const TipScene& scene) {
  if (path == nullptr || *path == '\0' || !exportable(scene)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  std::vector<Rectangle> rectangles;
  if (!addWalls(scene, rectangles) || !addObjects(scene, rectangles)) return false;

  std::vector<std::uint8_t> file;
  try {
    BinaryBuffer buffer;
    const json document = buildDocument(scene, rectangles, buffer);
    if (!packGlb(document.dump(), buffer.bytes(), file)) {
      setStatus(STATUS_INVALID_ARGUMENT);
      return false;
    }
  } catch (const std::bad_alloc&) {
    fatalOutOfMemory();
  } catch (const json::exception&) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }

  AtomicFileWriter writer;
  if (!writer.open(path) || !writer.write(file.data(), file.size()) || !writer.commit()) {
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  return true;
}

}  // namespace vorn
