// The program vorn-rador: starts the library and the main window in their order, opens the files
// named on the command line, runs the message loop, and destroys the scene's textures at its end.
#include <QApplication>
#include <QTimer>

#include "app/dialogs.h"
#include "app/icons.h"
#include "app/main_window.h"
#include "core/context.h"
#include "core/tip_scene.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vorn-rador"));
  QGuiApplication::setDesktopFileName(QStringLiteral("vorn-rador"));
  vorn::setOutOfMemoryHook(vorn::showOutOfMemory);

  if (!vorn::initializeLibrary()) {
    vorn::showStatusError(nullptr);
    return 1;
  }
  // The one scene of the run: empty, focal length 1.0 (the preview's near plane).
  vorn::TipScene scene;
  vorn::clearScene(scene);
  vorn::installMainWindowCallbacks();

  QApplication::setWindowIcon(vorn::applicationIcon());
  auto* window = new vorn::MainWindow(scene);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Image viewers may stay open: the program ends with the main window.
  QObject::connect(window, &QObject::destroyed, &application, [] { QCoreApplication::quit(); });
  window->show();

  const QStringList files = QCoreApplication::arguments().mid(1);
  if (!files.isEmpty()) {
    QTimer::singleShot(0, window, [window, files] { window->openFiles(files); });
  }
  const int code = QApplication::exec();
  vorn::destroyTextures(scene);
  return code;
}
