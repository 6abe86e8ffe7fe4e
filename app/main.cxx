// The program vorn-rador: the application over the files named on its command line (photographs
// to add, or one project to open).
#include <QApplication>

#include "app/main_window.h"
#include "core/parallel.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vorn-rador"));
  QGuiApplication::setDesktopFileName(QStringLiteral("vorn-rador"));
  vorn::setThreadCount(0);  // the stages of a run use every processor
  return vorn::runApplication(QCoreApplication::arguments().mid(1));
}
