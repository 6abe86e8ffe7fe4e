// The callbacks of the processing context.
#include "core/callbacks.h"

#include <utility>

#include "core/status.h"

namespace vorn {

namespace {
// An empty function stands for "no hook" and is tested before each call, since calling an empty
// std::function throws.
ShowImageCallback showImageCallback;
ProgressCallback progressCallback;
EditPolygonsCallback editPolygonsCallback;
}  // namespace

void setShowImageCallback(ShowImageCallback callback) { showImageCallback = std::move(callback); }
void setProgressCallback(ProgressCallback callback) { progressCallback = std::move(callback); }
void setEditPolygonsCallback(EditPolygonsCallback callback) {
  editPolygonsCallback = std::move(callback);
}

bool showImage(const Image& image, const char* caption) {
  if (!showImageCallback) return true;
  return showImageCallback(image, caption);
}

void reportProgress(float percent) {
  if (progressCallback) progressCallback(percent);
}

bool editPolygons(TipScene& scene, Image& image, int finiteCount, int infiniteCount) {
  if (!editPolygonsCallback) {
    // The bare false gives no reason, so the status is left for the caller to take.
    setStatus(STATUS_INVALID_OPERATION);
    return false;
  }
  // The hook's answer is dropped: true below says that it ran, not that the user accepted the box.
  editPolygonsCallback(scene, image, finiteCount, infiniteCount);
  return true;
}

}  // namespace vorn
