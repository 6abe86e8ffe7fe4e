// The program vorn-rador: the application over the files named on its command line (photographs
// to add, or one project to open).
#include <QApplication>

#include "app/main_window.h"
#include "core/atomic_file.h"
#include "core/parallel.h"
#include "core/sleeping_waits.h"

int main(int argc, char** argv) {
  vorn::restartWithSleepingWaits(argv);
  // Ctrl-C or a SIGTERM during a save leaves no temporary file beside the file saved.
  vorn::installTemporaryFileRemovalOnSignals();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vorn-rador"));
  QGuiApplication::setDesktopFileName(QStringLiteral("vorn-rador"));
  vorn::setThreadCount(0);  // the stages of a run use every processor
  return vorn::runApplication(QCoreApplication::arguments().mid(1));
}
