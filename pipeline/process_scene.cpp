// The pipeline driver: for every image of the list, preparation, edges, lines, vanishing
// points and calibration, then the polygons editor and the textures, with progress reports.
#include "pipeline/process_scene.h"

#include <memory>
#include <vector>

#include "core/callbacks.h"
#include "core/image_list.h"
#include "core/settings.h"
#include "core/status.h"
#include "detect/edge_thresholding.h"
#include "detect/frei_chen.h"
#include "detect/hemisphere_hough.h"
#include "detect/laplacian.h"
#include "detect/line_support.h"
#include "detect/main_lines.h"
#include "detect/polar_hough.h"
#include "detect/refined_main_lines.h"
#include "detect/refined_vanishing_points.h"
#include "detect/segment_drawing.h"
#include "detect/vanishing_point_drawing.h"
#include "detect/vanishing_point_search.h"
#include "pipeline/image_preparation.h"
#include "pipeline/intermediate_pictures.h"
#include "scene/calibration.h"
#include "scene/refined_calibration.h"
#include "scene/textures.h"

namespace vorn {

namespace {

// Progress of a run: one step after each stage, reported as done / total x 100.
class RunProgress {
 public:
  explicit RunProgress(std::uint32_t total) : total_(total) {}
  void step() {
    ++done_;
    reportProgress(float(double(done_) / double(total_) * 100.0));
  }

 private:
  std::uint32_t total_;
  std::uint32_t done_ = 0;
};


// The photograph as 24-bit RGB, halved `speed` times; what the drawings are made on.
Image reducedColourCopy(const Image& image, std::int32_t speed) {
  Image copy = image;
  copy.convertToRgb24();
  for (std::int32_t i = 0; i < speed; ++i) {
    std::unique_ptr<std::uint8_t[]> halved;
    std::uint32_t w = 0, h = 0;
    halveColour(halved, w, h, copy.pixels.get(), copy.width, copy.height);
    copy = Image(w, h, 24, std::move(halved));
  }
  return copy;
}

// One image's detection chain. Work buffers live in the object and go with it on every path.
// With the refinedDetection setting the main lines are measured against the edges and the
// vanishing points and calibration come from the refined stages; otherwise the chain is the
// original one throughout.
class ImageDetection {
 public:
  ImageDetection(TipScene& scene, const Image& image, int number, RunProgress& progress,
                 DetectionReport& result)
      : scene_(scene), image_(image), number_(number), progress_(progress), result_(result),
        settings_(currentSettings()), refined_(settings_.refinedDetection),
        width_(image.width), height_(image.height) {}

  bool run() {
    prepareDrawingPicture();
    if (showsIntermediate(SHOW_ORIGINAL)) {
      const Image& original = halvings(settings_.computingSpeed) > 0 ? drawing_ : image_;
      showImage(original, caption("Image %d : Original%s", zoom()).c_str());
    }
    return prepareGray() && detectEdges() && threshold() && findLines() &&
           findVanishingPointsOfImage() && calibrate();
  }

 private:
  std::string caption(const char* format, const char* suffix) const {
    return formatCaption(format, number_, suffix);
  }
  const char* zoom() const { return zoomSuffix(halvings(settings_.computingSpeed)); }
  std::size_t pixelCount() const { return std::size_t(width_) * height_; }

  // The picture the lines and points are drawn on: the reduced colour copy when the speed
  // reduces the image, else the photograph itself as 24-bit RGB; made only when a drawing or
  // the reduced original will be shown.
  void prepareDrawingPicture() {
    const bool drawn = showsIntermediate(SHOW_MAIN_LINES) ||
                       showsIntermediate(SHOW_VANISHING_POINTS);
    const bool reducedOriginal =
        halvings(settings_.computingSpeed) > 0 && showsIntermediate(SHOW_ORIGINAL);
    if (drawn || reducedOriginal) {
      drawing_ = reducedColourCopy(image_, halvings(settings_.computingSpeed));
    }
  }

  bool prepareGray() {
    gray_.reset(new std::uint8_t[pixelCount()]);
    if (image_.bitsPerPixel == 24 || image_.bitsPerPixel == 32) {
      if (!convertToGray(gray_.get(), image_.pixels.get(), width_, height_,
                         image_.bitsPerPixel)) {
        return false;
      }
    } else if (image_.bytesPerPixel == 1) {
      // Index bytes are taken as gray levels; the palette is not consulted.
      std::copy_n(image_.pixels.get(), pixelCount(), gray_.get());
    } else {
      return setStatus(STATUS_INVALID_ARGUMENT), false;
    }
    progress_.step();
    for (std::int32_t i = 0; i < halvings(settings_.computingSpeed); ++i) {
      std::unique_ptr<std::uint8_t[]> halved;
      if (!halveGray(halved, width_, height_, gray_.get(), width_, height_)) return false;
      gray_ = std::move(halved);
      progress_.step();
    }
    if (showsIntermediate(SHOW_GRAYSCALE)) {
      showGrayPicture(gray_.get(), width_, height_,
                      caption("Image %d : Grayscale version%s", zoom()));
    }
    floats_.reset(new float[pixelCount()]);
    if (!bytesToFloats(floats_.get(), gray_.get(), width_, height_)) return false;
    progress_.step();
    return true;
  }

  bool detectEdges() {
    switch (settings_.edgeFilter) {
      case EdgeFilter::DERICHE_LAPLACIAN:
        edgeMap_.reset(new std::uint8_t[pixelCount()]);
        if (!dericheLaplacian(edgeMap_.get(), floats_.get(), width_, height_,
                              settings_.dericheAlpha)) {
          return false;
        }
        showEdgeMap("Image %d : Edges map after a Deriche laplacian filter");
        break;
      case EdgeFilter::SIMPLE_LAPLACIAN:
        edgeMap_.reset(new std::uint8_t[pixelCount()]);
        if (!simpleLaplacian(edgeMap_.get(), gray_.get(), width_, height_)) return false;
        showEdgeMap("Image %d : Edges map after a simple laplacian filter");
        break;
      case EdgeFilter::FREI_CHEN:
        gradientX_.reset(new float[pixelCount()]);
        gradientY_.reset(new float[pixelCount()]);
        if (!freiChenGradients(gradientX_.get(), gradientY_.get(), gray_.get(), width_,
                               height_)) {
          return false;
        }
        if (showsIntermediate(SHOW_GRADIENTS)) {
          showFloatPicture(gradientX_.get(), width_, height_,
                           caption("Image %d : X Gradients after a Frei-Chen filter", ""));
          showFloatPicture(gradientY_.get(), width_, height_,
                           caption("Image %d : Y Gradients after a Frei-Chen filter", ""));
        }
        break;
      default:
        return setStatus(STATUS_INVALID_ARGUMENT), false;
    }
    progress_.step();
    return true;
  }

  void showEdgeMap(const char* format) {
    if (showsIntermediate(SHOW_LAPLACIAN_EDGES)) {
      showBinaryPicture(edgeMap_.get(), width_, height_, caption(format, ""));
    }
  }

  bool threshold() {
    points_.reset(new EdgePoint[pixelCount()]);
    const bool simple = settings_.thresholdMode == ThresholdMode::SIMPLE;
    const float low = settings_.lowLevel, high = settings_.highLevel;
    bool done;
    if (settings_.edgeFilter == EdgeFilter::FREI_CHEN) {
      done = simple ? thresholdGradientsSimple(thresholded_, points_.get(), pointCount_,
                                               gradientX_.get(), gradientY_.get(), width_,
                                               height_, high)
                    : thresholdGradientsHysteresis(thresholded_, points_.get(), pointCount_,
                                                   gradientX_.get(), gradientY_.get(), width_,
                                                   height_, low, high);
    } else if (simple) {
      done = thresholdSimple(thresholded_, points_.get(), pointCount_, edgeMap_.get(),
                             floats_.get(), width_, height_, high);
    } else if (settings_.checkNeighbours) {
      done = thresholdHysteresisAllNeighbours(thresholded_, points_.get(), pointCount_,
                                              edgeMap_.get(), floats_.get(), width_, height_,
                                              low, high);
    } else {
      done = thresholdHysteresis(thresholded_, points_.get(), pointCount_, edgeMap_.get(),
                                 floats_.get(), width_, height_, low, high);
    }
    // The refined line support still needs the gray levels (for the gradient directions).
    if (!refined_) gray_.reset();
    floats_.reset();
    edgeMap_.reset();
    gradientX_.reset();
    gradientY_.reset();
    if (!done) return false;
    progress_.step();
    if (showsIntermediate(SHOW_THRESHOLDED_EDGES)) {
      const char* format = simple ? "Image %d : Edges map after simple thresholding"
                           : settings_.checkNeighbours && settings_.edgeFilter != EdgeFilter::FREI_CHEN
                               ? "Image %d : Edges map after hysteresis thresholding and "
                                 "checking of all neighbors"
                               : "Image %d : Edges map after hysteresis thresholding";
      showBinaryPicture(thresholded_.get(), width_, height_, caption(format, ""));
    }
    return true;
  }

  bool findLines() {
    const std::uint32_t thetaCells =
        settings_.angleResolution != 0 ? std::uint32_t(settings_.angleResolution) : width_;
    std::unique_ptr<std::uint32_t[]> accumulator;
    std::uint32_t rhoCells = 0, maximum = 0;
    if (!polarHough(accumulator, rhoCells, maximum, points_.get(), pointCount_, width_, height_,
                    thetaCells)) {
      return false;
    }
    progress_.step();
    if (showsIntermediate(SHOW_POLAR_HOUGH)) {
      showCountsPicture(accumulator.get(), rhoCells, thetaCells, maximum,
                        formatCaption("Image %d : Polar Hough transform, %d points, max : %d",
                                      number_, int(pointCount_), int(maximum)));
    }
    // The refined line support still needs the edge map.
    if (!refined_) thresholded_.reset();
    points_.reset();

    std::unique_ptr<std::uint32_t[]> filtered(new std::uint32_t[std::size_t(thetaCells) *
                                                                rhoCells]);
    std::uint32_t filteredMaximum = 0;
    if (!houghHighPass(filtered.get(), accumulator.get(), rhoCells, thetaCells,
                       filteredMaximum)) {
      return false;
    }
    progress_.step();
    if (showsIntermediate(SHOW_HIGH_PASS)) {
      showCountsPicture(
          filtered.get(), rhoCells, thetaCells, filteredMaximum,
          formatCaption("Image %d : High-pass filter of the polar Hough transform, max : %d",
                        number_, int(filteredMaximum)));
    }

    if (refined_) {
      if (!extractSuppressedMainLines(lines_, contributions_, filtered.get(), accumulator.get(),
                                      thetaCells, rhoCells, filteredMaximum,
                                      settings_.polarHoughThreshold) ||
          !supportLines()) {
        return false;
      }
    } else if (!extractMainLines(lines_, contributions_, filtered.get(), accumulator.get(),
                                 thetaCells, rhoCells, filteredMaximum,
                                 settings_.polarHoughThreshold)) {
      return false;
    }
    const std::uint32_t lineCount = std::uint32_t(lines_.size());
    if (lineCount < 4) return setStatus(STATUS_NOT_ENOUGH_LINES), false;
    progress_.step();
    if (showsIntermediate(SHOW_MAIN_LINES)) {
      std::vector<std::uint8_t> picture(drawing_.pixelBytes());
      if (refined_) {
        drawSupportedLines(picture.data(), drawing_.pixels.get(), width_, height_, supported_);
      } else {
        drawMainLines(picture.data(), drawing_.pixels.get(), width_, height_, lines_.data(),
                      contributions_.data(), maximum, lineCount);
      }
      showRgbPicture(
          picture.data(), width_, height_,
          formatCaption(
              "Image %d : Main lines after the polar Hough transform, %d lines, threshold : "
              "%1.2f%s",
              number_, int(lineCount), double(settings_.polarHoughThreshold), zoom()));
    }
    return true;
  }

  // The refined main lines: measured against the edge map and refitted; their supports become
  // their contributions. The edge map and the gray levels go once measured.
  bool supportLines() {
    SupportPicture picture;
    picture.edges = thresholded_.get();
    picture.gray = gray_.get();
    picture.width = width_;
    picture.height = height_;
    const bool done = measureLineSupport(supported_, lines_.data(), lines_.size(), picture);
    thresholded_.reset();
    gray_.reset();
    if (!done) return false;
    lines_ = supportedMainLines(supported_);
    contributions_ = supportCounts(supported_);
    return true;
  }

  // The refined search and calibration on the hemisphere of the supported lines; the records
  // and flags of the calibrated axes are the result of the search.
  bool findRefinedFrame(std::uint32_t* hemisphere, const std::uint32_t* weights) {
    RefinedVanishingPoints frame;
    if (!findRefinedVanishingPoints(frame, hemisphere, supported_, weights,
                                    settings_.elevationCells, settings_.azimuthCells,
                                    settings_.filterWindowSize, width_, height_,
                                    settings_.maxDistanceFromFiniteVp,
                                    settings_.infiniteVpAngle) ||
        !calibrateRefined(calibration_, frame, supported_, width_, height_,
                          settings_.infiniteVpAngle)) {
      return false;
    }
    std::copy_n(calibration_.points, 3, result_.points);
    std::copy_n(calibration_.infinite, 3, result_.infinite);
    return true;
  }

  bool findVanishingPointsOfImage() {
    const std::uint32_t* weights = settings_.useLineContributions ? contributions_.data() : nullptr;
    const std::uint32_t lineCount = std::uint32_t(lines_.size());
    std::unique_ptr<std::uint32_t[]> hemisphere;
    std::uint32_t maximum = 0;
    if (!hemisphereHough(hemisphere, maximum, lines_.data(), weights, lineCount,
                         settings_.elevationCells, settings_.azimuthCells,
                         settings_.filterWindowSize, width_, height_)) {
      return false;
    }
    progress_.step();
    if (showsIntermediate(SHOW_HEMISPHERE)) {
      const std::uint32_t margin = std::uint32_t(settings_.filterWindowSize - 1);
      showCountsPicture(
          hemisphere.get(), std::uint32_t(settings_.elevationCells) + margin,
          std::uint32_t(settings_.azimuthCells) + margin, maximum,
          formatCaption("Image %d : Hough transform on the gaussian hemisphere, %d lines, max : %d",
                        number_, int(lineCount), int(maximum)));
    }

    VpLineClusters clusters;
    if (refined_) {
      if (!findRefinedFrame(hemisphere.get(), weights)) return false;
    } else if (!findVanishingPoints(result_.points, result_.infinite, clusters, hemisphere.get(),
                                    lines_.data(), weights, lineCount, settings_.elevationCells,
                                    settings_.azimuthCells, settings_.filterWindowSize, width_,
                                    height_, settings_.maxDistanceFromFiniteVp,
                                    settings_.infiniteVpAngle,
                                    settings_.maxAngleFromInfiniteVp)) {
      return false;
    }
    progress_.step();
    if (showsIntermediate(SHOW_VANISHING_POINTS)) {
      std::vector<std::uint8_t> picture(drawing_.pixelBytes());
      if (refined_) {
        drawSegmentClusters(picture.data(), drawing_.pixels.get(), width_, height_, supported_,
                            calibration_.lines, result_.points, result_.infinite);
      } else {
        drawVanishingPoints(picture.data(), drawing_.pixels.get(), width_, height_,
                            result_.points, result_.infinite, clusters);
      }
      auto type = [&](int i) { return result_.infinite[i] ? "I" : "F"; };
      auto field = [&](int i, int k) {
        const VanishingPoint& p = result_.points[i];
        return double(k == 0 ? p.phi : k == 1 ? p.theta : k == 2 ? p.x : p.y);
      };
      showRgbPicture(
          picture.data(), width_, height_,
          formatCaption("Image %d : Detected vanishing points %s(%.2f, %.2f, %.2f,%.2f) "
                        "%s(%.2f, %.2f, %.2f,%.2f) %s(%.2f, %.2f, %.2f,%.2f)%s",
                        number_, type(0), field(0, 0), field(0, 1), field(0, 2), field(0, 3),
                        type(1), field(1, 0), field(1, 1), field(1, 2), field(1, 3), type(2),
                        field(2, 0), field(2, 1), field(2, 2), field(2, 3), zoom()));
    }
    drawing_ = Image(1, 1, 24);
    lines_.clear();
    contributions_.clear();
    supported_.clear();
    return true;
  }

  bool calibrate() {
    result_.workingWidth = width_;
    result_.workingHeight = height_;
    if (refined_) {
      scene_.focalLength = calibration_.focalLength;
      scene_.detectedFov = calibration_.detectedFov;
      std::copy_n(calibration_.rotation, 9, scene_.rotation);
    } else if (!calibrateCamera(scene_.record(), result_.points, result_.infinite, width_,
                                height_)) {
      return false;
    }
    progress_.step();
    return true;
  }

  TipScene& scene_;
  const Image& image_;
  const int number_;
  RunProgress& progress_;
  DetectionReport& result_;
  const Settings settings_;
  const bool refined_;
  std::uint32_t width_, height_;  // the working size, reduced by the computing speed

  Image drawing_{1, 1, 24};
  std::unique_ptr<std::uint8_t[]> gray_;
  std::unique_ptr<float[]> floats_;
  std::unique_ptr<std::uint8_t[]> edgeMap_;
  std::unique_ptr<float[]> gradientX_, gradientY_;
  std::unique_ptr<std::uint8_t[]> thresholded_;
  std::unique_ptr<EdgePoint[]> points_;
  std::size_t pointCount_ = 0;
  std::vector<MainLine> lines_;
  std::vector<std::uint32_t> contributions_;
  std::vector<SupportedLine> supported_;  // refined: the lines with their support
  RefinedCalibration calibration_;        // refined: the calibrated axes and their lines
};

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
  const std::int32_t speed = halvings(computingSpeed());
  std::uint32_t total = 0;
  if (flags & PROCESS_DETECT) total += count * std::uint32_t(speed + 10);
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
      ImageDetection stage(scene, image, number, progress, result);
      if (!stage.run()) return false;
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
      progress.step();
      showTextures(scene, number);
    }
  }
  return peekStatus() == STATUS_OK;
}

}  // namespace vorn
