// main() of the GUI test executables: one QApplication for all the cases of the binary, whose
// windows the X server keeps the contents of for the tests that read the screen.
#include <QApplication>
#include <gtest/gtest.h>

#include "testing/screen_grab.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the cases (CTest's discovery) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  vorn::testing::keepWindowContents();
  return RUN_ALL_TESTS();
}
