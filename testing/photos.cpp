// Where the shared photographs are.
#include "testing/photos.h"

#include <filesystem>

namespace vorn::testing {

// The folder shared/data/photos beside the project's root, or beside a folder above it (a git
// worktree of the project sits one level deeper than its main checkout).
std::string photosDir() {
  const std::filesystem::path root(VORN_SOURCE_DIR);
  for (std::filesystem::path up = root.parent_path(); !up.empty(); up = up.parent_path()) {
    const std::filesystem::path photos = up / "shared" / "data" / "photos";
    if (std::filesystem::is_directory(photos)) return photos.string();
    if (up == up.root_path()) break;
  }
  return (root.parent_path() / "shared" / "data" / "photos").string();
}

std::string photoPath(const std::string& name) { return photosDir() + "/" + name; }

}  // namespace vorn::testing
