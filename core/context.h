// The processing context: status code, out-of-memory policy, settings, intermediate-result
// bits and callbacks, plus the start of the library.
#pragma once

#include "core/callbacks.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/status.h"

namespace vorn {

// Starts the library: the out-of-memory handler in place and the image list empty.
bool initializeLibrary();

}  // namespace vorn
