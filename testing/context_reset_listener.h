// A GoogleTest listener that puts the processing context back to its start state before every
// test, so that no test sees the settings, callbacks, status or images another one left.
#pragma once

#include <gtest/gtest.h>

#include "core/context.h"

namespace vorn::testing {

class ContextResetListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { resetProcessingContext(); }
};

// Appends the listener to GoogleTest's; call after InitGoogleTest.
inline void installContextResetListener() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ContextResetListener);
}

}  // namespace vorn::testing
