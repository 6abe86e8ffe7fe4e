// Fuzz target: the whole pipeline (detection, the box, the textures) on a small picture of any
// content with any settings the option dialogs allow, checking what it hands the shell.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/display_copy.h"
#include "core/context.h"
#include "core/image_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pipeline_input.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  fuzz::resetLibrary();
  // The list's one entry, which every input then replaces by its own picture.
  const std::string path = (std::filesystem::path(fuzz::scratchFolder()) / "entry.bmp").string();
  Image(1, 1, 24).saveImage(path.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn;
  fuzz::resetLibrary();
  fuzz::PipelineInput input;
  if (!fuzz::decodePipelineInput(data, size, input)) return 0;
  const std::string entry = (std::filesystem::path(fuzz::scratchFolder()) / "entry.bmp").string();
  if (!imageList().add(entry.c_str())) std::abort();
  *imageList().entry(0) = std::move(input.picture);
  setSettings(input.settings);
  setIntermediateResults(input.intermediateResults);

  // What the shell is handed must be sound: pictures a viewer can show under a caption that
  // fits its buffer, and progress that only grows from 0 to 100.
  setShowImageCallback([](const Image& image, const char* caption) {
    if (caption == nullptr || std::strlen(caption) > 255 || makeDisplayCopy(image).isNull()) {
      std::abort();
    }
    return true;
  });
  float lastPercent = 0.0f;
  setProgressCallback([&lastPercent](float percent) {
    if (!(percent >= lastPercent && percent <= 100.0f)) std::abort();
    lastPercent = percent;
  });
  // As the command-line tool: the box is built at once, with the distances of the input.
  setEditPolygonsCallback([&input](TipScene& scene, Image&, int finite, int infinite) {
    if (finite + infinite != 3) std::abort();
    if (input.setDistances) {
      scene.backgroundDistance = input.distances[0];
      scene.leftWallDistance = input.distances[1];
      scene.rightWallDistance = input.distances[2];
      scene.floorDistance = input.distances[3];
      scene.ceilingDistance = input.distances[4];
    }
    buildBox(scene);
    return true;
  });

  static TipScene scene;
  clearScene(scene);
  const bool processed =
      processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES);
  const StatusCode status = takeStatus();
  if (processed != (status == STATUS_OK)) std::abort();
  if (processed && lastPercent != 100.0f) std::abort();
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  volatile double sink = fuzz::drawAsThePreview(scene, origin, 0.0f, 0.0f, true);
  (void)sink;
  // Nothing of this input outlives it, so that the fuzzer sees no growth it could take for a
  // leak.
  clearScene(scene);
  fuzz::resetLibrary();
  return 0;
}
