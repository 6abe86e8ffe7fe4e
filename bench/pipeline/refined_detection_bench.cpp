// The refined detection of the six 640 x 480 shared photographs: milliseconds per photograph
// at each speed through the driver (and the original chain's), and the time of each refined
// stage on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/image_list.h"
#include "detect/edge_thresholding.h"
#include "detect/hemisphere_hough.h"
#include "detect/laplacian.h"
#include "detect/line_segment_detector.h"
#include "detect/line_support.h"
#include "detect/main_lines.h"
#include "detect/polar_hough.h"
#include "detect/refined_main_lines.h"
#include "detect/refined_vanishing_points.h"
#include "detect/vanishing_point_search.h"
#include "pipeline/image_preparation.h"
#include "pipeline/segment_source.h"
#include "pipeline/process_scene.h"
#include "scene/calibration.h"
#include "scene/refined_calibration.h"
#include "testing/photo_truth.h"
#include "testing/photos.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction of a millisecond, which short stages need when they are summed.
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> photoPaths() {
  std::vector<std::string> paths;
  for (const auto& truth : vorn::testing::readPhotoTruths()) {
    paths.push_back(vorn::testing::photoPath(truth.image + ".jpg"));
  }
  return paths;
}

// The whole detection of every photograph through the driver, refined or not: milliseconds
// per photograph, and how many photographs failed (the original chain gives up on some).
void runDriver(benchmark::State& state, bool refined) {
  const std::int32_t speed = std::int32_t(state.range(0));
  vorn::Settings settings;
  settings.computingSpeed = vorn::ComputingSpeed(speed);
  settings.refinedDetection = refined;
  // The settings are shared by the whole process; the end of this function puts the defaults back
  // for the benchmarks that follow.
  vorn::setSettings(settings);
  const std::vector<std::string> paths = photoPaths();
  std::vector<vorn::Image> photos;
  for (const std::string& path : paths) {
    photos.emplace_back(1, 1, 24);
    photos.back().loadImage(path.c_str());
  }
  vorn::TipScene scene;
  double milliseconds = 0;
  int failures = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter gives the failures of one pass over the photographs,
    // while milliseconds adds up over all passes.
    failures = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      state.PauseTiming();
      // The list holds one photograph at a time, and changing it is kept out of both clocks.
      vorn::imageList().clear();
      vorn::imageList().add(paths[i].c_str());
      state.ResumeTiming();
      const Clock::time_point start = Clock::now();
      // A failed photograph still adds its time and still counts in the divisor of the mean.
      if (!vorn::processScene(scene, vorn::PROCESS_DETECT)) ++failures;
      milliseconds += millisecondsSince(start);
      vorn::takeStatus();
    }
  }
  // 1200 ms over 2 passes of 6 photographs gives 100 ms. The benchmark's own time is for a whole
  // pass instead.
  state.counters["ms_per_photo"] = milliseconds / double(state.iterations()) / double(paths.size());
  state.counters["failures"] = failures;
  vorn::imageList().clear();
  vorn::setSettings(vorn::Settings{});
}

void RefinedDetection(benchmark::State& state) { runDriver(state, true); }
void OriginalDetection(benchmark::State& state) { runDriver(state, false); }

// What the stages before the refined ones hand over for one photograph at one speed.
struct Inputs {
  // Size of the working picture, after the halvings; gray, edges and the Hough arrays belong to
  // it.
  std::uint32_t width = 0, height = 0;
  std::uint32_t fullWidth = 0, fullHeight = 0;
  std::unique_ptr<std::uint8_t[]> fullGray;  // the photograph's own gray levels
  std::unique_ptr<std::uint8_t[]> gray, edges;
  // Both hold thetaCells x rhoCells cells: the raw votes and their high-pass filtered form.
  std::vector<std::uint32_t> accumulator, filtered;
  std::uint32_t thetaCells = 0, rhoCells = 0, filteredMaximum = 0;
};

// Runs the steps ahead of the refined stages once, untimed: gray conversion, halving, edge points,
// polar Hough transform and its filter. The full-size gray levels are kept aside for the segment
// detector.
Inputs prepare(const std::string& path, std::int32_t speed) {
  Inputs in;
  vorn::Image image(1, 1, 24);
  image.loadImage(path.c_str());
  // The gray conversion below is told to expect 24 bits per pixel, so the picture must have that
  // form first.
  image.convertToRgb24();
  in.width = image.width, in.height = image.height;
  in.gray.reset(new std::uint8_t[std::size_t(in.width) * in.height]);
  (void)vorn::convertToGray(in.gray.get(), image.pixels.get(), in.width, in.height, 24);
  // Size and gray levels are saved here because the halving loop overwrites width, height and
  // gray.
  in.fullWidth = in.width, in.fullHeight = in.height;
  in.fullGray.reset(new std::uint8_t[std::size_t(in.width) * in.height]);
  std::copy_n(in.gray.get(), std::size_t(in.width) * in.height, in.fullGray.get());
  // One halving per speed step: at speed 2 a 640 x 480 photograph becomes 320 x 240, then 160 x
  // 120.
  for (std::int32_t i = 0; i < speed; ++i) {
    // A separate buffer, because the old picture is the source while the half is written; the move
    // then frees the old one.
    std::unique_ptr<std::uint8_t[]> halved;
    (void)vorn::halveGray(halved, in.width, in.height, in.gray.get(), in.width, in.height);
    in.gray = std::move(halved);
  }
  // Taken after the halvings, so the buffers below fit the working picture.
  const std::size_t pixels = std::size_t(in.width) * in.height;
  std::vector<float> floats(pixels);
  std::vector<std::uint8_t> crossings(pixels);
  // Room for the case that every pixel is an edge point; count tells how many entries are used.
  std::vector<vorn::EdgePoint> points(pixels);
  std::size_t count = 0;
  (void)vorn::bytesToFloats(floats.data(), in.gray.get(), in.width, in.height);
  (void)vorn::simpleLaplacian(crossings.data(), in.gray.get(), in.width, in.height);
  (void)vorn::thresholdSimple(in.edges, points.data(), count, crossings.data(), floats.data(), in.width,
                        in.height, vorn::Settings{}.highLevel);
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  // As many angle cells as the working picture has columns, so the angular resolution falls with
  // the speed setting too. polarHough fills in rhoCells, which is why the cell count is computed
  // after it.
  in.thetaCells = in.width;
  (void)vorn::polarHough(accumulator, in.rhoCells, maximum, points.data(), count, in.width, in.height,
                   in.thetaCells);
  const std::size_t cells = std::size_t(in.thetaCells) * in.rhoCells;
  // The raw votes are kept beside the filtered ones because extractSuppressedMainLines takes both.
  in.accumulator.assign(accumulator.get(), accumulator.get() + cells);
  in.filtered.resize(cells);
  (void)vorn::houghHighPass(in.filtered.data(), in.accumulator.data(), in.rhoCells, in.thetaCells,
                      in.filteredMaximum);
  return in;
}

// Each refined stage timed on its own, summed over the six photographs and given per photo:
// the line segments of the photograph (full resolution whatever the speed), their lines in the
// working picture with duplicates merged, the hemisphere of those lines, the refined search
// with the frame selection, and the refined calibration; beside them the Hough chain's
// suppressed main lines and their support on the working picture, which the segments replace.
void RefinedStages(benchmark::State& state) {
  const std::int32_t speed = std::int32_t(state.range(0));
  const vorn::Settings s;
  std::vector<Inputs> inputs;
  // All photographs are prepared before the loop, so loading and edge detection are in no timing.
  for (const std::string& path : photoPaths()) inputs.push_back(prepare(path, speed));
  // Slots 0 to 4 are the segment chain in running order, 5 and 6 the Hough chain; names below
  // follows the same order.
  double ms[7] = {};
  double segments = 0, houghLines = 0;
  for (auto _ : state) {
    for (const Inputs& in : inputs) {
      vorn::LineSegmentOptions options;
      // Chosen from the full size, so this stage does the same work at each speed.
      options.scale = vorn::segmentDetectionScale(in.fullWidth, in.fullHeight);
      options.minLength = vorn::MIN_SEGMENT_LENGTH;
      std::vector<vorn::LineSegment> found;
      Clock::time_point start = Clock::now();
      (void)vorn::detectLineSegments(found, in.fullGray.get(), in.fullWidth, in.fullHeight, options);
      ms[0] += millisecondsSince(start);
      start = Clock::now();
      // The factor takes full-size coordinates to the working picture: 1, 0.5 and 0.25 for speeds
      // 0, 1 and 2, so x = 400 becomes about 100 at speed 2.
      std::vector<vorn::SupportedLine> kept =
          vorn::segmentLines(found, std::ldexp(1.0, -speed), in.width, in.height);
      vorn::mergeDuplicateLines(kept);
      ms[1] += millisecondsSince(start);
      // Counts the lines left after merging, not the segments detected.
      segments += double(kept.size());
      // This conversion falls between two clocks and belongs to no stage. The search below gets
      // kept together with the hemisphere built from these lines, so kept must not change in
      // between.
      const std::vector<vorn::MainLine> lines = vorn::supportedMainLines(kept);
      std::unique_ptr<std::uint32_t[]> hemisphere;
      std::uint32_t maximum = 0;
      start = Clock::now();
      (void)vorn::hemisphereHough(hemisphere, maximum, lines.data(), nullptr,
                            std::uint32_t(lines.size()), s.elevationCells, s.azimuthCells,
                            s.filterWindowSize, in.width, in.height);
      ms[2] += millisecondsSince(start);
      vorn::RefinedVanishingPoints frame;
      start = Clock::now();
      const bool found3 = vorn::findRefinedVanishingPoints(
          frame, hemisphere.get(), kept, nullptr, s.elevationCells, s.azimuthCells,
          s.filterWindowSize, in.width, in.height, s.maxDistanceFromFiniteVp, s.infiniteVpAngle);
      ms[3] += millisecondsSince(start);
      vorn::RefinedCalibration calibration;
      start = Clock::now();
      // Without a found frame there is nothing to calibrate. Such a photograph adds almost no time
      // but still counts in the divisor, which lowers the calibration mean.
      if (found3) {
        (void)vorn::calibrateRefined(calibration, frame, kept, in.width, in.height, s.infiniteVpAngle);
      }
      ms[4] += millisecondsSince(start);

      // From here on the Hough chain works from the prepared inputs alone and uses nothing of the
      // segment stages above.
      std::vector<vorn::MainLine> main;
      std::vector<std::uint32_t> contributions;
      start = Clock::now();
      (void)vorn::extractSuppressedMainLines(main, contributions, in.filtered.data(),
                                       in.accumulator.data(), in.thetaCells, in.rhoCells,
                                       in.filteredMaximum, s.polarHoughThreshold);
      ms[5] += millisecondsSince(start);
      // Borrows the buffers of in, which outlive the call.
      vorn::SupportPicture picture;
      picture.edges = in.edges.get();
      picture.gray = in.gray.get();
      picture.width = in.width;
      picture.height = in.height;
      std::vector<vorn::SupportedLine> supported;
      start = Clock::now();
      (void)vorn::measureLineSupport(supported, main.data(), main.size(), picture);
      ms[6] += millisecondsSince(start);
      houghLines += double(supported.size());
      vorn::takeStatus();
    }
  }
  // Number of photographs handled, the divisor of every mean below: 10 iterations over 6
  // photographs give 60.
  const double runs = double(state.iterations()) * double(inputs.size());
  const char* names[7] = {"segments_ms",          "segment_lines_ms", "hemisphere_ms",
                          "search_ms",            "calibration_ms",   "hough_mainLines_ms",
                          "hough_support_ms"};
  for (int i = 0; i < 7; ++i) state.counters[names[i]] = ms[i] / runs;
  // Sum of the segment chain alone; the two Hough stages are left out, as the segments replace
  // them.
  state.counters["refined_stages_ms"] = (ms[0] + ms[1] + ms[2] + ms[3] + ms[4]) / runs;
  state.counters["segments"] = segments / runs;
  state.counters["hough_lines"] = houghLines / runs;
}

BENCHMARK(RefinedDetection)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(OriginalDetection)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// The benchmark's own time covers both chains and the steps between the clocks, so read the
// counters for the cost of a stage.
BENCHMARK(RefinedStages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
