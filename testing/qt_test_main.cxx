// main() of the GUI test executables: one QApplication for all the cases of the binary, and
// every test started from a clean processing context.
#include <QApplication>
#include <gtest/gtest.h>

#include "testing/context_reset_listener.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vorn::testing::installContextResetListener();
  // Listing the cases (CTest's discovery) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
