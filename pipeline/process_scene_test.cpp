#include "pipeline/process_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/image_list.h"
#include "scene/box.h"
#include "testing/image_fixtures.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::SyntheticCamera;
using testing::SyntheticRoom;

// Every case starts from the defaults with nothing installed and an empty list, and leaves it so.
// These cases follow the original chain: the refined detection is off.
class ProcessScene : public ::testing::Test {
 protected:
  void SetUp() override { resetProcessingContext(), setRefinedDetection(false); }
  void TearDown() override { resetProcessingContext(); }

  // Adds a photograph to the image list through a file, as the application does.
  void addImage(const Image& image, const std::string& name = "photo.png") {
    const std::string path = dir_.file(name);
    ASSERT_TRUE(image.saveImage(path.c_str()));
    ASSERT_TRUE(imageList().add(path.c_str()));
  }

  // The editor's OK with the distances already in the scene: the box is built.
  static void installBoxBuildingEditor(int* calls = nullptr) {
    setEditPolygonsCallback([calls](TipScene& scene, Image&, int, int) {
      if (calls) ++*calls;
      buildBox(scene);
      return true;
    });
  }

  // The tiled room photographed by `camera` goes to the image list; the scene gets its true
  // calibration and box.
  void addCalibratedRoom(TipScene& scene, SyntheticRoom& room, const SyntheticCamera& camera) {
    testing::paintTiles(room);
    addImage(testing::renderRoom(room, camera));
    testing::putTrueCalibration(scene, room, camera);
    buildBox(scene);
  }

  testing::TempDir dir_;
};

// A room seen by a camera turned left and up: three finite vanishing points.
SyntheticCamera turnedCamera(std::uint32_t width, std::uint32_t height) {
  SyntheticCamera camera;
  camera.width = width;
  camera.height = height;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
  return camera;
}

Image roomPhotograph(const SyntheticCamera& camera) {
  SyntheticRoom room;
  testing::paintTiles(room);
  return testing::renderRoom(room, camera);
}

TEST_F(ProcessScene, EmptyListSucceedsAtOnceWithoutProgress) {
  int reports = 0;
  setProgressCallback([&](float) { ++reports; });
  TipScene scene;
  EXPECT_TRUE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES));
  EXPECT_EQ(reports, 0);
  // The detection reset still ran.
  EXPECT_EQ(scene.backgroundDistance, 100.0f);
}

TEST_F(ProcessScene, PendingStatusStopsBeforeAnything) {
  addImage(testing::makeRgbImage(8, 8, [](auto, auto) { return 0x808080u; }));
  setStatus(STATUS_BAD_FORMAT);
  TipScene scene;
  scene.leftWallDistance = 3.0f;
  EXPECT_FALSE(processScene(scene, PROCESS_DETECT));
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
  EXPECT_EQ(scene.leftWallDistance, 3.0f);
}

TEST_F(ProcessScene, ProgressCountsEveryStageOfEveryImage) {
  const Image photo = roomPhotograph(turnedCamera(320, 240));
  for (const char* name : {"a.png", "b.png", "c.png"}) addImage(photo, name);
  installBoxBuildingEditor();
  std::vector<float> reports;
  setProgressCallback([&](float percent) { reports.push_back(percent); });
  setComputingSpeed(ComputingSpeed::FAST);

  TipScene scene;
  ASSERT_TRUE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES))
      << statusMessage(takeStatus());
  // Three images at speed 1: 3 x (1 + 10) detection steps, 3 edits, 3 texture steps.
  ASSERT_EQ(reports.size(), 39u);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i], float(double(i + 1) / 39.0 * 100.0)) << i;
  }
  EXPECT_EQ(reports.back(), 100.0f);
}

// The settings are read once at the start of a run: one changed while it runs (from a callback)
// waits for the next run, also for the images still to come.
TEST_F(ProcessScene, SettingsChangedDuringARunWaitForTheNextRun) {
  const Image photo = roomPhotograph(turnedCamera(320, 240));
  for (const char* name : {"a.png", "b.png"}) addImage(photo, name);
  setComputingSpeed(ComputingSpeed::FAST);
  setIntermediateResults(SHOW_ORIGINAL);
  std::vector<float> reports;
  setProgressCallback([&](float percent) {
    reports.push_back(percent);
    setComputingSpeed(ComputingSpeed::VERY_FAST);
    setRefinedDetection(true);
  });
  std::vector<std::string> captions;
  std::vector<std::uint32_t> widths;
  setShowImageCallback([&](const Image& image, const char* caption) {
    captions.push_back(caption);
    widths.push_back(image.width);
    return true;
  });
  TipScene scene;
  DetectionReport report;
  ASSERT_TRUE(processScene(scene, PROCESS_DETECT, &report)) << statusMessage(takeStatus());
  EXPECT_EQ(reports.size(), 22u);
  EXPECT_EQ(reports.back(), 100.0f);
  EXPECT_EQ(captions, (std::vector<std::string>{"Image 1 : Original - Zoom 50%",
                                                "Image 2 : Original - Zoom 50%"}));
  EXPECT_EQ(widths, (std::vector<std::uint32_t>{160, 160}));
  EXPECT_EQ(report.workingWidth, 160u);
  // The classic chain throughout: its lines run from border to border of the picture.
  ASSERT_FALSE(report.lines.empty());
  const auto onBorder = [](float x, float y) {
    return std::fabs(x) < 1e-3f || std::fabs(y) < 1e-3f || std::fabs(x - 159.0f) < 1e-3f ||
           std::fabs(y - 119.0f) < 1e-3f;
  };
  for (const DetectedLine& line : report.lines) {
    EXPECT_TRUE(onBorder(line.x0, line.y0) && onBorder(line.x1, line.y1))
        << line.x0 << ", " << line.y0 << " - " << line.x1 << ", " << line.y1;
  }
  EXPECT_EQ(computingSpeed(), ComputingSpeed::VERY_FAST);
}

TEST_F(ProcessScene, RecoversTheCamerasOfSyntheticRooms) {
  struct Case {
    double pan, tilt, fov;
    int finite;
  };
  // Turned left and up: three finite points. Turned left only: the vertical stays infinite.
  // Looking straight at the background: one finite point, and the field of view comes from
  // the setting (48 degrees), so the camera has that one.
  for (const Case c : {Case{25.0, 12.0, 60.0, 3}, Case{30.0, 0.0, 55.0, 2},
                       Case{0.0, 0.0, 48.0, 1}}) {
    SCOPED_TRACE(c.finite);
    imageList().clear();
    SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(c.fov);
    camera.rotation = testing::cameraRotation(c.pan, c.tilt, 0.0);
    SyntheticRoom room;
    testing::paintTiles(room);
    addImage(testing::renderRoom(room, camera));
    setComputingSpeed(ComputingSpeed::NORMAL);
    int finiteSeen = -1;
    setEditPolygonsCallback([&](TipScene& scene, Image&, int finite, int) {
      finiteSeen = finite;
      buildBox(scene);
      return true;
    });

    TipScene scene;
    DetectionReport report;
    ASSERT_TRUE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES,
                             &report))
        << statusMessage(takeStatus());
    EXPECT_EQ(finiteSeen, c.finite);
    EXPECT_EQ(scene.imageWidth, 640);
    EXPECT_EQ(scene.imageHeight, 480);
    EXPECT_EQ(report.workingWidth, 640u);
    // The vanishing points are peaks of a 800 x 600 hemisphere of main lines found in 2-pixel
    // rho cells: a few degrees of direction error is the resolution of the chain, and the
    // focal length of three finite points is sensitive to it.
    EXPECT_NEAR(scene.detectedFov, c.fov, 6.0);
    EXPECT_LT(testing::rotationErrorDegrees(scene.rotation, camera), 4.0);
    if (c.finite == 3) {
      for (int wall = 0; wall < POLYGON_COUNT; ++wall) {
        EXPECT_NE(scene.textures[wall], nullptr) << wall;
      }
    }
  }
}

TEST_F(ProcessScene, TexturesAloneKeepTheCalibrationAndRebuildTheTextures) {
  const SyntheticCamera camera = turnedCamera(320, 240);
  SyntheticRoom room;
  TipScene scene;
  addCalibratedRoom(scene, room, camera);
  const TipSceneRecord before = scene.record();

  ASSERT_TRUE(processScene(scene, PROCESS_TEXTURES));
  EXPECT_EQ(0, std::memcmp(&before, &scene.record(), sizeof before));
  int textured = 0;
  for (const auto& texture : scene.textures) textured += texture ? 1 : 0;
  EXPECT_GT(textured, 2);

  // The true calibration cut out of the true photograph gives the wall pictures back.
  const Image& background = *scene.textures[POLYGON_BACKGROUND];
  int matching = 0, compared = 0;
  for (std::uint32_t row = 2; row + 2 < background.height; row += 7) {
    for (std::uint32_t column = 2; column + 2 < background.width; column += 7) {
      const double s = (column + 0.5) / background.width, t = (row + 0.5) / background.height;
      double px, py;
      if (!testing::projectToPixel(camera, testing::wallPoint(room, POLYGON_BACKGROUND, s, t),
                                   px, py) ||
          px < 2 || py < 2 || px > 318 || py > 238) {
        continue;
      }
      const std::uint32_t expected = testing::wallColour(room, POLYGON_BACKGROUND, s, t);
      const std::uint8_t* texel = background.rows[row] + 3 * column;
      const int error = std::abs(texel[0] - int(expected >> 16)) +
                        std::abs(texel[1] - int((expected >> 8) & 0xFF)) +
                        std::abs(texel[2] - int(expected & 0xFF));
      ++compared;
      matching += error < 60 ? 1 : 0;
    }
  }
  ASSERT_GT(compared, 50);
  // At 320 x 240 a background tile spans only 6 to 8 photograph pixels, and the texels within
  // a pixel or two of a tile border take the blend of both tiles: about a quarter of them.
  EXPECT_GT(matching, compared * 7 / 10);
}

// A wall the edited box takes out of the photograph keeps no texture of the box before.
TEST_F(ProcessScene, TexturesAloneAfterABoxEditDropTheWallsNoLongerSeen) {
  SyntheticRoom room;
  TipScene scene;
  addCalibratedRoom(scene, room, turnedCamera(320, 240));
  ASSERT_TRUE(processScene(scene, PROCESS_TEXTURES));
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) {
    EXPECT_NE(scene.textures[wall], nullptr) << wall;
  }

  // The camera is turned left: a right wall moved far away leaves the picture.
  scene.rightWallDistance = 2000.0f;
  buildBox(scene);
  ASSERT_TRUE(processScene(scene, PROCESS_TEXTURES));
  EXPECT_EQ(scene.textures[POLYGON_RIGHT_WALL], nullptr);
  EXPECT_NE(scene.textures[POLYGON_BACKGROUND], nullptr);
}

// Each image sets the scene's size, so the last one's stays.
TEST_F(ProcessScene, TheSceneTakesTheSizeOfTheLastImage) {
  SyntheticRoom room;
  TipScene scene;
  addCalibratedRoom(scene, room, turnedCamera(320, 240));
  addImage(testing::renderRoom(room, turnedCamera(160, 120)), "small.png");
  ASSERT_TRUE(processScene(scene, PROCESS_TEXTURES));
  EXPECT_EQ(scene.imageWidth, 160);
  EXPECT_EQ(scene.imageHeight, 120);
}

TEST_F(ProcessScene, WithoutAnEditorTheTexturesAreSkipped) {
  addImage(roomPhotograph(turnedCamera(320, 240)));
  TipScene scene;
  EXPECT_FALSE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);
  for (const auto& texture : scene.textures) EXPECT_EQ(texture, nullptr);
  // The detection went through: the calibration is in the scene.
  EXPECT_GT(scene.focalLength, 0.0f);
}

TEST_F(ProcessScene, EditWithoutDetectionReportsThreeInfinitePoints) {
  addImage(testing::makeRgbImage(16, 16, [](auto, auto) { return 0u; }));
  int finite = -1, infinite = -1;
  setEditPolygonsCallback([&](TipScene&, Image&, int f, int i) {
    finite = f, infinite = i;
    return true;
  });
  TipScene scene;
  EXPECT_TRUE(processScene(scene, PROCESS_EDIT_POLYGONS));
  EXPECT_EQ(finite, 0);
  EXPECT_EQ(infinite, 3);
}

TEST_F(ProcessScene, AFlatPictureStopsTheRunAndKeepsWhatWasWritten) {
  addImage(testing::makeRgbImage(64, 48, [](auto, auto) { return 0x404040u; }));
  installBoxBuildingEditor();
  TipScene scene;
  EXPECT_FALSE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES));
  // No edge point at all: the polar Hough transform refuses the empty set.
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(scene.imageWidth, 64);
}

TEST_F(ProcessScene, TooFewLinesIsReported) {
  // One bright square: its four sides are the only straight edges, each met on both halves of
  // the theta circle, and a high threshold keeps only the strongest cells.
  addImage(testing::makeRgbImage(
      200, 160, [](auto x, auto y) { return x > 60 && x < 120 && y > 50 && y < 90 ? 0xFFFFFFu : 0u; }));
  setComputingSpeed(ComputingSpeed::NORMAL);
  setPolarHoughThreshold(0.99f);
  TipScene scene;
  EXPECT_FALSE(processScene(scene, PROCESS_DETECT));
  EXPECT_EQ(takeStatus(), STATUS_NOT_ENOUGH_LINES);
}

// The photograph in 216 colours (six levels of each channel, the nearest taken) with its
// palette in a shuffled order: the index bytes say nothing of the brightness.
Image shuffledPalettePicture(const Image& rgb) {
  constexpr int LEVELS = 6;
  std::array<std::uint8_t, 256> entryOf;
  std::iota(entryOf.begin(), entryOf.end(), std::uint8_t(0));
  std::mt19937 random(14);
  std::shuffle(entryOf.begin(), entryOf.end(), random);
  Image picture(rgb.width, rgb.height, 8);
  const auto level = [](std::uint8_t v) { return (v * (LEVELS - 1) + 127) / 255; };
  for (int colour = 0; colour < LEVELS * LEVELS * LEVELS; ++colour) {
    std::uint8_t* entry = picture.palette.get() + 3 * std::size_t(entryOf[colour]);
    entry[0] = std::uint8_t(colour / (LEVELS * LEVELS) * 255 / (LEVELS - 1));
    entry[1] = std::uint8_t(colour / LEVELS % LEVELS * 255 / (LEVELS - 1));
    entry[2] = std::uint8_t(colour % LEVELS * 255 / (LEVELS - 1));
  }
  for (std::size_t i = 0; i < std::size_t(rgb.width) * rgb.height; ++i) {
    const std::uint8_t* pixel = rgb.pixels.get() + 3 * i;
    picture.pixels[i] =
        entryOf[(level(pixel[0]) * LEVELS + level(pixel[1])) * LEVELS + level(pixel[2])];
  }
  return picture;
}

// What detection saw of the list's one image: its gray picture and the vanishing points.
struct DetectionSeen {
  std::vector<std::uint8_t> gray;
  DetectionReport report;
};

DetectionSeen detectOnly() {
  DetectionSeen seen;
  setIntermediateResults(SHOW_GRAYSCALE);
  setShowImageCallback([&](const Image& image, const char*) {
    seen.gray.assign(image.pixels.get(), image.pixels.get() + image.pixelBytes());
    return true;
  });
  TipScene scene;
  EXPECT_TRUE(processScene(scene, PROCESS_DETECT, &seen.report)) << statusMessage(takeStatus());
  return seen;
}

TEST_F(ProcessScene, APalettePhotographIsDetectedOnTheColoursOfItsPalette) {
  const Image palette = shuffledPalettePicture(roomPhotograph(turnedCamera(640, 480)));
  Image rgb = palette;
  rgb.convertToRgb24();
  for (const bool refined : {false, true}) {
    SCOPED_TRACE(refined);
    setRefinedDetection(refined);
    setComputingSpeed(ComputingSpeed::NORMAL);
    imageList().clear();
    addImage(palette, "room.bmp");
    ASSERT_EQ(imageList().entry(0)->bytesPerPixel, 1);  // the file kept its palette
    const DetectionSeen fromPalette = detectOnly();
    imageList().clear();
    addImage(rgb, "room.png");
    ASSERT_EQ(imageList().entry(0)->bitsPerPixel, 24);
    const DetectionSeen fromColours = detectOnly();

    ASSERT_FALSE(fromColours.gray.empty());
    EXPECT_EQ(fromPalette.gray, fromColours.gray);
    EXPECT_EQ(0, std::memcmp(fromPalette.report.points, fromColours.report.points,
                             sizeof fromColours.report.points));
    EXPECT_EQ(0, std::memcmp(fromPalette.report.infinite, fromColours.report.infinite,
                             sizeof fromColours.report.infinite));
  }
}

// A gray picture's bytes are its gray levels.
TEST_F(ProcessScene, AGrayPhotographIsDetectedOnItsOwnBytes) {
  const Image photo = roomPhotograph(turnedCamera(640, 480));
  Image gray(photo.width, photo.height, 8);
  for (std::size_t i = 0; i < gray.pixelBytes(); ++i) gray.pixels[i] = photo.pixels[3 * i + 1];
  addImage(gray, "room.png");
  ASSERT_EQ(imageList().entry(0)->bitsPerPixel, 8);
  setComputingSpeed(ComputingSpeed::NORMAL);
  const DetectionSeen seen = detectOnly();
  EXPECT_EQ(seen.gray, std::vector<std::uint8_t>(gray.pixels.get(),
                                                 gray.pixels.get() + gray.pixelBytes()));
}

struct ShownPicture {
  std::string caption;
  std::uint32_t width, height, bits;
};

std::vector<ShownPicture> runShowingEverything(TipScene& scene) {
  std::vector<ShownPicture> shown;
  setIntermediateResults(SHOW_ALL);
  setShowImageCallback([&](const Image& image, const char* caption) {
    shown.push_back({caption, image.width, image.height, image.bitsPerPixel});
    return true;
  });
  EXPECT_TRUE(processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES))
      << statusMessage(takeStatus());
  return shown;
}

TEST_F(ProcessScene, IntermediatePicturesAndTheirCaptions) {
  addImage(roomPhotograph(turnedCamera(640, 480)));
  installBoxBuildingEditor();
  setComputingSpeed(ComputingSpeed::NORMAL);
  TipScene scene;
  const std::vector<ShownPicture> shown = runShowingEverything(scene);
  ASSERT_GE(shown.size(), 9u);
  const char* prefixes[] = {
      "Image 1 : Original",
      "Image 1 : Grayscale version",
      "Image 1 : Edges map after a simple laplacian filter",
      "Image 1 : Edges map after simple thresholding",
      "Image 1 : Polar Hough transform, ",
      "Image 1 : High-pass filter of the polar Hough transform, max : ",
      "Image 1 : Main lines after the polar Hough transform, ",
      "Image 1 : Hough transform on the gaussian hemisphere, ",
      "Image 1 : Detected vanishing points F(",
  };
  for (std::size_t i = 0; i < std::size(prefixes); ++i) {
    EXPECT_EQ(shown[i].caption.rfind(prefixes[i], 0), 0u) << shown[i].caption;
  }
  EXPECT_EQ(shown[0].caption, "Image 1 : Original");  // no zoom at Normal speed
  EXPECT_EQ(shown[0].width, 640u);
  EXPECT_EQ(shown[2].bits, 1u);
  EXPECT_EQ(shown[4].width, 800u);   // rho cells: the diagonal of 640 x 480
  EXPECT_EQ(shown[4].height, 640u);  // theta cells: the working width
  EXPECT_NE(shown[6].caption.find("threshold : 0.20"), std::string::npos);
  EXPECT_EQ(shown[7].width, 604u);
  EXPECT_EQ(shown[7].height, 804u);

  // Then the textures of the walls the camera sees, in wall order.
  const char* wallCaptions[] = {"Image 1 : Background texture", "Image 1 : Left wall texture",
                                "Image 1 : Right wall texture", "Image 1 : Floor texture",
                                "Image 1 : Ceiling texture"};
  std::size_t next = std::size(prefixes);
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) {
    if (!scene.textures[wall]) continue;
    ASSERT_LT(next, shown.size());
    EXPECT_EQ(shown[next].caption, wallCaptions[wall]);
    EXPECT_EQ(shown[next].width, scene.textures[wall]->width);
    ++next;
  }
  EXPECT_EQ(next, shown.size());
  EXPECT_GT(next, std::size(prefixes));
}

TEST_F(ProcessScene, VeryFastShowsTheReducedPhotographWithItsZoom) {
  addImage(roomPhotograph(turnedCamera(640, 480)));
  installBoxBuildingEditor();
  setComputingSpeed(ComputingSpeed::VERY_FAST);
  TipScene scene;
  const std::vector<ShownPicture> shown = runShowingEverything(scene);
  ASSERT_GE(shown.size(), 9u);
  EXPECT_EQ(shown[0].caption, "Image 1 : Original - Zoom 25%");
  EXPECT_EQ(shown[0].width, 160u);
  EXPECT_EQ(shown[0].height, 120u);
  EXPECT_EQ(shown[0].bits, 24u);
  EXPECT_EQ(shown[1].caption, "Image 1 : Grayscale version - Zoom 25%");
  EXPECT_EQ(shown[4].height, 160u);
  EXPECT_NE(shown[6].caption.find("threshold : 0.20 - Zoom 25%"), std::string::npos);
  EXPECT_EQ(shown[6].width, 160u);
  EXPECT_NE(shown[8].caption.find(" - Zoom 25%"), std::string::npos);
}

TEST_F(ProcessScene, AZeroHighPassMaximumShowsABlackPictureBeforeTheRunStops) {
  addImage(roomPhotograph(turnedCamera(160, 120)));
  setAngleResolution(2);  // two theta rows: both are borders of the filter
  setIntermediateResults(SHOW_HIGH_PASS);
  std::vector<std::uint8_t> pixels;
  std::string caption;
  setShowImageCallback([&](const Image& image, const char* text) {
    caption = text;
    pixels.assign(image.pixels.get(), image.pixels.get() + image.pixelBytes());
    return true;
  });
  TipScene scene;
  EXPECT_FALSE(processScene(scene, PROCESS_DETECT));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);  // no main line without a maximum
  EXPECT_EQ(caption, "Image 1 : High-pass filter of the polar Hough transform, max : 0");
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 0);
}

TEST_F(ProcessScene, FreiChenGradientsAreShownAsTwoPictures) {
  addImage(roomPhotograph(turnedCamera(160, 120)));
  setEdgeFilter(EdgeFilter::FREI_CHEN);
  setIntermediateResults(SHOW_GRADIENTS);
  std::vector<std::string> captions;
  setShowImageCallback([&](const Image&, const char* caption) {
    captions.push_back(caption);
    return true;
  });
  TipScene scene;
  (void)processScene(scene, PROCESS_DETECT);  // only the pictures matter here
  takeStatus();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "Image 1 : X Gradients after a Frei-Chen filter");
  EXPECT_EQ(captions[1], "Image 1 : Y Gradients after a Frei-Chen filter");
}

}  // namespace
}  // namespace vorn
