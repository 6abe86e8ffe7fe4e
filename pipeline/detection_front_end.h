// The stages both detection chains share: the drawing picture, gray levels reduced by the
// computing speed, edges, thresholding, and the polar Hough transform with its high-pass filter,
// each with its progress step and intermediate picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image.h"
#include "detect/lines.h"
#include "pipeline/image_run.h"

namespace vorn {

// The polar accumulator of the edge points (thetaCells rows of rhoCells cells), its maximum and
// the maximum of its high-pass filter (the filtered copy is made where it is read).
struct PolarHoughMaps {
  std::unique_ptr<std::uint32_t[]> raw;
  std::uint32_t thetaCells = 0, rhoCells = 0;
  std::uint32_t rawMaximum = 0, filteredMaximum = 0;
};

class DetectionFrontEnd {
 public:
  DetectionFrontEnd(const Image& image, const ImageRun& run);

  // Runs every shared stage. With keepEdgePicture the gray levels and the thresholded edge map
  // stay for the chain after the thresholding; otherwise every work buffer goes as soon as the
  // next stage no longer needs it. False with the status of the failing stage.
  // Without edgeStages (a chain that reads neither the edges nor the Hough maps) the edges,
  // the thresholding and the Hough maps are made only as far as a picture asked for needs
  // them; their progress steps are reported all the same. Such a chain works on the
  // photograph's own gray levels (takeFullResolutionGray): at the photograph's own size they
  // are the front end's, which then stay for it.
  bool run(bool keepEdgePicture, bool edgeStages = true);

  // The working size, reduced by the computing speed.
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // The 24-bit RGB picture of the working size the chains draw on; made only when a drawing or
  // the reduced original is shown (a 1 x 1 placeholder otherwise). A 24-bit photograph at its
  // own size is its own drawing picture: no copy of it is made.
  const Image& drawing() const { return drawingIsImage_ ? image_ : drawing_; }
  const PolarHoughMaps& hough() const { return hough_; }
  // The high-pass filtered copy of the accumulator (thetaCells x rhoCells, into `filtered`,
  // replaced); false with status 5 when there is no accumulator.
  bool filteredHough(std::unique_ptr<std::uint32_t[]>& filtered) const;
  // Kept with keepEdgePicture: the gray levels and the thresholded edge map (0 or 1 per pixel).
  const std::uint8_t* gray() const { return gray_.get(); }
  const std::uint8_t* edges() const { return thresholded_.get(); }
  // The gray levels of the photograph itself, whatever the computing speed: image().width x
  // image().height bytes into `gray` (replaced). The front end's own are handed over when it
  // kept them (see run), so that they are made once; otherwise they are made here. False with
  // status 5 for a pixel format that has no gray levels.
  bool takeFullResolutionGray(std::unique_ptr<std::uint8_t[]>& gray);
  const Image& image() const { return image_; }

  void releaseEdgePicture();
  void releaseHough() { hough_ = PolarHoughMaps{}; }
  void releaseDrawing() {
    drawing_ = Image(1, 1, 24);
    drawingIsImage_ = false;
  }

 private:
  std::size_t pixelCount() const { return std::size_t(width_) * height_; }
  bool keepsGray() const { return keepEdgePicture_ || keepFullGray_; }
  void prepareDrawingPicture();
  bool prepareGray(bool floats);
  bool detectEdges();
  void showEdgeMap(const char* format);
  bool threshold();
  bool polarHoughMaps();
  void skipStages(int steps);

  const Image& image_;
  const ImageRun& run_;
  const Settings& settings_;
  std::uint32_t width_, height_;
  bool keepEdgePicture_ = false;
  bool keepFullGray_ = false;  // the gray levels, at the photograph's size, stay for the chain

  Image drawing_{1, 1, 24};
  bool drawingIsImage_ = false;
  std::unique_ptr<std::uint8_t[]> gray_;
  std::unique_ptr<std::uint8_t[]> fullGray_;  // gray_ kept for takeFullResolutionGray
  std::unique_ptr<float[]> floats_;
  std::unique_ptr<std::uint8_t[]> edgeMap_;
  std::unique_ptr<float[]> gradientX_, gradientY_;
  std::unique_ptr<std::uint8_t[]> thresholded_;
  std::vector<EdgePoint> points_;
  PolarHoughMaps hough_;
};

}  // namespace vorn
