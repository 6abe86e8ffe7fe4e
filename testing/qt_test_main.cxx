// main() of the GUI test executables: one QApplication for all the cases of the binary, every
// test started from a clean processing context, and windows whose contents the X server keeps
// for the tests that read the screen.
#include <QApplication>
#include <gtest/gtest.h>

#include "testing/context_reset_listener.h"
#include "testing/screen_grab.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vorn::testing::installContextResetListener();
  // Listing the cases (CTest's discovery) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  vorn::testing::keepWindowContents();
  return RUN_ALL_TESTS();
}
