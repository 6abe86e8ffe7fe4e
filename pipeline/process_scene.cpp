// The pipeline driver: for every image of the list, preparation, edges, lines, vanishing
// points and calibration, then the polygons editor and the textures, with progress reports.
#include "pipeline/process_scene.h"

#include <memory>

#include "core/callbacks.h"
#include "core/image_list.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/status.h"
#include "pipeline/detection_chain.h"
#include "pipeline/detection_front_end.h"
#include "pipeline/image_run.h"
#include "pipeline/intermediate_pictures.h"
#include "scene/scene_objects.h"
#include "scene/textures.h"

namespace vorn {

namespace {

constexpr const char* TEXTURE_CAPTIONS[POLYGON_COUNT] = {
    "Image %d : Background texture", "Image %d : Left wall texture",
    "Image %d : Right wall texture", "Image %d : Floor texture", "Image %d : Ceiling texture"};

void showTextures(const TipScene& scene, int number) {
  if (!showsIntermediate(SHOW_TEXTURES)) return;
  for (int i = 0; i < POLYGON_COUNT; ++i) {
    if (scene.textures[i]) {
      showImage(*scene.textures[i], formatCaption(TEXTURE_CAPTIONS[i], number).c_str());
    }
  }
}

}  // namespace

bool processScene(TipScene& scene, std::uint32_t flags, DetectionReport* report) {
  if (peekStatus() != STATUS_OK) return false;
  ImageList& images = imageList();
  const std::uint32_t count = std::uint32_t(images.count());
  // With several images the stages' large buffers serve every image, and go back at the end.
  const RetainedWorkMemory retained(count > 1);
  // One reading of the settings for the whole run: every image and every stage sees the same.
  const Settings settings = currentSettings();
  std::uint32_t total = 0;
  if (flags & PROCESS_DETECT) total += count * detectionSteps(settings);
  if (flags & PROCESS_EDIT_POLYGONS) total += count;
  if (flags & PROCESS_TEXTURES) total += count;
  RunProgress progress(total);

  if (flags & PROCESS_DETECT) resetSceneForDetection(scene);
  DetectionReport local;  // the infinite flags start at 1, 1, 1 for the whole run
  DetectionReport& result = report != nullptr ? *report : local;
  result = DetectionReport{};

  for (std::uint32_t index = 0; index < count; ++index) {
    Image& image = *images.entry(index);
    const int number = int(index) + 1;
    scene.imageWidth = std::int32_t(image.width);
    scene.imageHeight = std::int32_t(image.height);

    if (flags & PROCESS_DETECT) {
      const ImageRun run{settings, number, progress, images.camera(index)};
      const std::unique_ptr<DetectionChain> chain = makeDetectionChain(run);
      DetectionFrontEnd front(image, run);
      if (!front.run(chain->needsEdgePicture(), chain->needsEdgeStages()) ||
          !chain->run(front, scene, result)) {
        return false;
      }
    }

    bool texturesWanted = (flags & PROCESS_TEXTURES) != 0;
    if (flags & PROCESS_EDIT_POLYGONS) {
      int infinite = 0;
      for (const std::uint8_t flag : result.infinite) infinite += flag ? 1 : 0;
      // Without the callback, status 6 stays pending and this image gets no textures.
      if (!editPolygons(scene, image, 3 - infinite, infinite)) texturesWanted = false;
      progress.step();
    }

    if (texturesWanted) {
      if (!extractTextures(scene, image)) return false;
      // The objects were drawn over the photograph the scene ends with: the last one.
      if (index + 1 == count && !cutObjectTextures(scene, image)) return false;
      progress.step();
      showTextures(scene, number);
    }
  }
  return peekStatus() == STATUS_OK;
}

}  // namespace vorn
