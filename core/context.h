// The processing context: status code, out-of-memory policy, settings, intermediate-result
// bits and callbacks, plus the start of the library and the return to its start state.
#pragma once

#include "core/callbacks.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/status.h"

namespace vorn {

// Starts the library: the out-of-memory handler in place and the context at its start state
// (resetProcessingContext).
[[nodiscard]] bool initializeLibrary();

// Puts the context back to its start state: no pending status, the default settings, no
// intermediate pictures, no callbacks, an empty image list and no focal override. The tool
// calls it once, the fuzz targets before every input, the test mains before every test.
void resetProcessingContext();

}  // namespace vorn
