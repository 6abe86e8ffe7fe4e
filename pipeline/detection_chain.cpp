// The choice of the chain and the stages both chains share.
#include "pipeline/detection_chain.h"

#include "core/status.h"
#include "detect/hemisphere_hough.h"
#include "detect/work_buffer.h"
#include "pipeline/classic_detection.h"
#include "pipeline/intermediate_pictures.h"
#include "pipeline/refined_detection.h"

namespace vorn {

namespace {
// Fewer main lines than this cannot give three vanishing points.
constexpr std::size_t MINIMUM_MAIN_LINES = 4;

// A chain's drawing over the front end's drawing picture, in a buffer the picture then shows
// as it is (black where a failed drawing left it).
std::unique_ptr<std::uint8_t[]> drawnPicture(const DetectionFrontEnd& front,
                                             const PictureDrawing& draw) {
  // The front end prepares its drawing picture only when the main lines or the vanishing points
  // are to be shown, so callers test showsIntermediate before coming here.
  auto picture = zeroedBuffer<std::uint8_t>(front.drawing().pixelBytes());
  // The drawing runs to its end here and is not stored, which is why the chains can pass lambdas
  // that capture their locals by reference.
  draw(picture.get(), front.drawing().pixels.get());
  return picture;
}
}  // namespace

// The classic chain keeps a reference to `run`, not a copy, so `run` must outlive the chain
// returned here.
std::unique_ptr<DetectionChain> makeDetectionChain(const ImageRun& run) {
  if (run.settings.refinedDetection) return std::make_unique<RefinedDetection>(run);
  return std::make_unique<ClassicDetection>(run);
}

bool reportMainLines(const ImageRun& run, const DetectionFrontEnd& front, std::size_t lineCount,
                     const PictureDrawing& draw) {
  // Tested before the progress step and the picture: 3 lines set the status and end the run, 4 go
  // on.
  if (lineCount < MINIMUM_MAIN_LINES) return setStatus(STATUS_NOT_ENOUGH_LINES), false;
  // The step is taken whether or not the picture is shown, so the progress count does not depend
  // on the display settings.
  run.progress.step();
  if (showsIntermediate(SHOW_MAIN_LINES)) {
    auto picture = drawnPicture(front, draw);
    showRgbPicture(
        picture, front.width(), front.height(),
        formatCaption("Image %d : Main lines after the polar Hough transform, %d lines, "
                      "threshold : %1.2f%s",
                      run.number, int(lineCount), double(run.settings.polarHoughThreshold),
                      run.zoom()));
  }
  return true;
}

const std::uint32_t* lineWeights(const ImageRun& run,
                                 const std::vector<std::uint32_t>& contributions) {
  // The pointer is into the caller's vector and is good only while that vector is neither changed
  // nor destroyed. Null stands for no weights.
  return run.settings.useLineContributions ? contributions.data() : nullptr;
}

bool hemisphereStage(const ImageRun& run, const DetectionFrontEnd& front,
                     const std::vector<MainLine>& lines, const std::uint32_t* weights,
                     std::unique_ptr<std::uint32_t[]>& hemisphere) {
  const Settings& settings = run.settings;
  const std::uint32_t lineCount = std::uint32_t(lines.size());
  std::uint32_t maximum = 0;
  // `maximum` is needed only for the picture and its caption; the search that follows gets the
  // accumulator alone.
  if (!hemisphereHough(hemisphere, maximum, lines.data(), weights, lineCount,
                       settings.elevationCells, settings.azimuthCells, settings.filterWindowSize,
                       front.width(), front.height())) {
    return false;
  }
  run.progress.step();
  if (showsIntermediate(SHOW_HEMISPHERE)) {
    // The accumulator is larger than the cell counts by the filter window less one in each
    // direction. With a window of 5 and 100 elevation cells, the picture is 104 cells along that
    // side; leaving the margin out would misplace every row after the first.
    const std::uint32_t margin = std::uint32_t(settings.filterWindowSize - 1);
    showCountsPicture(
        hemisphere.get(), std::uint32_t(settings.elevationCells) + margin,
        std::uint32_t(settings.azimuthCells) + margin, maximum,
        formatCaption("Image %d : Hough transform on the gaussian hemisphere, %d lines, max : %d",
                      run.number, int(lineCount), int(maximum)));
  }
  return true;
}

void reportVanishingPoints(const ImageRun& run, const DetectionFrontEnd& front,
                           const DetectionReport& report, const PictureDrawing& draw) {
  // Callers come here once the search has succeeded, so this step marks its end, and it counts
  // even when the return below skips the picture.
  run.progress.step();
  if (!showsIntermediate(SHOW_VANISHING_POINTS)) return;
  auto picture = drawnPicture(front, draw);
  // A nonzero infinite flag gives "I", zero gives "F".
  const auto type = [&](int i) { return report.infinite[i] ? "I" : "F"; };
  // Picks the numbers of point i in caption order: k = 0 is phi, 1 theta, 2 x and 3 y, so field(1,
  // 2) is the x of the second point. All come back as double to suit the %.2f fields.
  const auto field = [&](int i, int k) {
    const VanishingPoint& p = report.points[i];
    return double(k == 0 ? p.phi : k == 1 ? p.theta : k == 2 ? p.x : p.y);
  };
  // Each point takes five arguments, its type letter and then four numbers; they must stay in step
  // with the format string.
  showRgbPicture(
      picture, front.width(), front.height(),
      formatCaption("Image %d : Detected vanishing points %s(%.2f, %.2f, %.2f,%.2f) "
                    "%s(%.2f, %.2f, %.2f,%.2f) %s(%.2f, %.2f, %.2f,%.2f)%s",
                    run.number, type(0), field(0, 0), field(0, 1), field(0, 2), field(0, 3),
                    type(1), field(1, 0), field(1, 1), field(1, 2), field(1, 3), type(2),
                    field(2, 0), field(2, 1), field(2, 2), field(2, 3), run.zoom()));
}

}  // namespace vorn
