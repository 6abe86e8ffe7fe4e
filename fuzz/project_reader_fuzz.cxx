// Fuzz target: a project file opened as the main window opens one: read, then (when it brings
// a box) the textures cut out of its images, the scene drawn by the preview's geometry, and the
// box the polygons editor builds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/dialogs.h"
#include "app/display_copy.h"
#include "app/project_file.h"
#include "core/context.h"
#include "core/tip_scene.h"
#include "fuzz/fuzz_support.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"

namespace vorn::fuzz {
namespace {

// Every box answered at once, as if the user clicked its first button.
class SilentDialogs : public Dialogs {
 public:
  bool showMessageBox(QWidget*, const MessageBoxRequest&) override { return true; }
  FileChoice runFileChooser(QWidget*, const FileChooserRequest&) override { return {}; }
};

class ListedNames : public ProjectReaderHost {
 public:
  void imageListed(const std::string& name) override { names += name.size(); }
  void setViewChecks(bool, bool, bool) override {}
  std::size_t names = 0;
};

TipScene& theScene() {
  static TipScene scene;
  return scene;
}

}  // namespace
}  // namespace vorn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  static fuzz::SilentDialogs dialogs;
  setDialogs(&dialogs);
  fuzz::resetLibrary();
  fuzz::writeProjectImages(fuzz::scratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn;
  fuzz::resetLibrary();
  TipScene& scene = fuzz::theScene();
  clearScene(scene);
  const std::string path = (std::filesystem::path(fuzz::scratchFolder()) / "project.vmp").string();
  if (!fuzz::writeBytes(path, data, size)) return 0;

  ViewState view;
  fuzz::ListedNames host;
  const int result = readProject(path, scene, view, host);
  // The main window cuts the textures of an opened project that has a box, and shows them
  // when the project asks for it.
  if (result == PROJECT_OK && hasBoxGeometry(scene)) {
    setShowImageCallback(
        [](const Image& image, const char*) { return !makeDisplayCopy(image).isNull(); });
    processScene(scene, PROCESS_TEXTURES);
    takeStatus();
  }
  volatile double sink = fuzz::drawAsThePreview(scene, view.cameraPosition, view.cameraPitch,
                                                view.cameraYaw, view.alignToScene);
  // The box the polygons editor builds from the stored distances and rotation when it opens.
  TipSceneRecord edited = scene.record();
  buildBox(edited);
  sink = sink + edited.sceneVertices[7][2];
  (void)sink;
  // Nothing of this input outlives it, so that the fuzzer sees no growth it could take for a
  // leak.
  clearScene(scene);
  fuzz::resetLibrary();
  return 0;
}
