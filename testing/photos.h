// Paths of the real photographs used by end-to-end tests and benchmarks. Two of them are part
// of the repository (testing/data/photos) and so in every clone; the others are shared data
// beside the project (shared/data/photos), which a plain clone does not have: the tests that
// need those skip without them, or fail when VORN_REQUIRE_PHOTOS=1 (CI) asks for them.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vorn::testing {

// The repository's own photographs, building.jpg and leuvenA.jpg.
std::string bundledPhotosDir();
// The folder shared/data/photos beside the project's root, or beside a folder above it; where
// it would be when there is none.
std::string photosDir();
// A photograph (or the ground truth file) by file name: the repository's copy when it has
// one, else the shared folder's.
std::string photoPath(const std::string& name);
// Empty when the shared photographs are there; else a sentence naming the folder looked for.
std::string missingSharedPhotos();
// Whether VORN_REQUIRE_PHOTOS=1 turns their absence into a failure.
bool sharedPhotosRequired();

}  // namespace vorn::testing

// At the start of a test that needs the shared photographs: without them the test is skipped
// (or fails, when they are required) with a message naming the folder looked for.
#define VORN_SKIP_WITHOUT_SHARED_PHOTOS()                                            \
  do {                                                                               \
    const std::string vornMissingPhotos = ::vorn::testing::missingSharedPhotos();    \
    if (!vornMissingPhotos.empty()) {                                                \
      if (::vorn::testing::sharedPhotosRequired()) FAIL() << vornMissingPhotos;      \
      GTEST_SKIP() << vornMissingPhotos;                                             \
    }                                                                                \
  } while (false)
