// The shared front of the detection: preparation, edges, thresholding and the polar Hough maps.
#include "pipeline/detection_front_end.h"

#include <algorithm>

#include "core/callbacks.h"
#include "core/status.h"
#include "detect/edge_thresholding.h"
#include "detect/frei_chen.h"
#include "detect/laplacian.h"
#include "detect/polar_hough.h"
#include "detect/work_buffer.h"
#include "pipeline/image_preparation.h"
#include "pipeline/intermediate_pictures.h"

namespace vorn {

namespace {

bool simpleThreshold(const Settings& settings) {
  return settings.thresholdMode == ThresholdMode::SIMPLE;
}

// The photograph as 24-bit RGB, halved `count` times; what the drawings are made on. A 24-bit
// photograph is halved from its own pixels, without a full-size copy first.
Image reducedColourCopy(const Image& image, std::int32_t count) {
  const bool rgb = image.bitsPerPixel == 24;
  Image reduced(1, 1, 24);
  if (!rgb) {
    reduced = image;
    reduced.convertToRgb24();
  }
  const Image* source = rgb ? &image : &reduced;
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<std::uint8_t[]> halved;
    std::uint32_t w = 0, h = 0;
    // A 24-bit copy of a loaded image is a valid input: halving it cannot fail.
    (void)halveColour(halved, w, h, source->pixels.get(), source->width, source->height);
    reduced = Image(w, h, 24, std::move(halved));
    source = &reduced;
  }
  if (source == &image) return image;  // no halving: a copy
  return reduced;
}

// The gray levels of the image's pixels, at its own size.
bool imageGray(std::uint8_t* gray, const Image& image) {
  if (image.bitsPerPixel == 24 || image.bitsPerPixel == 32) {
    return convertToGray(gray, image.pixels.get(), image.width, image.height,
                         image.bitsPerPixel);
  }
  if (image.bytesPerPixel == 1) {
    // The gray levels of the colours the palette gives the index bytes.
    return paletteToGray(gray, image.pixels.get(), image.width, image.height,
                         image.palette.get(), image.paletteEntries(), image.paletteEntrySize());
  }
  return setStatus(STATUS_INVALID_ARGUMENT), false;
}

}  // namespace

DetectionFrontEnd::DetectionFrontEnd(const Image& image, const ImageRun& run)
    : image_(image), run_(run), settings_(run.settings), width_(image.width),
      height_(image.height) {}

bool DetectionFrontEnd::run(bool keepEdgePicture, bool edgeStages) {
  keepEdgePicture_ = keepEdgePicture;
  keepFullGray_ = !edgeStages && !keepEdgePicture && halvings(settings_) == 0;
  prepareDrawingPicture();
  if (showsIntermediate(SHOW_ORIGINAL)) {
    const Image& original = halvings(settings_) > 0 ? drawing_ : image_;
    showImage(original, run_.caption("Image %d : Original%s", run_.zoom()).c_str());
  }
  const bool hough =
      edgeStages || showsIntermediate(SHOW_POLAR_HOUGH) || showsIntermediate(SHOW_HIGH_PASS);
  const bool thresholded = hough || showsIntermediate(SHOW_THRESHOLDED_EDGES);
  const bool edges = thresholded || showsIntermediate(SHOW_LAPLACIAN_EDGES) ||
                     showsIntermediate(SHOW_GRADIENTS);
  // The gray levels as floats feed the Deriche filter and the magnitudes of the laplacian
  // thresholdings; the Frei-Chen gradients come from the bytes.
  const bool deriche = settings_.edgeFilter == EdgeFilter::DERICHE_LAPLACIAN;
  const bool laplacian = settings_.edgeFilter != EdgeFilter::FREI_CHEN;
  const bool floats = laplacian && (thresholded || (edges && deriche));
  if (!prepareGray(floats)) return false;
  if (edges && !detectEdges()) return false;
  if (thresholded && !threshold()) return false;
  bool done = true;
  if (hough) {
    done = polarHoughMaps();
  } else {
    // The stages no one reads: edges (1 step), thresholding (1) and the two Hough maps (2).
    skipStages((edges ? 0 : 1) + (thresholded ? 0 : 1) + 2);
  }
  if (keepFullGray_) fullGray_ = std::move(gray_);
  return done;
}

void DetectionFrontEnd::skipStages(int steps) {
  if (!keepEdgePicture_) thresholded_.reset();
  if (!keepsGray()) gray_.reset();
  floats_.reset();
  edgeMap_.reset();
  gradientX_.reset();
  gradientY_.reset();
  points_ = std::vector<EdgePoint>();
  for (int i = 0; i < steps; ++i) run_.progress.step();
}

bool DetectionFrontEnd::takeFullResolutionGray(std::unique_ptr<std::uint8_t[]>& gray) {
  if (fullGray_) {
    gray = std::move(fullGray_);
    return true;
  }
  auto levels = workBuffer<std::uint8_t>(std::size_t(image_.width) * image_.height);
  if (!imageGray(levels.get(), image_)) return false;
  gray = std::move(levels);
  return true;
}

bool DetectionFrontEnd::filteredHough(std::unique_ptr<std::uint32_t[]>& filtered) const {
  const PolarHoughMaps& maps = hough_;
  auto cells = workBuffer<std::uint32_t>(std::size_t(maps.thetaCells) * maps.rhoCells);
  std::uint32_t maximum = 0;
  if (!houghHighPass(cells.get(), maps.raw.get(), maps.rhoCells, maps.thetaCells, maximum)) {
    return false;
  }
  filtered = std::move(cells);
  return true;
}

void DetectionFrontEnd::releaseEdgePicture() {
  gray_.reset();
  thresholded_.reset();
}

// The picture the lines and points are drawn on: the reduced colour copy when the speed
// reduces the image, else the photograph itself as 24-bit RGB.
void DetectionFrontEnd::prepareDrawingPicture() {
  const bool drawn =
      showsIntermediate(SHOW_MAIN_LINES) || showsIntermediate(SHOW_VANISHING_POINTS);
  const bool reducedOriginal = halvings(settings_) > 0 && showsIntermediate(SHOW_ORIGINAL);
  if (!drawn && !reducedOriginal) return;
  drawingIsImage_ = halvings(settings_) == 0 && image_.bitsPerPixel == 24;
  if (!drawingIsImage_) drawing_ = reducedColourCopy(image_, halvings(settings_));
}

bool DetectionFrontEnd::prepareGray(bool floats) {
  gray_ = workBuffer<std::uint8_t>(pixelCount());
  if (!imageGray(gray_.get(), image_)) return false;
  run_.progress.step();
  for (std::int32_t i = 0; i < halvings(settings_); ++i) {
    std::unique_ptr<std::uint8_t[]> halved;
    if (!halveGray(halved, width_, height_, gray_.get(), width_, height_)) return false;
    gray_ = std::move(halved);
    run_.progress.step();
  }
  if (showsIntermediate(SHOW_GRAYSCALE)) {
    showGrayPicture(gray_, width_, height_,
                    run_.caption("Image %d : Grayscale version%s", run_.zoom()));
  }
  if (floats) {
    floats_ = workBuffer<float>(pixelCount());
    if (!bytesToFloats(floats_.get(), gray_.get(), width_, height_)) return false;
  }
  run_.progress.step();
  return true;
}

bool DetectionFrontEnd::detectEdges() {
  // The gray bytes are read by the simple laplacian and the Frei-Chen filter, and later only
  // by a chain that keeps the edge picture.
  const bool grayRead = keepsGray() || settings_.edgeFilter != EdgeFilter::DERICHE_LAPLACIAN;
  if (!grayRead) gray_.reset();
  switch (settings_.edgeFilter) {
    case EdgeFilter::DERICHE_LAPLACIAN:
      edgeMap_ = workBuffer<std::uint8_t>(pixelCount());
      if (!dericheLaplacian(edgeMap_.get(), floats_.get(), width_, height_,
                            settings_.dericheAlpha)) {
        return false;
      }
      showEdgeMap("Image %d : Edges map after a Deriche laplacian filter");
      break;
    case EdgeFilter::SIMPLE_LAPLACIAN:
      edgeMap_ = workBuffer<std::uint8_t>(pixelCount());
      if (!simpleLaplacian(edgeMap_.get(), gray_.get(), width_, height_)) return false;
      showEdgeMap("Image %d : Edges map after a simple laplacian filter");
      break;
    case EdgeFilter::FREI_CHEN:
      gradientX_ = workBuffer<float>(pixelCount());
      gradientY_ = workBuffer<float>(pixelCount());
      if (!freiChenGradients(gradientX_.get(), gradientY_.get(), gray_.get(), width_, height_)) {
        return false;
      }
      if (showsIntermediate(SHOW_GRADIENTS)) {
        showFloatPicture(gradientX_.get(), width_, height_,
                         run_.caption("Image %d : X Gradients after a Frei-Chen filter"));
        showFloatPicture(gradientY_.get(), width_, height_,
                         run_.caption("Image %d : Y Gradients after a Frei-Chen filter"));
      }
      break;
    default:
      return setStatus(STATUS_INVALID_ARGUMENT), false;
  }
  if (!keepsGray()) gray_.reset();
  run_.progress.step();
  return true;
}

void DetectionFrontEnd::showEdgeMap(const char* format) {
  if (showsIntermediate(SHOW_LAPLACIAN_EDGES)) {
    showBinaryPicture(edgeMap_, width_, height_, run_.caption(format));
  }
}

bool DetectionFrontEnd::threshold() {
  const bool simple = simpleThreshold(settings_);
  const bool gradients = settings_.edgeFilter == EdgeFilter::FREI_CHEN;
  const float low = settings_.lowLevel, high = settings_.highLevel;
  bool done;
  if (gradients) {
    done = simple ? thresholdGradientsSimple(thresholded_, points_,
                                             gradientX_.get(), gradientY_.get(), width_, height_,
                                             high)
                  : thresholdGradientsHysteresis(thresholded_, points_,
                                                 gradientX_.get(), gradientY_.get(), width_,
                                                 height_, low, high);
  } else if (simple) {
    done = thresholdSimple(thresholded_, points_, edgeMap_.get(),
                           floats_.get(), width_, height_, high);
  } else if (settings_.checkNeighbours) {
    done = thresholdHysteresisAllNeighbours(thresholded_, points_,
                                            edgeMap_.get(), floats_.get(), width_, height_, low,
                                            high);
  } else {
    done = thresholdHysteresis(thresholded_, points_, edgeMap_.get(),
                               floats_.get(), width_, height_, low, high);
  }
  floats_.reset();
  edgeMap_.reset();
  gradientX_.reset();
  gradientY_.reset();
  if (!done) return false;
  run_.progress.step();
  if (showsIntermediate(SHOW_THRESHOLDED_EDGES)) {
    const char* format = simple ? "Image %d : Edges map after simple thresholding"
                         : settings_.checkNeighbours && !gradients
                             ? "Image %d : Edges map after hysteresis thresholding and "
                               "checking of all neighbors"
                             : "Image %d : Edges map after hysteresis thresholding";
    showBinaryPicture(thresholded_, width_, height_, run_.caption(format));
  }
  return true;
}

bool DetectionFrontEnd::polarHoughMaps() {
  // The thresholded map, shown already, is not read by the Hough stages.
  if (!keepEdgePicture_) thresholded_.reset();
  PolarHoughMaps& maps = hough_;
  maps.thetaCells =
      settings_.angleResolution != 0 ? std::uint32_t(settings_.angleResolution) : width_;
  if (!polarHough(maps.raw, maps.rhoCells, maps.rawMaximum, points_.data(), points_.size(),
                  width_, height_, maps.thetaCells)) {
    return false;
  }
  run_.progress.step();
  if (showsIntermediate(SHOW_POLAR_HOUGH)) {
    showCountsPicture(maps.raw.get(), maps.rhoCells, maps.thetaCells, maps.rawMaximum,
                      formatCaption("Image %d : Polar Hough transform, %d points, max : %d",
                                    run_.number, int(points_.size()), int(maps.rawMaximum)));
  }
  points_ = std::vector<EdgePoint>();

  // Only the maximum of the high-pass filter is kept: its rows are filtered again where they
  // are read, so that a second accumulator is held only for its picture.
  if (!houghHighPassMaximum(maps.raw.get(), maps.rhoCells, maps.thetaCells,
                            maps.filteredMaximum)) {
    return false;
  }
  run_.progress.step();
  if (showsIntermediate(SHOW_HIGH_PASS)) {
    // Filtered row by row into the picture: no filtered copy of the accumulator is held.
    const std::uint32_t* raw = maps.raw.get();
    const std::uint32_t rhoCells = maps.rhoCells, thetaCells = maps.thetaCells;
    const auto filteredRow = [raw, rhoCells, thetaCells](std::uint32_t* out, std::uint32_t row) {
      if (row == 0 || row + 1 >= thetaCells) {
        std::fill_n(out, rhoCells, 0u);  // the first and last rows of the filter are 0
      } else {
        (void)houghHighPassRow(out, raw, rhoCells, row);
      }
    };
    showCountRowsPicture(
        filteredRow, rhoCells, thetaCells, maps.filteredMaximum,
        formatCaption("Image %d : High-pass filter of the polar Hough transform, max : %d",
                      run_.number, int(maps.filteredMaximum)));
  }
  return true;
}

}  // namespace vorn
