// main() of the test executables without a GUI: every test starts from a clean processing
// context.
#include <gtest/gtest.h>

#include "testing/context_reset_listener.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vorn::testing::installContextResetListener();
  return RUN_ALL_TESTS();
}
