// Start of the processing library.
#include "core/context.h"

#include "core/image_list.h"

namespace vorn {

bool initializeLibrary() {
  installOutOfMemoryHandler();
  return imageList().clear();
}

}  // namespace vorn
