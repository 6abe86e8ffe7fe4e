// Keeps the software OpenGL driver loaded until the test process ends, so that the leak checker
// can still name the driver library (listed among the system suppressions) behind what it leaves.
#pragma once

#include <dlfcn.h>

namespace vorn::testing {

// Mesa opens its driver by this path and closes it with the last display connection; opened
// once more with RTLD_NODELETE it stays mapped.
inline void keepGlDriverLoaded() {
  static const bool kept = [] {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
      dlopen(path, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
  }();
  (void)kept;
}

}  // namespace vorn::testing
