// The Khronos glTF validator run from the tests through Node.js, with the package installed by
// scripts/setup.sh inside the project.
#pragma once

#include <string>

namespace vorn::testing {

struct GltfValidation {
  bool ran = false;  // false: the validator could not be run; `failure` says why
  std::string failure;
  int errors = 0, warnings = 0, infos = 0, hints = 0;
  std::string messages;  // one line per issue: severity, code, pointer, message
};

// Validates one .glb or .gltf file.
GltfValidation validateGltf(const std::string& path);

}  // namespace vorn::testing
