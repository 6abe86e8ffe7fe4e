// Paths of the shared real photographs used by end-to-end tests and benchmarks.
#pragma once

#include <string>

namespace vorn::testing {

// The folder shared/data/photos beside the project's root, or beside a folder above it.
std::string photosDir();
// A photograph of that folder by file name.
std::string photoPath(const std::string& name);

}  // namespace vorn::testing
