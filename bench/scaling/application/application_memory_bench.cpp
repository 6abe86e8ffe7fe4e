// The application's resident memory while it processes one wide photograph at Normal with every
// intermediate-result window asked for (argument 1) or none (0): the main window over the real
// pipeline, its viewers and its polygons editor (answered OK), as a user's Process makes them. Counters: the resident
// peak of the run (VmHWM, reset after the photograph was made), the resident memory once the
// run ended with its windows open, both in MB and per pixel of the photograph, and the number
// of viewers. Run under an X display (xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/image_viewer.h"
#include "app/main_window.h"
#include "core/context.h"
#include "core/image_list.h"
#include "core/settings.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace {

constexpr std::uint32_t WIDTH = 16384;
constexpr std::uint32_t HEIGHT = 4096;

// A field of /proc/self/status in kB.
double statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  }
  return 0.0;
}

// Makes the peak of the resident memory start again from what is resident now.
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The synthetic room seen by a wide camera, as a JPEG file.
std::string widePhotograph(const vorn::testing::TempDir& dir) {
  const std::string path = dir.file("wide-room.jpg");
  if (std::filesystem::exists(path)) return path;
  vorn::testing::SyntheticRoom room;
  vorn::testing::paintTiles(room);
  vorn::testing::SyntheticCamera camera;
  camera.width = WIDTH;
  camera.height = HEIGHT;
  camera.focalLength = vorn::testing::focalLengthForFov(90.0);
  camera.rotation = vorn::testing::cameraRotation(30.0, 15.0, 0.0);
  vorn::testing::renderRoom(room, camera, 1).saveImage(path.c_str());
  return path;
}

void ApplicationRun(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "application_memory_bench";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  static const vorn::testing::TempDir dir;
  const std::string photo = widePhotograph(dir);
  if (!vorn::initializeLibrary()) {
    state.SkipWithError("the library does not start");
    return;
  }
  vorn::installMainWindowCallbacks();
  vorn::setComputingSpeed(vorn::ComputingSpeed::NORMAL);
  vorn::setIntermediateResults(state.range(0) != 0 ? vorn::SHOW_ALL : 0);
  // Every modal window of the run (the polygons editor, a message) is answered OK.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->accept();
  });
  answer.start(200);
  double peak = 0.0, after = 0.0;
  std::size_t viewers = 0;
  for (auto _ : state) {
    vorn::TipScene scene;
    vorn::clearScene(scene);
    {
      vorn::MainWindow window(scene);
      window.show();
      QApplication::processEvents();
      resetResidentPeak();
      window.openFiles({QString::fromStdString(photo)});
      window.process();
      QApplication::processEvents();
      peak = statusKb("VmHWM");
      after = statusKb("VmRSS");
      viewers = vorn::imageViewers().size();
      vorn::closeAllImageViewers();
    }
    vorn::imageList().clear();
    vorn::destroyTextures(scene);
  }
  const double pixels = double(WIDTH) * HEIGHT;
  state.counters["peak_MB"] = peak / 1024.0;
  state.counters["peak_B_per_px"] = peak * 1024.0 / pixels;
  state.counters["held_MB"] = after / 1024.0;
  state.counters["viewers"] = double(viewers);
}

BENCHMARK(ApplicationRun)->ArgName("windows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
