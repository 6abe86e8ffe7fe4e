// Where the shared photographs are.
#include "testing/photos.h"

namespace vorn::testing {

std::string photosDir() { return std::string(VORN_SOURCE_DIR) + "/../shared/data/photos"; }

std::string photoPath(const std::string& name) { return photosDir() + "/" + name; }

}  // namespace vorn::testing
