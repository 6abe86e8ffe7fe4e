// Where the photographs are.
#include "testing/photos.h"

#include <cstdlib>
#include <filesystem>

namespace vorn::testing {

namespace fs = std::filesystem;

std::string bundledPhotosDir() {
  return (fs::path(VORN_SOURCE_DIR) / "testing" / "data" / "photos").string();
}

// The folder shared/data/photos beside the project's root, or beside a folder above it (a git
// worktree of the project sits one level deeper than its main checkout).
std::string photosDir() {
  const fs::path root(VORN_SOURCE_DIR);
  for (fs::path up = root.parent_path(); !up.empty(); up = up.parent_path()) {
    const fs::path photos = up / "shared" / "data" / "photos";
    if (fs::is_directory(photos)) return photos.string();
    if (up == up.root_path()) break;
  }
  return (root.parent_path() / "shared" / "data" / "photos").string();
}

std::string photoPath(const std::string& name) {
  const fs::path bundled = fs::path(bundledPhotosDir()) / name;
  if (fs::is_regular_file(bundled)) return bundled.string();
  return photosDir() + "/" + name;
}

std::string missingSharedPhotos() {
  const std::string dir = photosDir();
  if (fs::is_directory(dir)) return {};
  return "needs the shared photographs, looked for in " + dir +
         " (and in shared/data/photos beside every folder above the project)";
}

bool sharedPhotosRequired() {
  const char* required = std::getenv("VORN_REQUIRE_PHOTOS");
  return required != nullptr && std::string(required) == "1";
}

}  // namespace vorn::testing
