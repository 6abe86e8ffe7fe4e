// The same bytes on any number of threads: every stage that runs side by side, and whole runs
// with their scene file and intermediate pictures, at 1 thread and at several, on a synthetic
// room and on a shared photograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/context.h"
#include "core/image_list.h"
#include "core/parallel.h"
#include "core/settings.h"
#include "detect/edge_thresholding.h"
#include "detect/frei_chen.h"
#include "detect/hemisphere_hough.h"
#include "detect/laplacian.h"
#include "detect/line_segment_detector.h"
#include "detect/line_support.h"
#include "detect/main_lines.h"
#include "detect/polar_hough.h"
#include "detect/refined_vanishing_points.h"
#include "pipeline/image_preparation.h"
#include "pipeline/process_scene.h"
#include "pipeline/segment_source.h"
#include "scene/box.h"
#include "scene/refined_calibration.h"
#include "scene/scene_file.h"
#include "testing/photos.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

// Odd counts give bands of unequal sizes; 16 more threads than bands in some stages.
constexpr int THREAD_COUNTS[] = {2, 3, 7, 16};

// The count is in elements, not bytes. Copying the raw memory makes the comparison stricter than
// ==: 0.0f and -0.0f differ, while two NaNs with the same bits agree. A struct is copied whole,
// with whatever padding it has.
template <typename T>
std::vector<std::uint8_t> bytesOf(const T* data, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + count * sizeof(T));
}

// Records the pixels only, so width and height are not part of what is compared.
std::vector<std::uint8_t> bytesOf(const Image& image) {
  return bytesOf(image.pixels.get(), image.pixelBytes());
}

// Everything the stages produce from one photograph, as bytes by name.
using Outputs = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Each stage reads outputs of earlier ones and records a copy of its own, so a difference that
// starts early can spread to many entries, and the first one in the list is the place to look. The
// checks are EXPECT rather than ASSERT because ASSERT returns without a value and so compiles only
// in a void function.
Outputs runStages(const Image& photo) {
  Outputs out;
  std::uint32_t w = photo.width, h = photo.height;
  // Widened before the multiplication, so that the product is not formed in 32 bits.
  const std::size_t pixels = std::size_t(w) * h;
  auto gray = std::make_unique<std::uint8_t[]>(pixels);
  EXPECT_TRUE(convertToGray(gray.get(), photo.pixels.get(), w, h, 24));
  out.emplace_back("gray", bytesOf(gray.get(), pixels));
  std::unique_ptr<std::uint8_t[]> halved, halvedColour;
  std::uint32_t hw = 0, hh = 0;
  EXPECT_TRUE(halveGray(halved, hw, hh, gray.get(), w, h));
  out.emplace_back("halved gray", bytesOf(halved.get(), std::size_t(hw) * hh));
  // This call writes hw and hh again, so the gray result has to be recorded before it.
  EXPECT_TRUE(halveColour(halvedColour, hw, hh, photo.pixels.get(), w, h));
  out.emplace_back("halved colour", bytesOf(halvedColour.get(), std::size_t(hw) * hh * 3));
  auto floats = std::make_unique<float[]>(pixels);
  EXPECT_TRUE(bytesToFloats(floats.get(), gray.get(), w, h));
  out.emplace_back("floats", bytesOf(floats.get(), pixels));

  auto deriche = std::make_unique<float[]>(pixels);
  EXPECT_TRUE(dericheResponse(deriche.get(), floats.get(), w, h, 1.0f));
  out.emplace_back("Deriche response", bytesOf(deriche.get(), pixels));
  auto dericheMap = std::make_unique<std::uint8_t[]>(pixels);
  EXPECT_TRUE(dericheLaplacian(dericheMap.get(), floats.get(), w, h, 1.0f));
  out.emplace_back("Deriche map", bytesOf(dericheMap.get(), pixels));
  auto simpleResponse = std::make_unique<std::int16_t[]>(pixels);
  EXPECT_TRUE(simpleLaplacianResponse(simpleResponse.get(), gray.get(), w, h));
  out.emplace_back("laplacian response", bytesOf(simpleResponse.get(), pixels));
  auto simpleMap = std::make_unique<std::uint8_t[]>(pixels);
  EXPECT_TRUE(simpleLaplacian(simpleMap.get(), gray.get(), w, h));
  out.emplace_back("laplacian map", bytesOf(simpleMap.get(), pixels));
  auto gx = std::make_unique<float[]>(pixels), gy = std::make_unique<float[]>(pixels);
  EXPECT_TRUE(freiChenGradients(gx.get(), gy.get(), gray.get(), w, h));
  out.emplace_back("gradients x", bytesOf(gx.get(), pixels));
  out.emplace_back("gradients y", bytesOf(gy.get(), pixels));

  // Every thresholding: its map and its points in order.
  auto points = std::make_unique<EdgePoint[]>(pixels);
  std::unique_ptr<std::uint8_t[]> map;
  std::size_t count = 0;
  // Arguments are evaluated before the call, so the thresholding passed as `done` has already
  // filled map, points and count when the body runs. The next thresholding writes to the same
  // three variables, which is why their contents are copied here at once.
  const auto keep = [&](const char* name, bool done) {
    EXPECT_TRUE(done) << name;
    out.emplace_back(std::string(name) + " map", bytesOf(map.get(), pixels));
    out.emplace_back(std::string(name) + " points", bytesOf(points.get(), count));
  };
  keep("hysteresis", thresholdHysteresis(map, points.get(), count, simpleMap.get(), floats.get(),
                                         w, h, 5.0f, 20.0f));
  keep("all neighbours",
       thresholdHysteresisAllNeighbours(map, points.get(), count, dericheMap.get(), floats.get(),
                                        w, h, 5.0f, 20.0f));
  keep("gradient hysteresis", thresholdGradientsHysteresis(map, points.get(), count, gx.get(),
                                                           gy.get(), w, h, 5.0f, 20.0f));
  keep("gradient simple",
       thresholdGradientsSimple(map, points.get(), count, gx.get(), gy.get(), w, h, 20.0f));
  // Has to stay the last use of keep: the map, points and count it leaves are the input of the
  // polar Hough and of the line support below.
  keep("simple", thresholdSimple(map, points.get(), count, simpleMap.get(), floats.get(), w, h,
                                 20.0f));
  {
    // The overload that fills a vector gets a map and a list of its own, so that the shared map,
    // points and count stay untouched for the stages below.
    std::vector<EdgePoint> list;
    std::unique_ptr<std::uint8_t[]> listMap;
    EXPECT_TRUE(thresholdHysteresis(listMap, list, simpleMap.get(), floats.get(), w, h, 5.0f,
                                    20.0f));
    out.emplace_back("hysteresis list", bytesOf(list.data(), list.size()));
  }

  // The accumulators of the simple thresholding's points, the lines, their support and the
  // hemisphere.
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t rhoCells = 0, maximum = 0, filteredMaximum = 0;
  EXPECT_TRUE(polarHough(accumulator, rhoCells, maximum, points.get(), count, w, h, w));
  // The last argument of polarHough, w, is the number of cells along the axis other than rho, so
  // the table holds w times rhoCells cells. The filtered table has the same size.
  const std::size_t cells = std::size_t(w) * rhoCells;
  out.emplace_back("polar Hough", bytesOf(accumulator.get(), cells));
  out.emplace_back("polar Hough maximum", bytesOf(&maximum, 1));
  auto filtered = std::make_unique<std::uint32_t[]>(cells);
  EXPECT_TRUE(houghHighPass(filtered.get(), accumulator.get(), rhoCells, w, filteredMaximum));
  out.emplace_back("high-pass", bytesOf(filtered.get(), cells));
  out.emplace_back("high-pass maximum", bytesOf(&filteredMaximum, 1));
  // This variant finds the maximum without a table to write filtered cells to. Its result is
  // compared between thread counts, not with filteredMaximum.
  std::uint32_t maximumAlone = 0;
  EXPECT_TRUE(houghHighPassMaximum(accumulator.get(), rhoCells, w, maximumAlone));
  out.emplace_back("high-pass maximum alone", bytesOf(&maximumAlone, 1));
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  EXPECT_TRUE(extractMainLines(lines, contributions, filtered.get(), accumulator.get(), w,
                               rhoCells, filteredMaximum, 0.2f));
  // Keeps the rest from passing on nothing: without lines, the support and hemisphere stages would
  // have little to disagree about. These lines are not recorded themselves, so a difference in
  // them can show only through the stages that read them.
  EXPECT_GE(lines.size(), 4u);
  {
    // Works from the unfiltered accumulator and takes only the maximum from the high-pass step, so
    // it needs filteredMaximum but not the filtered table.
    std::vector<MainLine> rowLines;
    std::vector<std::uint32_t> rowContributions;
    EXPECT_TRUE(extractHighPassMainLines(rowLines, rowContributions, accumulator.get(), w,
                                         rhoCells, filteredMaximum, 0.2f));
    out.emplace_back("high-pass lines", bytesOf(rowLines.data(), rowLines.size()));
    out.emplace_back("high-pass contributions",
                     bytesOf(rowContributions.data(), rowContributions.size()));
  }
  std::vector<SupportedLine> supported;
  // Holds plain pointers, so map and gray must stay alive and unchanged until measureLineSupport
  // returns. The edges are those of the simple thresholding.
  SupportPicture picture;
  picture.edges = map.get();
  picture.gray = gray.get();
  picture.width = w;
  picture.height = h;
  EXPECT_TRUE(measureLineSupport(supported, lines.data(), lines.size(), picture));
  out.emplace_back("supported lines", bytesOf(supported.data(), supported.size()));
  std::unique_ptr<std::uint32_t[]> hemisphere;
  std::uint32_t hemisphereMaximum = 0;
  EXPECT_TRUE(hemisphereHough(hemisphere, hemisphereMaximum, lines.data(), contributions.data(),
                              std::uint32_t(lines.size()), 600, 800, 5, w, h));
  // Each axis is longer than its cell count by the window size less one: a window of 5 adds 4,
  // which gives 604 times 804 = 485616 cells.
  out.emplace_back("hemisphere", bytesOf(hemisphere.get(), std::size_t(600 + 4) * (800 + 4)));
  out.emplace_back("hemisphere maximum", bytesOf(&hemisphereMaximum, 1));
  return out;
}

// The refined chain's stages on one photograph: the line segments at the working scale for its
// size and at full size, the hemisphere of their lines with the votes the search leaves, the
// search's frame and the calibration.
Outputs runRefinedStages(const Image& photo) {
  Outputs out;
  const std::uint32_t w = photo.width, h = photo.height;
  auto gray = std::make_unique<std::uint8_t[]>(std::size_t(w) * h);
  EXPECT_TRUE(convertToGray(gray.get(), photo.pixels.get(), w, h, 24));
  std::vector<LineSegment> segments;
  LineSegmentOptions full;
  full.scale = 1.0;
  EXPECT_TRUE(detectLineSegments(segments, gray.get(), w, h, full));
  // The full-size segments are only recorded; the lines further down are made after the second
  // detection.
  out.emplace_back("segments at full size", bytesOf(segments.data(), segments.size()));
  LineSegmentOptions options;
  options.scale = segmentDetectionScale(w, h);
  options.minLength = MIN_SEGMENT_LENGTH;
  EXPECT_TRUE(detectLineSegments(segments, gray.get(), w, h, options));
  out.emplace_back("segments", bytesOf(segments.data(), segments.size()));
  std::vector<SupportedLine> lines = segmentLines(segments, 1.0, w, h);
  // Merging must come before the next two steps: main and weights are both taken from the merged
  // list, and hemisphereHough reads them with the single count main.size(). The search later gets
  // lines and weights side by side as well, so the three have to stay in step.
  mergeDuplicateLines(lines);
  const std::vector<MainLine> main = supportedMainLines(lines);
  const std::vector<std::uint32_t> weights = supportCounts(lines);
  // A local object with the default values, so the sizes and angles passed below do not depend on
  // what the setters have changed.
  const Settings settings;
  std::unique_ptr<std::uint32_t[]> hemisphere;
  std::uint32_t maximum = 0;
  EXPECT_TRUE(hemisphereHough(hemisphere, maximum, main.data(), weights.data(),
                              std::uint32_t(main.size()), settings.elevationCells,
                              settings.azimuthCells, settings.filterWindowSize, w, h));
  RefinedVanishingPoints frame;
  EXPECT_TRUE(findRefinedVanishingPoints(frame, hemisphere.get(), lines, weights.data(),
                                         settings.elevationCells, settings.azimuthCells,
                                         settings.filterWindowSize, w, h,
                                         settings.maxDistanceFromFiniteVp,
                                         settings.infiniteVpAngle));
  // The same padding as in runStages: the cell count plus the window size less one along each
  // axis.
  const std::size_t cells = std::size_t(settings.elevationCells + settings.filterWindowSize - 1) *
                            std::size_t(settings.azimuthCells + settings.filterWindowSize - 1);
  out.emplace_back("hemisphere after the search", bytesOf(hemisphere.get(), cells));
  // The names repeat from one cluster to the next, which works because outputs are matched by
  // position and the name is only checked and reported.
  for (const DirectionCluster& cluster : frame.frame) {
    out.emplace_back("frame direction", bytesOf(cluster.direction.data(), 3));
    out.emplace_back("frame lines", bytesOf(cluster.lines.data(), cluster.lines.size()));
  }
  out.emplace_back("frame focal", bytesOf(&frame.focal, 1));
  RefinedCalibration calibration;
  EXPECT_TRUE(calibrateRefined(calibration, frame, lines, w, h, settings.infiniteVpAngle));
  out.emplace_back("rotation", bytesOf(calibration.rotation, 9));
  out.emplace_back("focal length", bytesOf(&calibration.focalLength, 1));
  out.emplace_back("cost", bytesOf(&calibration.cost, 1));
  for (const auto& list : calibration.lines) {
    out.emplace_back("axis lines", bytesOf(list.data(), list.size()));
  }
  return out;
}

// Compares outputs by name, reporting the first differing byte of each.
void expectSameOutputs(const Outputs& one, const Outputs& many, int threads) {
  // Fatal, because the loop indexes both lists with the same i. It leaves only this function, so
  // the caller still goes on to the next thread count.
  ASSERT_EQ(one.size(), many.size()) << threads << " threads";
  for (std::size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(one[i].first + " at " + std::to_string(threads) + " threads");
    EXPECT_EQ(one[i].first, many[i].first);
    // std::mismatch with three iterators reads as many bytes of the second range as the first one
    // has, so unequal sizes must stop here.
    ASSERT_EQ(one[i].second.size(), many[i].second.size());
    const auto differ = std::mismatch(one[i].second.begin(), one[i].second.end(),
                                      many[i].second.begin());
    // Not fatal, so the later outputs are compared too. The offset is in bytes: in an output of
    // 4-byte floats, byte 4097 belongs to element 1024.
    EXPECT_TRUE(differ.first == one[i].second.end())
        << "first difference at byte " << (differ.first - one[i].second.begin());
  }
}

// Resets the processing context around each test and sets the thread count to 0 afterwards,
// because both outlive a test: otherwise the last count tried, 16, would stay set for whatever
// runs next in the process.
class ThreadCount : public ::testing::Test {
 protected:
  void SetUp() override { resetProcessingContext(); }
  void TearDown() override {
    setThreadCount(0);
    resetProcessingContext();
  }

  // Runs `run` at 1 thread and at each of THREAD_COUNTS and compares every output with the
  // first.
  template <typename Run>
  static void expectSameOnAnyThreadCount(Run&& run) {
    // The run on one thread is the reference. `run` is called five times in all, once here and
    // once per entry of THREAD_COUNTS, so it has to start from the same input each time and carry
    // nothing over between calls.
    setThreadCount(1);
    const Outputs one = run();
    // Two empty lists would compare equal, so a run that records nothing is refused here.
    ASSERT_FALSE(one.empty());
    for (const int threads : THREAD_COUNTS) {
      setThreadCount(threads);
      expectSameOutputs(one, run(), threads);
    }
  }

  // Receives the rendered room and the scene files of the whole runs.
  testing::TempDir dir_;
};

Image syntheticRoom(std::uint32_t width = 640, std::uint32_t height = 480) {
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  testing::SyntheticCamera camera;
  camera.width = width, camera.height = height;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
  return testing::renderRoom(room, camera);
}

// The shared photograph, or an empty image when the folder is absent.
Image sharedPhoto() {
  const std::string path = testing::photoPath("P1020177.jpg");
  Image photo(1, 1, 24);
  // A picture 1 pixel wide marks the missing photograph, and the tests check for width == 1. A
  // file that exists but fails to load is treated the same way, with a new image returned whatever
  // loadImage did to this one.
  if (!std::filesystem::exists(path) || !photo.loadImage(path.c_str())) return Image(1, 1, 24);
  // The stages are called for 24 bits per pixel, so the photograph is brought to that depth first.
  photo.convertToRgb24();
  return photo;
}

// The room comes first so that its comparisons are made even without the photograph. GTEST_SKIP
// returns from the test, and failures recorded before it still count.
TEST_F(ThreadCount, EveryStageGivesTheSameBytes) {
  const Image room = syntheticRoom();
  expectSameOnAnyThreadCount([&] { return runStages(room); });
  const Image photo = sharedPhoto();
  if (photo.width == 1) GTEST_SKIP() << "the shared photographs are absent: " << testing::photosDir();
  expectSameOnAnyThreadCount([&] { return runStages(photo); });
}

// The picture with every level moved by up to `amplitude` at random (a fixed sequence): a
// gradient in nearly every cell.
Image withNoise(Image picture, int amplitude) {
  // The seed is fixed and the noise is applied once, before the runs, so that every thread count
  // reads the same pixels.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> offset(-amplitude, amplitude);
  for (std::size_t k = 0; k < picture.pixelBytes(); ++k) {
    // The sum is an int and is clamped before the cast: 250 + 12 = 262 becomes 255, where the cast
    // alone would wrap it to 6.
    picture.pixels[k] = std::uint8_t(std::clamp(picture.pixels[k] + offset(random), 0, 255));
  }
  return picture;
}

// A room large enough for many bands of rows and a reduced working copy (with noise, so that
// the cells with an orientation fill many bands too), the small room and the shared photograph.
TEST_F(ThreadCount, RefinedStagesGiveTheSameBytes) {
  for (const Image& room : {withNoise(syntheticRoom(1600, 1200), 12), syntheticRoom()}) {
    SCOPED_TRACE(std::to_string(room.width) + " x " + std::to_string(room.height) + " room");
    expectSameOnAnyThreadCount([&] { return runRefinedStages(room); });
  }
  const Image photo = sharedPhoto();
  if (photo.width == 1) GTEST_SKIP() << "the shared photographs are absent: " << testing::photosDir();
  expectSameOnAnyThreadCount([&] { return runRefinedStages(photo); });
}

// Whole runs through processScene with every intermediate picture, the textures and the scene
// file, for each edge filter and thresholding, the refined detection and the original chain,
// at Normal and at a reduced speed.
TEST_F(ThreadCount, WholeRunsGiveTheSameSceneFileAndPictures) {
  struct Case {
    int filter, threshold;
    bool checkNeighbours, refined;
    int speed;
  };
  // Five of the six pairs of filter 0 to 2 and threshold 0 to 1 appear; filter 0 with threshold 1
  // does not. Three cases are refined and three original, and only one switches the neighbour
  // check on.
  const Case cases[] = {{1, 1, false, true, 0},  {1, 1, false, false, 1},
                        {0, 0, false, true, 0},  {1, 0, true, false, 0},
                        {2, 0, false, true, 1},  {2, 1, false, false, 0}};
  std::vector<std::string> files;
  const Image room = syntheticRoom();
  // The runs take their pictures by path from the image list, so the room has to go through a
  // file. Fatal, since nothing below works without it.
  ASSERT_TRUE(room.saveImage(dir_.file("room.png").c_str()));
  files.push_back(dir_.file("room.png"));
  const std::string photo = testing::photoPath("P1020177.jpg");
  const bool photoPresent = std::filesystem::exists(photo);
  if (photoPresent) files.push_back(photo);

  for (const std::string& file : files) {
    for (const Case& c : cases) {
      SCOPED_TRACE(file + " filter " + std::to_string(c.filter) + " threshold " +
                   std::to_string(c.threshold) + (c.refined ? " refined" : " original") +
                   " speed " + std::to_string(c.speed));
      const auto run = [&] {
        // Comes before the setters, so that each run starts from the same state and then gets its
        // own case. The thread count was chosen by the caller before this point, so the reset must
        // leave it alone.
        resetProcessingContext();
        setRefinedDetection(c.refined);
        setEdgeFilter(EdgeFilter(c.filter));
        setThresholdMode(ThresholdMode(c.threshold));
        setCheckNeighbours(c.checkNeighbours);
        setComputingSpeed(ComputingSpeed(c.speed));
        setIntermediateResults(0x7FF);
        Outputs out;
        // Appends the pictures in the order they are shown, so a changed order fails as well. The
        // callback refers to this run's `out` and must not be called once the run has returned.
        setShowImageCallback([&](const Image& image, const char* caption) {
          out.emplace_back(caption, bytesOf(image));
          return true;
        });
        // Takes the place of an interactive edit: the box is built from the distances as they
        // stand, the same way in every run.
        setEditPolygonsCallback([](TipScene& scene, Image&, int, int) {
          buildBox(scene);
          return true;
        });
        EXPECT_TRUE(imageList().add(file.c_str()));
        TipScene scene;
        // The original chain does not find three points in every case: its failure, at the
        // same stage with the same status, is the result to compare then.
        const bool done =
            processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES);
        // Taken before writeSceneFile, so that the status is the one processScene left.
        const std::uint8_t result[] = {std::uint8_t(done), std::uint8_t(takeStatus())};
        out.emplace_back("result", bytesOf(result, 2));
        if (c.refined) {
          EXPECT_TRUE(done);
          EXPECT_GE(out.size(), 12u);  // a picture of every stage, the textures, the result
        }
        // A failed run adds no scene file entry, so if only some thread counts succeeded, the
        // number of outputs would differ too.
        if (done) {
          const std::string sceneFile = dir_.file("scene.vorn");
          EXPECT_TRUE(writeSceneFile(sceneFile, scene));
          std::ifstream in(sceneFile, std::ios::binary);
          // istreambuf_iterator delivers the raw characters without skipping white space, and {}
          // is the end-of-stream iterator.
          out.emplace_back("scene file", std::vector<std::uint8_t>(
                                             std::istreambuf_iterator<char>(in), {}));
        }
        return out;
      };
      expectSameOnAnyThreadCount(run);
    }
  }
  // Left to the end so that every case has run on the room by then.
  if (!photoPresent) GTEST_SKIP() << "the shared photographs are absent: " << testing::photosDir();
}

}  // namespace
}  // namespace vorn
