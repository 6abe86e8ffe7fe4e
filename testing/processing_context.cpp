// Reset of the processing library's global state between tests.
#include "testing/processing_context.h"

#include "core/context.h"
#include "core/image_list.h"

namespace vorn::testing {

void resetProcessingContext(bool refinedDetection) {
  takeStatus();
  Settings settings;
  settings.refinedDetection = refinedDetection;
  setSettings(settings);
  setIntermediateResults(0);
  setShowImageCallback(nullptr);
  setProgressCallback(nullptr);
  setEditPolygonsCallback(nullptr);
  imageList().clear();
}

}  // namespace vorn::testing
