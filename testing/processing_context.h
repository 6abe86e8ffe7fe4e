// A clean processing context for the tests of whole runs: the state every such test starts
// from and leaves behind.
#pragma once

#include "core/settings.h"

namespace vorn::testing {

// No pending status, the default settings (with `refinedDetection` as given), no intermediate
// pictures, no callbacks and an empty image list.
void resetProcessingContext(bool refinedDetection = Settings{}.refinedDetection);

}  // namespace vorn::testing
