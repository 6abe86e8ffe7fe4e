// Start and reset of the processing library.
#include "core/context.h"

#include "core/focal_prior.h"
#include "core/image_list.h"

namespace vorn {

bool initializeLibrary() {
  // Comes first, so that an allocation failing during the reset already meets the handler.
  installOutOfMemoryHandler();
  resetProcessingContext();
  return true;
}

void resetProcessingContext() {
  // Called for its side effect: taking the status clears it.
  takeStatus();
  setSettings(Settings{});
  setIntermediateResults(0);
  setShowImageCallback(nullptr);
  setProgressCallback(nullptr);
  setEditPolygonsCallback(nullptr);
  imageList().clear();
  clearFocalOverride();
}

}  // namespace vorn
