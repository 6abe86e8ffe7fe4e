// Reading binary glTF files in the tests: the container framing, then accessors and views
// resolved against the binary chunk, with every range checked.
#include "testing/gltf_reader.h"

#include <cstring>
#include <stdexcept>

#include "testing/temp_dir.h"

namespace vorn::testing {

namespace {

// Loads a binary glTF file and hands out typed data from it. readGlb checks the framing from front
// to back and fills a GlbFile, which the accessor functions then take as input. Those look up the
// JSON document, turn an accessor and its bufferView into a byte range, check that range against
// the binary chunk and copy the values out. Framing faults come back as false with a text, whereas
// faults met while resolving accessors or views are thrown as exceptions.
std::uint32_t word(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[at + i]);
  return value;
}

// Returning false lets a check in readGlb set the message and leave in one statement.
bool fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Sizes of glTF's component type codes. An unknown code throws, because the result feeds the
// stride and range arithmetic.
int componentBytes(int componentType) {
  switch (componentType) {
    case 5120:
    case 5121:
      return 1;
    case 5122:
    case 5123:
      return 2;
    case 5125:
    case 5126:
      return 4;
    default:
      throw std::runtime_error("unknown component type");
  }
}

int componentsOf(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4") return 4;
  throw std::runtime_error("unknown accessor type " + type);
}

// Start of element i of an accessor inside the binary chunk, and its component layout.
struct AccessorLayout {
  // start is a byte offset into the binary chunk, and stride is the distance in bytes between the
  // starts of neighbouring elements.
  std::size_t start, stride;
  int count, components, componentType;
};

AccessorLayout layoutOf(const GlbFile& glb, int accessor) {
  const nlohmann::json& a = glb.document.at("accessors").at(accessor);
  const nlohmann::json& view = glb.document.at("bufferViews").at(a.at("bufferView").get<int>());
  AccessorLayout layout{};
  layout.componentType = a.at("componentType").get<int>();
  layout.components = componentsOf(a.at("type").get<std::string>());
  layout.count = a.at("count").get<int>();
  const std::size_t element = std::size_t(componentBytes(layout.componentType)) * layout.components;
  // A view without byteStride is tightly packed, so the element size serves as the stride: 12
  // bytes for a VEC3 of floats.
  layout.stride = view.value("byteStride", element);
  layout.start = view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
  const std::size_t viewEnd =
      view.value("byteOffset", std::size_t(0)) + view.at("byteLength").get<std::size_t>();
  // The last element needs only its own bytes, not a whole stride. Ten 12-byte elements at stride
  // 16 reach 9 * 16 + 12 = 156 bytes past the start. An empty accessor skips the test, which keeps
  // count - 1 from going negative.
  if (layout.count > 0 && layout.start + (layout.count - 1) * layout.stride + element > viewEnd)
    throw std::runtime_error("accessor runs past its bufferView");
  if (viewEnd > glb.bin.size()) throw std::runtime_error("bufferView runs past the BIN chunk");
  return layout;
}

}  // namespace

// Checks stop at the first fault, so after a false return glb may be partly filled.
bool readGlb(const std::string& path, GlbFile& glb, std::string& error) {
  const std::string bytes = readFileBytes(path);
  // 12 bytes of file header plus 8 of chunk header; the fixed-position reads below rely on them
  // being present.
  if (bytes.size() < 20) return fail(error, "file shorter than a GLB header and chunk");
  if (word(bytes, 0) != 0x46546C67) return fail(error, "bad magic");
  if (word(bytes, 4) != 2) return fail(error, "version is not 2");
  if (word(bytes, 8) != bytes.size()) return fail(error, "header length differs from file size");
  const std::uint32_t jsonLength = word(bytes, 12);
  if (word(bytes, 16) != 0x4E4F534A) return fail(error, "first chunk is not JSON");
  if (jsonLength % 4 != 0) return fail(error, "JSON chunk length not a multiple of 4");
  // The sum is done in size_t so that a huge stored length cannot wrap around and pass.
  if (20 + std::size_t(jsonLength) > bytes.size()) return fail(error, "JSON chunk truncated");
  glb.jsonText = bytes.substr(20, jsonLength);
  // Only spaces may follow the closing brace; padding with zeros or newlines is reported as a
  // fault.
  const std::size_t textEnd = glb.jsonText.find_last_not_of(' ');
  if (textEnd == std::string::npos || glb.jsonText[textEnd] != '}')
    return fail(error, "JSON chunk not padded with spaces after the document");
  try {
    glb.document = nlohmann::json::parse(glb.jsonText);
  } catch (const nlohmann::json::exception& e) {
    return fail(error, std::string("JSON does not parse: ") + e.what());
  }
  std::size_t at = 20 + jsonLength;
  // Clears what an earlier read into the same object left, since the BIN chunk is optional.
  glb.bin.clear();
  if (at < bytes.size()) {
    if (bytes.size() - at < 8) return fail(error, "stray bytes after the JSON chunk");
    const std::uint32_t binLength = word(bytes, at);
    if (word(bytes, at + 4) != 0x004E4942) return fail(error, "second chunk is not BIN");
    if (binLength % 4 != 0) return fail(error, "BIN chunk length not a multiple of 4");
    if (at + 8 + std::size_t(binLength) != bytes.size())
      return fail(error, "BIN chunk does not end the file");
    glb.bin.assign(bytes.begin() + std::ptrdiff_t(at + 8), bytes.end());
  }
  return true;
}

std::vector<float> accessorFloats(const GlbFile& glb, int accessor) {
  const AccessorLayout layout = layoutOf(glb, accessor);
  if (layout.componentType != 5126) throw std::runtime_error("accessor is not FLOAT");
  std::vector<float> values;
  for (int i = 0; i < layout.count; ++i) {
    for (int c = 0; c < layout.components; ++c) {
      float value;
      // memcpy is used because the offset need not be aligned for a float. The bytes are taken in
      // host order, which matches glTF on a little-endian machine.
      std::memcpy(&value, glb.bin.data() + layout.start + i * layout.stride + 4 * c, 4);
      values.push_back(value);
    }
  }
  return values;
}

std::vector<std::uint32_t> accessorIndices(const GlbFile& glb, int accessor) {
  const AccessorLayout layout = layoutOf(glb, accessor);
  const int size = componentBytes(layout.componentType);
  std::vector<std::uint32_t> values;
  for (int i = 0; i < layout.count; ++i) {
    // Zeroed first because a narrow index fills only the low bytes on a little-endian host: the
    // bytes 34 12 become 0x1234.
    std::uint32_t value = 0;
    std::memcpy(&value, glb.bin.data() + layout.start + i * layout.stride, std::size_t(size));
    values.push_back(value);
  }
  return values;
}

// A missing byteOffset counts as zero. The result is a copy, independent of glb.
std::vector<std::uint8_t> bufferViewBytes(const GlbFile& glb, int view) {
  const nlohmann::json& v = glb.document.at("bufferViews").at(view);
  const std::size_t offset = v.value("byteOffset", std::size_t(0));
  const std::size_t length = v.at("byteLength").get<std::size_t>();
  if (offset + length > glb.bin.size()) throw std::runtime_error("bufferView past the BIN chunk");
  return std::vector<std::uint8_t>(glb.bin.begin() + std::ptrdiff_t(offset),
                                   glb.bin.begin() + std::ptrdiff_t(offset + length));
}

}  // namespace vorn::testing
