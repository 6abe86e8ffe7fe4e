// Where the shared photographs are.
#include "testing/photos.h"

#include <filesystem>

namespace vorn::testing {

// The folder shared/ sits beside the project's root; a checkout nested one or more levels
// deeper (a worktree) finds it beside the nearest ancestor that has it.
std::string photosDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::path dir = fs::path(VORN_SOURCE_DIR); dir.has_parent_path() && dir != dir.parent_path();
       dir = dir.parent_path()) {
    const fs::path candidate = dir.parent_path() / "shared" / "data" / "photos";
    if (fs::is_directory(candidate, error)) return candidate.string();
  }
  return std::string(VORN_SOURCE_DIR) + "/../shared/data/photos";
}

std::string photoPath(const std::string& name) { return photosDir() + "/" + name; }

}  // namespace vorn::testing
