// A strict reader of binary glTF files for the tests: checks the container's framing and gives
// the JSON document, the binary chunk and the data behind accessors and images.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorn::testing {

struct GlbFile {
  nlohmann::json document;
  std::vector<std::uint8_t> bin;  // empty when the file has no BIN chunk
  std::string jsonText;           // the JSON chunk as stored, padding included
};

// Reads and checks a GLB: magic, version 2, total length equal to the file size, a JSON chunk
// padded with spaces to 4 bytes, an optional BIN chunk padded with zeros, nothing after it.
// False with a description of the first fault in `error`.
bool readGlb(const std::string& path, GlbFile& glb, std::string& error);

// The float components of an accessor of component type FLOAT (count x components values).
std::vector<float> accessorFloats(const GlbFile& glb, int accessor);
// The integer values of an index accessor (unsigned byte, short or int).
std::vector<std::uint32_t> accessorIndices(const GlbFile& glb, int accessor);
// The bytes of a bufferView.
std::vector<std::uint8_t> bufferViewBytes(const GlbFile& glb, int view);

}  // namespace vorn::testing
