// The two ways from the shared front end's Hough maps to the vanishing points and the camera:
// the classic chain (the main lines of the polar Hough transform, the hemisphere search and its
// calibration) and the refined one (supported segments, an orthogonal frame and a calibration
// fitted to the lines). One is chosen per image from the run's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/tip_scene.h"
#include "detect/lines.h"
#include "pipeline/detection_front_end.h"
#include "pipeline/image_run.h"
#include "pipeline/process_scene.h"

namespace vorn {

class DetectionChain {
 public:
  virtual ~DetectionChain() = default;

  // Whether the chain reads the front end's gray levels and thresholded edges.
  virtual bool needsEdgePicture() const = 0;
  // Whether it reads the front end's edges, thresholding and Hough maps at all.
  virtual bool needsEdgeStages() const { return true; }

  // Main lines, hemisphere, vanishing points and calibration of one image whose front end has
  // run, each stage with its progress step and picture. The points, their infinite flags, the
  // working size and the image's lines go to `report`, the calibration to the scene. False with
  // the status of the failing stage.
  virtual bool run(DetectionFrontEnd& front, TipScene& scene, DetectionReport& report) = 0;
};

// The chain the settings ask for: the refined one with refinedDetection, else the classic one.
std::unique_ptr<DetectionChain> makeDetectionChain(const ImageRun& run);

// The stages both chains go through in the same way.

// Draws a chain's picture: `picture` receives a copy of `source` (the front end's drawing
// picture, 24-bit RGB of the working size) with the drawing over it.
using PictureDrawing = std::function<void(std::uint8_t* picture, const std::uint8_t* source)>;

// Fewer than 4 main lines: status 20, false. Otherwise the progress step and, when asked, the
// main lines picture with its caption.
[[nodiscard]] bool reportMainLines(const ImageRun& run, const DetectionFrontEnd& front,
                                   std::size_t lineCount,
                                   const PictureDrawing& draw);

// The weights the hemisphere and the search take: the contributions with
// useLineContributions, else none.
const std::uint32_t* lineWeights(const ImageRun& run,
                                 const std::vector<std::uint32_t>& contributions);

// The hemisphere accumulator of the lines, its progress step and picture.
[[nodiscard]] bool hemisphereStage(const ImageRun& run, const DetectionFrontEnd& front,
                                   const std::vector<MainLine>& lines, const std::uint32_t* weights,
                                   std::unique_ptr<std::uint32_t[]>& hemisphere);

// The progress step of the search and, when asked, the vanishing points picture with the
// points of `report` in its caption.
void reportVanishingPoints(const ImageRun& run, const DetectionFrontEnd& front,
                           const DetectionReport& report, const PictureDrawing& draw);

}  // namespace vorn
