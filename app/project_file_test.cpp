/*
 * Writes projects into a temporary folder, reads them back whole, cut short or with single bytes
 * replaced, and checks the result code together with what reached the image list, the settings,
 * the scene and the view. The fixture builds one valid file for the image a.png, and the offset
 * constants locate each block in it, so a test can damage exactly one field. Settings, image list
 * and intermediate-result bits are shared by the whole program, so they are reset before each
 * test, and the image list is also cleared between reads inside a loop. A derived fixture adds
 * outlines and repeats the checks for the second version of the format.
 */
#include "app/project_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <variant>

#include "core/atomic_file.h"
#include "core/image_list.h"
#include "core/settings.h"
#include "core/settings_table.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::ScriptedDialogs;
using testing::TempDir;
using testing::writeFileBytes;

// Stands in for the main window. The call counter tells "never called" from "called with three
// false marks", which the flags alone could not show. Names pile up over several reads in one
// test.
struct RecordingHost : ProjectReaderHost {
  void imageListed(const std::string& name) override { listed.push_back(name); }
  void setViewChecks(bool frame, bool invert, bool align) override {
    ++checkCalls;
    displaySceneFrame = frame, invertMouseY = invert, alignToScene = align;
  }
  std::vector<std::string> listed;
  int checkCalls = 0;
  bool displaySceneFrame = false, invertMouseY = false, alignToScene = false;
};

// Every setting away from its default, each with a value of its own.
Settings unusualSettings() {
  // These values must also pass the reader's check, because the valid projects are built from
  // them: the filter window has to be odd and the texture size a power of two within its bounds.
  Settings s;
  s.edgeFilter = EdgeFilter::FREI_CHEN;
  s.thresholdMode = ThresholdMode::HYSTERESIS;
  s.checkNeighbours = true;
  s.dericheAlpha = 0.7f;
  s.lowLevel = 3.5f;
  s.highLevel = 42.5f;
  s.angleResolution = 321;
  s.polarHoughThreshold = 0.35f;
  s.azimuthCells = 640;
  s.elevationCells = 480;
  s.useLineContributions = true;
  s.filterWindowSize = 9;
  s.maxDistanceFromFiniteVp = 0.125f;
  s.infiniteVpAngle = 1.5f;
  s.maxAngleFromInfiniteVp = 12;
  s.computingSpeed = ComputingSpeed::VERY_FAST;
  s.fieldOfView = 60.5f;
  s.maxTextureSize = 256;
  return s;
}

// Compares field by field so that a failure names the setting. Exact comparison of the floats is
// right here, as the file keeps their bits unchanged.
void expectSameSettings(const Settings& a, const Settings& b) {
  EXPECT_EQ(a.edgeFilter, b.edgeFilter);
  EXPECT_EQ(a.thresholdMode, b.thresholdMode);
  EXPECT_EQ(a.checkNeighbours, b.checkNeighbours);
  EXPECT_EQ(a.dericheAlpha, b.dericheAlpha);
  EXPECT_EQ(a.lowLevel, b.lowLevel);
  EXPECT_EQ(a.highLevel, b.highLevel);
  EXPECT_EQ(a.angleResolution, b.angleResolution);
  EXPECT_EQ(a.polarHoughThreshold, b.polarHoughThreshold);
  EXPECT_EQ(a.azimuthCells, b.azimuthCells);
  EXPECT_EQ(a.elevationCells, b.elevationCells);
  EXPECT_EQ(a.useLineContributions, b.useLineContributions);
  EXPECT_EQ(a.filterWindowSize, b.filterWindowSize);
  EXPECT_EQ(a.maxDistanceFromFiniteVp, b.maxDistanceFromFiniteVp);
  EXPECT_EQ(a.infiniteVpAngle, b.infiniteVpAngle);
  EXPECT_EQ(a.maxAngleFromInfiniteVp, b.maxAngleFromInfiniteVp);
  EXPECT_EQ(a.computingSpeed, b.computingSpeed);
  EXPECT_EQ(a.fieldOfView, b.fieldOfView);
  EXPECT_EQ(a.maxTextureSize, b.maxTextureSize);
}

// A scene record whose every byte outside the texture slots tells where it came from.
void fillScene(TipSceneRecord& scene) {
  // The box corners run from -10.5 to 12.5 and the scene corners from 0 to 5.75. The first box
  // coordinate is therefore not zero, and tests that expect boxVertices[0][0] to be 0 can tell
  // that this record was not applied.
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 3; ++k) {
      scene.boxVertices[i][k] = float(i * 3 + k) - 10.5f;
      scene.sceneVertices[i][k] = float(i * 3 + k) * 0.25f;
    }
  }
  // Each entry is an index into the eight corners, so it must stay within 0 to 7: the reader
  // refuses a project with 8 or -1 here.
  const std::int32_t polygons[5][4] = {
      {0, 1, 2, 3}, {4, 0, 3, 7}, {1, 5, 6, 2}, {1, 0, 4, 5}, {3, 2, 6, 7}};
  std::memcpy(scene.polygons, polygons, sizeof polygons);
  scene.focalLength = 1.75f;
  scene.detectedFov = 52.0f;
  for (int i = 0; i < 9; ++i) scene.rotation[i] = float(i) / 9.0f;
  scene.backgroundDistance = 100.0f;
  scene.leftWallDistance = 21.0f;
  scene.rightWallDistance = 22.0f;
  scene.floorDistance = 23.0f;
  scene.ceilingDistance = 24.0f;
  scene.imageWidth = 640;
  scene.imageHeight = 480;
}

ViewState unusualView() {
  // The flags alternate, giving the bytes 1, 0, 1, so a mark written one place off shows up. The
  // default view has a yaw of 0, which makes -1.25 a sign that the view block was applied.
  ViewState view;
  view.cameraPosition[0] = 1.5f, view.cameraPosition[1] = -2.0f, view.cameraPosition[2] = 3.25f;
  view.cameraPitch = 0.5f;
  view.cameraYaw = -1.25f;
  view.displaySceneFrame = true;
  view.invertMouseY = false;
  view.alignToScene = true;
  return view;
}

// Copies instead of casting the pointer, since the packed fields are not aligned: the first float
// of the settings block sits 9 bytes into it. The caller must know that the bytes reach offset
// plus the size of T.
template <class T>
T at(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Overwrites in place and never lengthens the string, so the field must already lie inside it.
template <class T>
void put(std::string& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

class ProjectFile : public ::testing::Test {
 protected:
  // The image list, the settings and the bits outlive a fixture, so what an earlier test left
  // there would otherwise decide the outcome of the next.
  void SetUp() override {
    imageList().clear();
    setSettings(Settings{});
    setIntermediateResults(0);
    takeStatus();
    saveImage("a.png");
  }
  void TearDown() override {
    imageList().clear();
    // Turns the simulated write failure off again, so that a test which stops early cannot break
    // the writes of the tests after it.
    setWriteFailureAfterBytes(-1);
  }

  void saveImage(const std::string& name) {
    // The width of 4 matters: tests read it back from the image list to tell this picture from
    // another one with the same name.
    const Image image = testing::makeRgbImage(4, 3, [](std::uint32_t x, std::uint32_t y) {
      return 0x102030u * (x + 1) + y;
    });
    ASSERT_TRUE(image.saveImage(dir.file(name).c_str()));
  }

  // The bytes of a valid project of the one image a.png with unusual settings and scene.
  std::string validProject() {
    // The writer takes the settings from the program-wide getters, so they are swapped in for the
    // write and put back afterwards. Without the last step a read that applies nothing would still
    // find the unusual values, and the tests for refused files would prove nothing.
    const Settings saved = currentSettings();
    setSettings(unusualSettings());
    TipScene scene;
    fillScene(scene);
    const std::string path = dir.file("valid.vmp");
    EXPECT_EQ(writeProject(path, {"a.png"}, scene, unusualView()), PROJECT_OK);
    setSettings(saved);
    return readFileBytes(path);
  }

  int read(const std::string& bytes) {
    // The file goes into the fixture's folder because the reader looks for a.png beside the
    // project. The image list is not cleared here and the scene, view and host keep their state,
    // so a caller that reads repeatedly has to reset what it checks.
    const std::string path = dir.file("read.vmp");
    writeFileBytes(path, bytes);
    return readProject(path, scene, view, host);
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  RecordingHost host;
  TipScene scene;
  ViewState view;
};

// Offsets in a project of the one name "a.png".
constexpr std::size_t SETTINGS_AT = 8 + 4 + 4 + 5;
// With the settings at byte 21, the TIP block starts at 79, the scene at 87, the bits at 451 and
// the view at 455.
constexpr std::size_t TIP_AT = SETTINGS_AT + 58;
constexpr std::size_t SCENE_AT = TIP_AT + 8;
constexpr std::size_t BITS_AT = SCENE_AT + 364;
constexpr std::size_t VIEW_AT = BITS_AT + 4;
// 478 bytes in all. The test below gets 481 because "hall.jpg" is three characters longer than
// "a.png".
constexpr std::size_t PROJECT_SIZE = VIEW_AT + 23;

// Spells the offsets out as plain numbers instead of using the constants of the program, so that
// changing a constant there cannot silently move the format and its test together.
TEST_F(ProjectFile, OneImageNamedHallJpgGives481BytesInTheDocumentedLayout) {
  setSettings(unusualSettings());
  setIntermediateResults(0x2A5);
  TipScene source;
  fillScene(source);
  source.textureSlots[2] = 0xDEADBEEF;  // whatever the record holds, the file holds zero
  // The picture itself is held outside the record. The size of 481 checked below shows that it
  // does not reach the file.
  source.textures[0] = std::make_unique<Image>(4, 4, 24);
  const std::string path = dir.file("hall.vmp");
  ASSERT_EQ(writeProject(path, {"hall.jpg"}, source, unusualView()), PROJECT_OK);

  const std::string bytes = readFileBytes(path);
  ASSERT_EQ(bytes.size(), 481u);
  EXPECT_EQ(bytes.substr(0, 8), "VOZEVURA");
  EXPECT_EQ(at<std::uint32_t>(bytes, 8), 1u);
  EXPECT_EQ(at<std::uint32_t>(bytes, 12), 8u);
  EXPECT_EQ(bytes.substr(16, 8), "hall.jpg");
  const std::size_t s = 24;  // settings block
  EXPECT_EQ(at<std::uint32_t>(bytes, s + 0), 2u);
  EXPECT_EQ(at<std::uint32_t>(bytes, s + 4), 0u);
  // A flag takes one byte and no padding follows it: the next float starts at 9, directly after
  // the byte at 8. The same happens at 37 and 38.
  EXPECT_EQ(bytes[s + 8], 1);
  EXPECT_EQ(at<float>(bytes, s + 9), 0.7f);
  EXPECT_EQ(at<float>(bytes, s + 13), 3.5f);
  EXPECT_EQ(at<float>(bytes, s + 17), 42.5f);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 21), 321);
  EXPECT_EQ(at<float>(bytes, s + 25), 0.35f);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 29), 640);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 33), 480);
  EXPECT_EQ(bytes[s + 37], 1);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 38), 9);
  EXPECT_EQ(at<float>(bytes, s + 42), 0.125f);
  EXPECT_EQ(at<float>(bytes, s + 46), 1.5f);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 50), 12);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 54), 2);
  // The settings block ends at 58, so this is the first field of the TIP block. Its two fields of
  // four bytes bring the scene to 66.
  EXPECT_EQ(at<float>(bytes, s + 58), 60.5f);
  EXPECT_EQ(at<std::int32_t>(bytes, s + 62), 256);
  const std::size_t scene = s + 66;
  TipSceneRecord expected = source.record();
  std::memset(expected.textureSlots, 0, sizeof expected.textureSlots);
  EXPECT_EQ(std::memcmp(bytes.data() + scene, &expected, 364), 0);
  // Two sets of corners take 192 bytes and the polygons 80, which puts the five texture slots at
  // 272. They hold 20 zero bytes, although slot 2 of the source was set.
  EXPECT_EQ(bytes.substr(scene + 272, 20), std::string(20, '\0'));
  EXPECT_EQ(at<std::uint32_t>(bytes, scene + 364), 0x2A5u);
  const std::size_t v = scene + 368;
  EXPECT_EQ(at<float>(bytes, v + 0), 1.5f);
  EXPECT_EQ(at<float>(bytes, v + 4), -2.0f);
  EXPECT_EQ(at<float>(bytes, v + 8), 3.25f);
  EXPECT_EQ(at<float>(bytes, v + 12), 0.5f);
  EXPECT_EQ(at<float>(bytes, v + 16), -1.25f);
  // The length must be given: without it the string would end at the zero byte in the middle and
  // have one character.
  EXPECT_EQ(bytes.substr(v + 20), std::string("\1\0\1", 3));
}

// 457 is the sum of the blocks after the names: 58 + 8 + 364 + 4 + 23. Each name adds its length
// and four bytes, so "hall1.jpg" gives 12 + 4 + 9 + 457 = 482. The pictures need not exist, as the
// writer does not open them.
TEST_F(ProjectFile, SizeFollowsTheNames) {
  TipScene source;
  for (const auto& [names, size] :
       std::vector<std::pair<std::vector<std::string>, std::size_t>>{
           {{"hall1.jpg"}, 482}, {{"a.png", "corridor.jpeg"}, 8 + 4 + 4 + 5 + 4 + 13 + 457}}) {
    const std::string path = dir.file("sizes.vmp");
    ASSERT_EQ(writeProject(path, names, source, ViewState{}), PROJECT_OK);
    EXPECT_EQ(readFileBytes(path).size(), size);
  }
}

TEST_F(ProjectFile, RoundTripRestoresImagesSettingsSceneBitsAndView) {
  saveImage("b.png");
  setSettings(unusualSettings());
  setIntermediateResults(SHOW_ALL);
  TipScene source;
  fillScene(source);
  const std::string path = dir.file("round.vmp");
  ASSERT_EQ(writeProject(path, {"a.png", "b.png"}, source, unusualView()), PROJECT_OK);

  // Back to the defaults, so that the unusual values found after the read can have come from the
  // file alone.
  setSettings(Settings{});
  setIntermediateResults(0);
  // A texture of the scene being replaced. Applying the scene block has to destroy it, since it
  // was cut from another photograph than the one the new record describes.
  scene.textures[1] = std::make_unique<Image>(2, 2, 24);
  ASSERT_EQ(readProject(path, scene, view, host), PROJECT_OK);

  EXPECT_EQ(imageList().count(), 2u);
  EXPECT_EQ(imageList().entry(1)->width, 4u);
  EXPECT_EQ(host.listed, (std::vector<std::string>{"a.png", "b.png"}));
  expectSameSettings(currentSettings(), unusualSettings());
  EXPECT_EQ(intermediateResults(), SHOW_ALL);
  EXPECT_EQ(std::memcmp(&scene.record(), &source.record(), sizeof(TipSceneRecord)), 0);
  for (const auto& texture : scene.textures) EXPECT_EQ(texture, nullptr);
  const ViewState expected = unusualView();
  EXPECT_EQ(std::memcmp(view.cameraPosition, expected.cameraPosition, 12), 0);
  EXPECT_EQ(view.cameraPitch, expected.cameraPitch);
  EXPECT_EQ(view.cameraYaw, expected.cameraYaw);
  EXPECT_EQ(host.checkCalls, 1);
  EXPECT_TRUE(host.displaySceneFrame);
  EXPECT_FALSE(host.invertMouseY);
  EXPECT_TRUE(host.alignToScene);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ProjectFile, ViewCheckMarksTravelOneByteEach) {
  // byte 22 = 0 is "Align camera to the original camera" (40052 checked, 40045 not).
  for (int marks = 0; marks < 8; ++marks) {
    // The three low bits of the counter stand for the three marks, which covers all eight
    // combinations. With marks = 5, the first and third are set and the second is not; a swap of
    // any two marks fails in at least one round.
    SCOPED_TRACE(marks);
    ViewState saved;
    saved.displaySceneFrame = marks & 1, saved.invertMouseY = marks & 2,
    saved.alignToScene = marks & 4;
    TipScene source;
    const std::string path = dir.file("view.vmp");
    ASSERT_EQ(writeProject(path, {"a.png"}, source, saved), PROJECT_OK);
    const std::string bytes = readFileBytes(path);
    EXPECT_EQ(bytes[VIEW_AT + 22], (marks & 4) ? 1 : 0);
    // The reader appends to the list and does not clear it.
    imageList().clear();
    ASSERT_EQ(readProject(path, scene, view, host), PROJECT_OK);
    EXPECT_EQ(host.displaySceneFrame, bool(marks & 1));
    EXPECT_EQ(host.invertMouseY, bool(marks & 2));
    EXPECT_EQ(host.alignToScene, bool(marks & 4));
  }
}

TEST_F(ProjectFile, ReadingFailuresGiveTheirResults) {
  const std::string valid = validProject();
  // Keeps the magic and the image count, then puts in a length, a name of exactly that many
  // characters and the unchanged rest. The length is thus the one thing wrong with the file, and
  // the result cannot come from a file that is too short.
  const auto withLength = [&](std::uint32_t length) {
    std::string bytes = valid.substr(0, 12);
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    return bytes + std::string(length, 'x') + valid.substr(SETTINGS_AT);
  };
  std::string zeroImages = valid;
  put<std::uint32_t>(zeroImages, 8, 0);
  std::string otherMagic = valid;
  // Differs from both known magics in the last character alone, so the comparison has to cover all
  // eight bytes.
  otherMagic[7] = 'B';
  // Short files give the file error and wrong values the bad format, so the order of the checks
  // shows in the results. "VOZEV" is too short before it can be compared. The huge length is
  // refused before the name is allocated or read: trying to read it from the four bytes left would
  // have given the file error.
  const std::vector<std::pair<const char*, std::pair<std::string, int>>> cases = {
      {"empty file", {"", PROJECT_FILE_ERROR}},
      {"magic only", {"VOZEVURA", PROJECT_FILE_ERROR}},
      {"other magic", {otherMagic, PROJECT_BAD_FORMAT}},
      {"short magic", {"VOZEV", PROJECT_FILE_ERROR}},
      {"N = 0", {zeroImages, PROJECT_BAD_FORMAT}},
      {"name length 0", {withLength(0), PROJECT_BAD_FORMAT}},
      {"name length 128", {withLength(128), PROJECT_BAD_FORMAT}},
      {"huge name length", {valid.substr(0, 12) + "\xFF\xFF\xFF\xFFxxxx", PROJECT_BAD_FORMAT}},
  };
  for (const auto& [what, test] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(read(test.first), test.second);
    // The list stays empty because the reader goes through all the names before it loads the first
    // image.
    EXPECT_EQ(imageList().count(), 0u);
    expectSameSettings(currentSettings(), Settings{});
  }
  EXPECT_EQ(readProject(dir.file("missing.vmp"), scene, view, host), PROJECT_FILE_ERROR);
  // A folder is no project: whether opening it fails or the first read does, the result is the
  // same.
  EXPECT_EQ(readProject(dir.path().string(), scene, view, host), PROJECT_FILE_ERROR);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ProjectFile, NameOf127CharactersIsAccepted) {
  // 123 characters and the four of ".png" make 127, the longest name allowed. One more character
  // is refused by the writer further down, as is the empty name.
  const std::string name = std::string(123, 'n') + ".png";
  saveImage(name);
  TipScene source;
  const std::string path = dir.file("long.vmp");
  ASSERT_EQ(writeProject(path, {name}, source, ViewState{}), PROJECT_OK);
  EXPECT_EQ(readProject(path, scene, view, host), PROJECT_OK);
  EXPECT_EQ(host.listed, std::vector<std::string>{name});
  EXPECT_EQ(writeProject(path, {name + "x"}, source, ViewState{}), PROJECT_INTERNAL_ERROR);
  EXPECT_EQ(writeProject(path, {""}, source, ViewState{}), PROJECT_INTERNAL_ERROR);
}

TEST_F(ProjectFile, TruncationAtEveryByteGivesResultOne) {
  const std::string valid = validProject();
  ASSERT_EQ(valid.size(), PROJECT_SIZE);
  // Covers every length from 0 to 477. From byte 21 on the name is complete and the image gets
  // loaded, hence the clearing in each round; the result is still the file error, because the
  // number of whole blocks is below the five expected.
  for (std::size_t size = 0; size < valid.size(); ++size) {
    SCOPED_TRACE(size);
    imageList().clear();
    EXPECT_EQ(read(valid.substr(0, size)), PROJECT_FILE_ERROR);
  }
  // A short file is reported through the result alone; boxes come from images that cannot be
  // loaded.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ProjectFile, FileEndingEarlyKeepsTheBlocksReadWhole) {
  const std::string valid = validProject();
  const Settings unusual = unusualSettings();
  TipScene source;
  fillScene(source);

  // Ends inside the TIP block: the image and the settings block are in, the rest is not.
  scene.textures[0] = std::make_unique<Image>(2, 2, 24);
  // Three bytes of the TIP block are there, too few for its first field. readTail returns after
  // one whole block, and applyTail then applies the settings block and leaves the field of view
  // alone.
  ASSERT_EQ(read(valid.substr(0, TIP_AT + 3)), PROJECT_FILE_ERROR);
  EXPECT_EQ(imageList().count(), 1u);
  EXPECT_EQ(lowLevel(), unusual.lowLevel);
  EXPECT_EQ(computingSpeed(), unusual.computingSpeed);
  EXPECT_EQ(fieldOfView(), Settings{}.fieldOfView);

  // Ends inside the scene: a half-read record is not applied, and the old scene stays whole.
  imageList().clear();
  // 200 of the 364 bytes are there. The record is read into separate contents, so the partial data
  // never touches the scene, and the texture set above survives.
  ASSERT_EQ(read(valid.substr(0, SCENE_AT + 200)), PROJECT_FILE_ERROR);
  EXPECT_EQ(fieldOfView(), unusual.fieldOfView);
  EXPECT_EQ(maxTextureSize(), unusual.maxTextureSize);
  EXPECT_EQ(scene.boxVertices[0][0], 0.0f);
  EXPECT_NE(scene.textures[0], nullptr);

  // Ends inside the view block: scene and bits are in, the view and its check marks are not.
  imageList().clear();
  // One byte short of a whole project. Four blocks are complete, so the scene is replaced and its
  // texture is destroyed, while the view keeps its defaults even though both camera angles were in
  // the file.
  ASSERT_EQ(read(valid.substr(0, VIEW_AT + 22)), PROJECT_FILE_ERROR);
  EXPECT_EQ(std::memcmp(&scene.record(), &source.record(), sizeof(TipSceneRecord)), 0);
  EXPECT_EQ(scene.textures[0], nullptr);
  EXPECT_EQ(host.checkCalls, 0);
  EXPECT_EQ(view.cameraYaw, 0.0f);
}

TEST_F(ProjectFile, MissingSecondImageStopsWithTwoErrorBoxesAndResultZero) {
  // This image exists and could be loaded. It is listed after the one that does not, to show that
  // the reader stops at the first failure instead of skipping it.
  saveImage("b.png");
  setSettings(unusualSettings());
  TipScene source;
  const std::string path = dir.file("two.vmp");
  ASSERT_EQ(writeProject(path, {"a.png", "gone.png", "b.png"}, source, unusualView()),
            PROJECT_OK);
  setSettings(Settings{});

  // The result 0 does not mean that the project was opened: the failure was shown in the boxes,
  // and neither settings nor scene were read.
  EXPECT_EQ(readProject(path, scene, view, host), PROJECT_OK);
  EXPECT_EQ(imageList().count(), 1u);
  EXPECT_EQ(host.listed, std::vector<std::string>{"a.png"});
  ASSERT_EQ(dialogs.messages.size(), 2u);
  ASSERT_EQ(dialogs.texts().size(), 2u);
  EXPECT_EQ(dialogs.texts()[0], "Unable to load gone.png");
  // The message, then the detail line that names the file and why.
  EXPECT_TRUE(dialogs.texts()[1].startsWith("Error when reading a file\n"));
  EXPECT_TRUE(dialogs.texts()[1].contains("gone.png: opening: "));
  for (const auto& message : dialogs.messages) {
    EXPECT_EQ(message.box.title, "VORN rador error");
    EXPECT_EQ(message.box.icon, MessageIcon::Error);
  }
  // Showing the status error also uses it up, so it cannot appear again at the next operation.
  EXPECT_EQ(peekStatus(), STATUS_OK);
  expectSameSettings(currentSettings(), Settings{});
  EXPECT_EQ(host.checkCalls, 0);
}

// A project naming the largest picture a thousand times needs some 250 GB: it is refused with
// that total before a single image is loaded, instead of growing until memory runs out.
TEST_F(ProjectFile, ImagesBeyondTheMachinesMemoryAreRefusedBeforeAnyIsLoaded) {
  // A real picture of one pixel whose header is then changed to claim 16384 by 4096. The size must
  // be taken from the header alone, since the pixel data for it does not exist.
  std::string png = testing::makePng(1, 1, 2, 8, {1, 2, 3});
  const std::uint32_t width = 16384, height = 4096;
  // A PNG header stores the width at bytes 16 to 19 and the height at 20 to 23, highest byte
  // first. 16384 is 0x4000 and becomes 0, 0, 0x40, 0.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  writeFileBytes(dir.file("huge.png"), png);
  TipScene source;
  const std::string path = dir.file("huge.vmp");
  // One name repeated a thousand times counts a thousand times, as each entry would be loaded into
  // a list entry of its own.
  ASSERT_EQ(writeProject(path, std::vector<std::string>(1000, "huge.png"), source, view),
            PROJECT_OK);
  EXPECT_EQ(readProject(path, scene, view, host), PROJECT_OK);
  EXPECT_EQ(imageList().count(), 0u);
  EXPECT_TRUE(host.listed.empty());
  ASSERT_EQ(dialogs.texts().size(), 1u);
  EXPECT_TRUE(dialogs.texts()[0].startsWith("The 1000 images need about 250.6 GB of memory"))
      << dialogs.texts()[0].toStdString();
}

TEST_F(ProjectFile, ImagesAreOpenedBesideTheProjectNotInTheWorkingDirectory) {
  TempDir elsewhere;
  // Has the same file name but is 9 pixels wide, so the width in the image list tells which of the
  // two was opened.
  const Image decoy = testing::makeRgbImage(9, 9, [](std::uint32_t, std::uint32_t) { return 0u; });
  ASSERT_TRUE(decoy.saveImage(elsewhere.file("a.png").c_str()));
  TipScene source;
  const std::string path = dir.file("beside.vmp");
  ASSERT_EQ(writeProject(path, {"a.png"}, source, ViewState{}), PROJECT_OK);

  const fs::path before = fs::current_path();
  fs::current_path(elsewhere.path());
  const int result = readProject(path, scene, view, host);
  // The working directory belongs to the whole process. It is put back before anything is checked,
  // so that a failed assertion cannot leave later tests in a folder that is about to be deleted.
  fs::current_path(before);
  EXPECT_EQ(result, PROJECT_OK);
  ASSERT_EQ(imageList().count(), 1u);
  EXPECT_EQ(imageList().entry(0)->width, 4u);  // a.png of the project's folder, not the decoy

  // A project given by a bare name is read in the working directory, with its images.
  imageList().clear();
  fs::current_path(dir.path());
  // The path has no folder part here, and the image name is then used as it stands.
  const int bare = readProject("beside.vmp", scene, view, host);
  fs::current_path(before);
  EXPECT_EQ(bare, PROJECT_OK);
  EXPECT_EQ(imageList().count(), 1u);
}

TEST_F(ProjectFile, NamesReachingOutsideTheFolderAreRefused) {
  ASSERT_TRUE(fs::create_directory(dir.path() / "sub"));
  // The picture exists, so the refusal of "sub/c.png" must come from the separator in the name and
  // not from a failed load.
  saveImage("sub/c.png");
  TipScene source;
  // The last name needs its length of 7: five characters, the zero byte and the x. Without the
  // length it would end at the zero byte and be the valid name "a.png".
  for (const std::string& name : std::vector<std::string>{"sub/c.png", "../a.png", "/etc/passwd",
                                                          ".", "..", std::string("a.png\0x", 7)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isProjectImageName(name));
    const std::string path = dir.file("out.vmp");
    writeFileBytes(path, "old");
    // The refused name comes second, which shows that the writer checks the whole list and gives
    // up without replacing the file.
    EXPECT_EQ(writeProject(path, {"a.png", name}, source, ViewState{}), PROJECT_INTERNAL_ERROR);
    EXPECT_EQ(readFileBytes(path), "old");

    // The same name in a file written by something else is a bad format.
    std::string bytes = validProject();
    const std::uint32_t length = std::uint32_t(name.size());
    // Replaces the four length bytes and the five of "a.png" together, so the length agrees with
    // the new name and the blocks after it stay whole.
    bytes.replace(12, 4 + 5, std::string(reinterpret_cast<const char*>(&length), 4) + name);
    imageList().clear();
    EXPECT_EQ(read(bytes), PROJECT_BAD_FORMAT);
    EXPECT_EQ(imageList().count(), 0u);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

struct Patch {
  const char* what;
  std::size_t offset;
  std::string bytes;
};

// The type of the value decides how many bytes are replaced, so callers cast to the width of the
// field: one byte for a flag, four for a 32-bit number, eight for a coordinate of an outline.
template <class T>
Patch patch(const char* what, std::size_t offset, T value) {
  return {what, offset, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST_F(ProjectFile, ValuesProcessingCannotRunWithAreABadFormatAndChangeNothing) {
  const std::string valid = validProject();
  // The patches of one inner list are applied together. The scene offsets pick entries deep in
  // their arrays: 192 + 4 * 19 is the last polygon corner, 96 + 4 * 23 the last scene coordinate
  // and 300 + 4 * 8 the last rotation entry, so a check that stops early would be noticed.
  const std::vector<std::vector<Patch>> refused = {
      {patch("edgeFilter 3", SETTINGS_AT + 0, std::uint32_t(3))},
      {patch("thresholdMode 2", SETTINGS_AT + 4, std::uint32_t(2))},
      {patch("dericheAlpha NaN", SETTINGS_AT + 9, NaN)},
      {patch("lowLevel inf", SETTINGS_AT + 13, INF)},
      {patch("highLevel -inf", SETTINGS_AT + 17, -INF)},
      {patch("angleResolution -1", SETTINGS_AT + 21, std::int32_t(-1))},
      {patch("polarHoughThreshold NaN", SETTINGS_AT + 25, NaN)},
      {patch("azimuthCells 0", SETTINGS_AT + 29, std::int32_t(0))},
      {patch("azimuthCells -800", SETTINGS_AT + 29, std::int32_t(-800))},
      {patch("elevationCells 0", SETTINGS_AT + 33, std::int32_t(0))},
      {patch("azimuth huge", SETTINGS_AT + 29, std::int32_t(0x7FFFFFFF))},
      {patch("azimuth 20000", SETTINGS_AT + 29, std::int32_t(20000)),
       patch("elevation 20000", SETTINGS_AT + 33, std::int32_t(20000))},
      {patch("filterWindowSize 4", SETTINGS_AT + 38, std::int32_t(4))},
      {patch("filterWindowSize 1", SETTINGS_AT + 38, std::int32_t(1))},
      {patch("filterWindowSize -3", SETTINGS_AT + 38, std::int32_t(-3))},
      {patch("filterWindowSize huge", SETTINGS_AT + 38, std::int32_t(0x7FFFFFFF))},
      {patch("maxDistanceFromFiniteVp inf", SETTINGS_AT + 42, INF)},
      {patch("infiniteVpAngle NaN", SETTINGS_AT + 46, NaN)},
      {patch("computingSpeed 3", SETTINGS_AT + 54, std::int32_t(3))},
      {patch("computingSpeed -1", SETTINGS_AT + 54, std::int32_t(-1))},
      {patch("fieldOfView NaN", TIP_AT + 0, NaN)},
      {patch("maxTextureSize 0", TIP_AT + 4, std::int32_t(0))},
      {patch("maxTextureSize -1024", TIP_AT + 4, std::int32_t(-1024))},
      {patch("maxTextureSize 1000", TIP_AT + 4, std::int32_t(1000))},
      {patch("maxTextureSize 16384", TIP_AT + 4, std::int32_t(16384))},
      {patch("maxTextureSize 2^30", TIP_AT + 4, std::int32_t(1) << 30)},
      // Beyond what the dialogs can store: a slider of 64 to 4096, four digits of angle
      // resolution (more runs out of memory), numbers without a sign.
      {patch("maxTextureSize 32", TIP_AT + 4, std::int32_t(32))},
      {patch("maxTextureSize 8192", TIP_AT + 4, std::int32_t(8192))},
      {patch("angleResolution 10000", SETTINGS_AT + 21, std::int32_t(10000))},
      {patch("angleResolution huge", SETTINGS_AT + 21, std::int32_t(0x7FFFFFFF))},
      {patch("maxAngleFromInfiniteVp 100", SETTINGS_AT + 50, std::int32_t(100))},
      {patch("dericheAlpha -1", SETTINGS_AT + 9, -1.0f)},
      {patch("fieldOfView 100000", TIP_AT + 0, 100000.0f)},
      {patch("polygon corner 8", SCENE_AT + 192 + 4 * 7, std::int32_t(8))},
      {patch("polygon corner -1", SCENE_AT + 192 + 4 * 19, std::int32_t(-1))},
      {patch("box corner inf", SCENE_AT + 0, INF)},
      {patch("scene corner NaN", SCENE_AT + 96 + 4 * 23, NaN)},
      {patch("focalLength inf", SCENE_AT + 292, INF)},
      {patch("rotation NaN", SCENE_AT + 300 + 4 * 8, NaN)},
      {patch("ceilingDistance NaN", SCENE_AT + 352, NaN)},
      {patch("camera position NaN", VIEW_AT + 4, NaN)},
      {patch("camera yaw inf", VIEW_AT + 16, INF)},
  };
  for (const auto& patches : refused) {
    SCOPED_TRACE(patches.front().what);
    std::string bytes = valid;
    // Each patch replaces as many bytes as it brings. The file keeps its length, and the result
    // can only come from the value.
    for (const Patch& p : patches) bytes.replace(p.offset, p.bytes.size(), p.bytes);
    imageList().clear();
    EXPECT_EQ(read(bytes), PROJECT_BAD_FORMAT);
    // The image was in before the values were reached; nothing after the names is applied.
    EXPECT_EQ(imageList().count(), 1u);
    // Even a bad camera value in the last block must leave the settings untouched: the contents
    // are checked as a whole before the first block is applied.
    expectSameSettings(currentSettings(), Settings{});
    EXPECT_EQ(scene.boxVertices[0][0], 0.0f);
    EXPECT_EQ(host.checkCalls, 0);
  }
}

// Marks the tolerant side of the check. 0x102 is read as edge filter 2, because only the low byte
// counts; any nonzero byte is a set flag; the low level may exceed the high one, as 30 and 20
// show; the bits are taken as they are. Tightening one of these rules would lock users out of
// projects they have saved.
TEST_F(ProjectFile, ValuesTheProgramMayStoreStillReopen) {
  const std::string valid = validProject();
  // Values typed into a dialog and stored with OK while their field still had the focus, or
  // values outside the dialogs' ranges that processing copes with.
  const std::vector<std::vector<Patch>> accepted = {
      {patch("edgeFilter low byte", SETTINGS_AT + 0, std::uint32_t(0x102))},
      {patch("checkNeighbours 7", SETTINGS_AT + 8, std::uint8_t(7))},
      {patch("low above high", SETTINGS_AT + 13, 30.0f), patch("high", SETTINGS_AT + 17, 20.0f)},
      {patch("lowLevel 0", SETTINGS_AT + 13, 0.0f)},
      {patch("angleResolution 0", SETTINGS_AT + 21, std::int32_t(0))},
      {patch("angleResolution 9999", SETTINGS_AT + 21, std::int32_t(9999))},
      {patch("polarHoughThreshold 1.5", SETTINGS_AT + 25, 1.5f)},
      {patch("azimuthCells 1", SETTINGS_AT + 29, std::int32_t(1))},
      {patch("largest cells", SETTINGS_AT + 29, std::int32_t(9999)),
       patch("elevation", SETTINGS_AT + 33, std::int32_t(9999)),
       patch("window 15", SETTINGS_AT + 38, std::int32_t(15))},
      {patch("maxAngleFromInfiniteVp 0", SETTINGS_AT + 50, std::int32_t(0))},
      {patch("maxDistanceFromFiniteVp 0", SETTINGS_AT + 42, 0.0f)},
      {patch("fieldOfView 0", TIP_AT + 0, 0.0f)},
      {patch("all bits", BITS_AT, std::uint32_t(0xFFFFFFFF))},
      {patch("image width -1", SCENE_AT + 356, std::int32_t(-1))},
      {patch("focalLength 0", SCENE_AT + 292, 0.0f)},
      {patch("check mark 5", VIEW_AT + 20, std::uint8_t(5))},
  };
  for (const auto& patches : accepted) {
    SCOPED_TRACE(patches.front().what);
    std::string bytes = valid;
    for (const Patch& p : patches) bytes.replace(p.offset, p.bytes.size(), p.bytes);
    imageList().clear();
    EXPECT_EQ(read(bytes), PROJECT_OK);
  }
  EXPECT_EQ(edgeFilter(), EdgeFilter::FREI_CHEN);  // the last file's low byte of 0x00000002
}

// The bytes a setting of the table takes in a project, for a value of its field.
std::string settingBytes(const SettingRule& rule, double value) {
  // Follows the type of the member and so mirrors the field sizes of the writer: one byte for a
  // flag, four for a float, and four as an integer for the rest, enumerations included. The value
  // travels as a double, which holds each 32-bit integer and each float exactly.
  return std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(Settings{}.*member)>;
        if constexpr (std::is_same_v<Field, bool>) {
          return patch("", 0, std::uint8_t(value)).bytes;
        } else if constexpr (std::is_same_v<Field, float>) {
          return patch("", 0, float(value)).bytes;
        } else {
          return patch("", 0, std::int32_t(value)).bytes;
        }
      },
      rule.field);
}

// Whole values just outside the bounds and of the wrong kind, or the floats next to the ends.
std::vector<double> outsideStored(const SettingRule& rule) {
  const SettingBounds& b = rule.stored;
  switch (rule.kind) {
    case SettingKind::BOOLEAN: return {};  // any byte is a flag
    case SettingKind::REAL:
      // The neighbours are taken as floats. The next double beyond a bound would round back to the
      // bound when stored in four bytes, and the reader would rightly accept it.
      return {std::nextafter(float(b.low), -INF), std::nextafter(float(b.high), INF), NaN};
    case SettingKind::ODD_INTEGER:
    // low + 1 lies within the range but is of the wrong kind. For a texture size from 64 to 4096
    // the values are 63, 65 and 4097; for an odd window, low + 1 is even.
    case SettingKind::POWER_OF_TWO: return {b.low - 1, b.low + 1, b.high + 1};
    default: return {b.low - 1, b.high + 1};
  }
}

// Walks the table instead of a list of its own, so a setting added there is tested without a
// change here. Both ends of the range must be accepted, and the values just outside refused.
TEST_F(ProjectFile, EverySettingIsCheckedAgainstTheSettingsTable) {
  const std::string valid = validProject();
  for (const SettingRule& rule : SETTING_TABLE) {
    // Such a setting has no place in the file, so its offset must not be used.
    if (rule.block == ProjectBlock::NOT_STORED) continue;
    SCOPED_TRACE(rule.name);
    const std::size_t offset =
        (rule.block == ProjectBlock::SETTINGS ? SETTINGS_AT : TIP_AT) + rule.offset;
    for (const double value : {rule.stored.low, rule.stored.high}) {
      SCOPED_TRACE(value);
      std::string bytes = valid;
      bytes.replace(offset, settingBytes(rule, value).size(), settingBytes(rule, value));
      imageList().clear();
      // Each round starts from the defaults, so a value kept from the round before cannot pass for
      // one that was read, and a refused file can be checked to have changed nothing.
      setSettings(Settings{});
      ASSERT_EQ(read(bytes), PROJECT_OK);
      EXPECT_EQ(settingValue(currentSettings(), rule), value);
    }
    for (const double value : outsideStored(rule)) {
      SCOPED_TRACE(value);
      std::string bytes = valid;
      bytes.replace(offset, settingBytes(rule, value).size(), settingBytes(rule, value));
      imageList().clear();
      setSettings(Settings{});
      EXPECT_EQ(read(bytes), PROJECT_BAD_FORMAT);
      EXPECT_TRUE(currentSettings() == Settings{});
    }
  }
}

TEST_F(ProjectFile, WritingWhatWasReadGivesTheSameBytes) {
  const std::string valid = validProject();
  // Unlike in validProject, the settings stay as the file set them, and the writer below takes
  // them from there. Equal bytes therefore prove that settings, bits, scene and view all made the
  // trip.
  ASSERT_EQ(read(valid), PROJECT_OK);
  const std::string path = dir.file("again.vmp");
  ASSERT_EQ(writeProject(path, {"a.png"}, scene, view), PROJECT_OK);
  EXPECT_EQ(readFileBytes(path), valid);
  EXPECT_TRUE(view == unusualView());
  EXPECT_TRUE(currentSettings() == unusualSettings());
}

TEST_F(ProjectFile, FailedSaveKeepsTheOldProjectAndLeavesNoStrayFile) {
  TipScene source;
  fillScene(source);
  const std::string path = dir.file("precious.vmp");
  ASSERT_EQ(writeProject(path, {"a.png"}, source, unusualView()), PROJECT_OK);
  const std::string old = readFileBytes(path);
  // Counts the entries of the folder, which reveals a temporary file left behind by a failed save.
  const auto filesInFolder = [&] {
    return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  };
  const auto before = filesInFolder();

  // Lets the write fail after 0 to 477 bytes. The new project has the same 478 bytes as the old
  // one, so none of these budgets is enough for it.
  for (long long budget = 0; budget < static_cast<long long>(PROJECT_SIZE); ++budget) {
    SCOPED_TRACE(budget);
    setWriteFailureAfterBytes(budget);
    // Writes an empty scene and a default view, so a file replaced even in part would differ from
    // the old bytes.
    EXPECT_EQ(writeProject(path, {"a.png"}, TipScene{}, ViewState{}), PROJECT_FILE_ERROR);
    setWriteFailureAfterBytes(-1);
    ASSERT_EQ(readFileBytes(path), old);
    ASSERT_EQ(filesInFolder(), before);
  }
  // A name that cannot be stored and an empty list are refused before anything is replaced.
  EXPECT_EQ(writeProject(path, {"a.png", std::string(128, 'x')}, source, ViewState{}),
            PROJECT_INTERNAL_ERROR);
  EXPECT_EQ(writeProject(path, {}, source, ViewState{}), PROJECT_INTERNAL_ERROR);
  EXPECT_EQ(readFileBytes(path), old);
  EXPECT_EQ(filesInFolder(), before);

  // Files that cannot be created.
  EXPECT_EQ(writeProject(dir.file("no/such/folder.vmp"), {"a.png"}, source, ViewState{}),
            PROJECT_FILE_ERROR);
  EXPECT_EQ(writeProject(dir.path().string(), {"a.png"}, source, ViewState{}),
            PROJECT_FILE_ERROR);
  // Replacing works with the failure turned off again.
  EXPECT_EQ(writeProject(path, {"b.png"}, source, ViewState{}), PROJECT_OK);
  // Writing succeeds although there is no b.png in the folder: the writer checks the form of a
  // name, not whether the picture exists.
  EXPECT_NE(readFileBytes(path), old);
}

// Projects with foreground objects: the second version, its objects block after the view.
class ProjectObjects : public ProjectFile {
 protected:
  // A tall triangle and a four-point outline touching the largest photograph's edges.
  static std::vector<ObjectOutline> outlines() {
    // The coordinates include a fraction, 300.25, and both ends of the allowed range, 0 and 16384.
    // The two counts differ, so the second object is found only if the size of the first is taken
    // from its own count.
    return {{{{300.25, 460.0}, {330.0, 300.5}, {360.0, 460.0}}},
            {{{0.0, 470.0}, {140.0, 420.0}, {16384.0, 16384.0}, {160.0, 475.0}}}};
  }

  std::string projectWithObjects() {
    // Uses the same settings, scene and view as validProject, so that the two files can be
    // compared byte for byte up to the outlines.
    const Settings saved = currentSettings();
    setSettings(unusualSettings());
    TipScene source;
    fillScene(source);
    source.objects = outlines();
    const std::string path = dir.file("objects.vmp");
    EXPECT_EQ(writeProject(path, {"a.png"}, source, unusualView()), PROJECT_OK);
    setSettings(saved);
    return readFileBytes(path);
  }
};

// Where the objects block starts, and its size for outlines().
constexpr std::size_t OBJECTS_AT = PROJECT_SIZE;
// The count, then 52 bytes for the triangle and 68 for the other outline: 124 in all. Counted from
// the start of the block, the second point count is at 56 and its first point at 60.
constexpr std::size_t OBJECTS_SIZE = 4 + (4 + 3 * 16) + (4 + 4 * 16);

TEST_F(ProjectObjects, SecondVersionIsTheFirstWithAnotherMagicAndTheOutlinesAfterTheView) {
  const std::string first = validProject();
  const std::string second = projectWithObjects();
  ASSERT_EQ(second.size(), OBJECTS_AT + OBJECTS_SIZE);
  EXPECT_EQ(second.substr(0, 8), "VOZEVUR2");
  // From byte 8 up to the objects the two versions are identical, so both are read by the same
  // code.
  EXPECT_EQ(second.substr(8, OBJECTS_AT - 8), first.substr(8));
  EXPECT_EQ(at<std::uint32_t>(second, OBJECTS_AT), 2u);
  EXPECT_EQ(at<std::uint32_t>(second, OBJECTS_AT + 4), 3u);
  EXPECT_EQ(at<double>(second, OBJECTS_AT + 8), 300.25);
  EXPECT_EQ(at<double>(second, OBJECTS_AT + 16), 460.0);
  EXPECT_EQ(at<std::uint32_t>(second, OBJECTS_AT + 56), 4u);
  EXPECT_EQ(at<double>(second, OBJECTS_AT + 60 + 2 * 16 + 8), 16384.0);

  // Read back whole, and written again byte for byte.
  scene.objectTextures.push_back(std::make_unique<Image>(2, 2, 32));
  ASSERT_EQ(read(second), PROJECT_OK);
  EXPECT_EQ(scene.objects, outlines());
  EXPECT_TRUE(scene.objectTextures.empty());  // cut again by the next texture run
  EXPECT_EQ(host.checkCalls, 1);
  const std::string path = dir.file("again.vmp");
  ASSERT_EQ(writeProject(path, {"a.png"}, scene, view), PROJECT_OK);
  EXPECT_EQ(readFileBytes(path), second);
}

TEST_F(ProjectObjects, FirstVersionOpensWithoutObjects) {
  scene.objects = outlines();
  ASSERT_EQ(read(validProject()), PROJECT_OK);
  EXPECT_TRUE(scene.objects.empty());
  // Bytes after a first-version project are not an objects block.
  imageList().clear();
  scene.objects = outlines();
  const std::string second = projectWithObjects();
  // Appends a complete and valid objects block to a file with the first magic. The magic alone
  // decides whether objects are read, so the extra 124 bytes are ignored and the result is still
  // 0.
  ASSERT_EQ(read(validProject() + second.substr(OBJECTS_AT)), PROJECT_OK);
  EXPECT_TRUE(scene.objects.empty());
}

TEST_F(ProjectObjects, ObjectsBlockEndingEarlyGivesResultOneAndNoObjects) {
  const std::string second = projectWithObjects();
  TipScene source;
  fillScene(source);
  // The first round has no byte of the objects block at all. The magic promises one, so this is a
  // short file as well and not a project without objects.
  for (std::size_t size = OBJECTS_AT; size < second.size(); ++size) {
    SCOPED_TRACE(size);
    imageList().clear();
    // Objects from before the read must go too, because applying the scene block clears them. Nor
    // does a complete first outline stay when the second is cut: the block is taken over whole or
    // not at all.
    scene.objects = {{{{1, 1}, {2, 2}, {3, 1}}}};
    EXPECT_EQ(read(second.substr(0, size)), PROJECT_FILE_ERROR);
    // The blocks before it were whole and are in; the objects are not.
    EXPECT_EQ(std::memcmp(&scene.record(), &source.record(), sizeof(TipSceneRecord)), 0);
    EXPECT_TRUE(scene.objects.empty());
  }
}

TEST_F(ProjectObjects, DamagedObjectsAreABadFormatAndChangeNothing) {
  const std::string second = projectWithObjects();
  constexpr double NaN64 = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF64 = std::numeric_limits<double>::infinity();
  const std::size_t firstPoint = OBJECTS_AT + 8, secondCount = OBJECTS_AT + 56;
  // Bad counts are refused while the block is being read, before memory is taken for them; 4097
  // points give the bad format although the file ends long before them. Bad coordinates can be
  // read without trouble and are refused by the check of the whole contents. The largest
  // coordinate is 16384, so 16384.5 fails.
  const std::vector<Patch> refused = {
      patch("no objects", OBJECTS_AT, std::uint32_t(0)),
      patch("257 objects", OBJECTS_AT, std::uint32_t(PROJECT_MAX_OBJECTS + 1)),
      patch("huge object count", OBJECTS_AT, std::uint32_t(0xFFFFFFFF)),
      patch("two points", OBJECTS_AT + 4, std::uint32_t(2)),
      patch("4097 points", secondCount, std::uint32_t(PROJECT_MAX_OBJECT_POINTS + 1)),
      patch("huge point count", secondCount, std::uint32_t(0xFFFFFFFF)),
      patch("x NaN", firstPoint, NaN64),
      patch("y infinite", firstPoint + 8, INF64),
      patch("x -inf", secondCount + 4, -INF64),
      patch("x negative", firstPoint, -0.5),
      patch("y beyond the largest photograph", secondCount + 4 + 8, 16384.5),
      patch("y huge", firstPoint + 8, 1e300),
  };
  for (const Patch& p : refused) {
    SCOPED_TRACE(p.what);
    std::string bytes = second;
    bytes.replace(p.offset, p.bytes.size(), p.bytes);
    imageList().clear();
    scene.objects.clear();
    EXPECT_EQ(read(bytes), PROJECT_BAD_FORMAT);
    expectSameSettings(currentSettings(), Settings{});
    EXPECT_EQ(scene.boxVertices[0][0], 0.0f);
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_EQ(host.checkCalls, 0);
  }
}

TEST_F(ProjectObjects, OutlinesTheReaderWouldRefuseAreNotWritten) {
  const std::string path = dir.file("kept.vmp");
  TipScene source;
  ASSERT_EQ(writeProject(path, {"a.png"}, source, ViewState{}), PROJECT_OK);
  const std::string old = readFileBytes(path);
  // Each case breaks one rule the reader also applies: at least 3 points, finite and non-negative
  // coordinates, at most 256 objects and at most 4096 points in one outline. Without this check a
  // save could replace a good project with one that no longer opens.
  const std::vector<std::pair<const char*, std::vector<ObjectOutline>>> refused = {
      {"two points", {{{{1, 1}, {2, 2}}}}},
      {"NaN", {{{{1, 1}, {2, std::numeric_limits<double>::quiet_NaN()}, {3, 1}}}}},
      {"negative", {{{{1, 1}, {-2, 2}, {3, 1}}}}},
      {"too many objects",
       std::vector<ObjectOutline>(PROJECT_MAX_OBJECTS + 1, {{{1, 1}, {2, 2}, {3, 1}}})},
      {"too many points", {{std::vector<PixelPoint>(PROJECT_MAX_OBJECT_POINTS + 1, {5, 5})}}},
  };
  for (const auto& [what, objects] : refused) {
    SCOPED_TRACE(what);
    source.objects = objects;
    EXPECT_EQ(writeProject(path, {"a.png"}, source, ViewState{}), PROJECT_INTERNAL_ERROR);
    EXPECT_EQ(readFileBytes(path), old);
  }
  // The largest counts are stored and read back.
  source.objects = std::vector<ObjectOutline>(PROJECT_MAX_OBJECTS, {{{1, 1}, {2, 2}, {3, 1}}});
  // One outline has the full 4096 points while the others keep three, so both limits are reached
  // in a single file, with points at the edge of the coordinate range.
  source.objects[7].points.assign(PROJECT_MAX_OBJECT_POINTS, {16384, 0});
  ASSERT_EQ(writeProject(path, {"a.png"}, source, ViewState{}), PROJECT_OK);
  ASSERT_EQ(readProject(path, scene, view, host), PROJECT_OK);
  EXPECT_EQ(scene.objects, source.objects);
}

}  // namespace
}  // namespace vorn
