// Writes and reads the project file block by block: magic, image names, the 58-byte settings
// block, the TIP block, the 364-byte scene record, the intermediate-result bits, the view block.
#include "app/project_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QString>

#include "app/dialogs.h"
#include "app/project_validation.h"
#include "core/atomic_file.h"
#include "core/image_list.h"
#include "core/settings.h"

namespace vorn {

// The scene record is stored as it lies in memory, which is the file's byte order only here.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::size_t MAGIC_SIZE = 8;
constexpr std::size_t SCENE_SIZE = sizeof(TipSceneRecord);

// Little-endian packing of the file's fields.
void putU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
void putI32(std::string& out, std::int32_t value) { putU32(out, std::uint32_t(value)); }
void putF32(std::string& out, float value) { putU32(out, std::bit_cast<std::uint32_t>(value)); }
void putByte(std::string& out, bool value) { out.push_back(value ? 1 : 0); }

std::uint32_t getU32(const unsigned char* in) {
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
         std::uint32_t(in[3]) << 24;
}
std::int32_t getI32(const unsigned char* in) { return std::int32_t(getU32(in)); }
float getF32(const unsigned char* in) { return std::bit_cast<float>(getU32(in)); }

void putSettingsBlock(std::string& out, const Settings& s) {
  putU32(out, s.edgeFilter);
  putU32(out, s.thresholdMode);
  putByte(out, s.checkNeighbours);
  putF32(out, s.dericheAlpha);
  putF32(out, s.lowLevel);
  putF32(out, s.highLevel);
  putI32(out, s.angleResolution);
  putF32(out, s.polarHoughThreshold);
  putI32(out, s.azimuthCells);
  putI32(out, s.elevationCells);
  putByte(out, s.useLineContributions);
  putI32(out, s.filterWindowSize);
  putF32(out, s.maxDistanceFromFiniteVp);
  putF32(out, s.infiniteVpAngle);
  putI32(out, s.maxAngleFromInfiniteVp);
  putI32(out, s.computingSpeed);
}

// The enumerations at offsets 0 and 4 and the flags at 8 and 37 are taken by their low byte.
void getSettingsBlock(const unsigned char* in, Settings& s) {
  s.edgeFilter = in[0];
  s.thresholdMode = in[4];
  s.checkNeighbours = in[8] != 0;
  s.dericheAlpha = getF32(in + 9);
  s.lowLevel = getF32(in + 13);
  s.highLevel = getF32(in + 17);
  s.angleResolution = getI32(in + 21);
  s.polarHoughThreshold = getF32(in + 25);
  s.azimuthCells = getI32(in + 29);
  s.elevationCells = getI32(in + 33);
  s.useLineContributions = in[37] != 0;
  s.filterWindowSize = getI32(in + 38);
  s.maxDistanceFromFiniteVp = getF32(in + 42);
  s.infiniteVpAngle = getF32(in + 46);
  s.maxAngleFromInfiniteVp = getI32(in + 50);
  s.computingSpeed = getI32(in + 54);
}

void applySettingsBlock(const Settings& s) {
  setEdgeFilter(s.edgeFilter);
  setThresholdMode(s.thresholdMode);
  setCheckNeighbours(s.checkNeighbours);
  setDericheAlpha(s.dericheAlpha);
  setLowLevel(s.lowLevel);
  setHighLevel(s.highLevel);
  setAngleResolution(s.angleResolution);
  setPolarHoughThreshold(s.polarHoughThreshold);
  setAzimuthCells(s.azimuthCells);
  setElevationCells(s.elevationCells);
  setUseLineContributions(s.useLineContributions);
  setFilterWindowSize(s.filterWindowSize);
  setMaxDistanceFromFiniteVp(s.maxDistanceFromFiniteVp);
  setInfiniteVpAngle(s.infiniteVpAngle);
  setMaxAngleFromInfiniteVp(s.maxAngleFromInfiniteVp);
  setComputingSpeed(s.computingSpeed);
}

void putViewBlock(std::string& out, const ViewState& view) {
  for (float coordinate : view.cameraPosition) putF32(out, coordinate);
  putF32(out, view.cameraPitch);
  putF32(out, view.cameraYaw);
  putByte(out, view.displaySceneFrame);
  putByte(out, view.invertMouseY);
  putByte(out, view.alignToScene);
}

void getViewBlock(const unsigned char* in, ViewState& view) {
  for (int i = 0; i < 3; ++i) view.cameraPosition[i] = getF32(in + 4 * i);
  view.cameraPitch = getF32(in + 12);
  view.cameraYaw = getF32(in + 16);
  view.displaySceneFrame = in[20] != 0;
  view.invertMouseY = in[21] != 0;
  view.alignToScene = in[22] != 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool readExact(std::FILE* file, void* data, std::size_t size) {
  return std::fread(data, 1, size, file) == size;
}

// The blocks after the names, in file order; the reader counts how many it read whole.
enum TailBlock { SETTINGS_BLOCK, TIP_BLOCK, SCENE_BLOCK, BITS_BLOCK, VIEW_BLOCK, TAIL_BLOCKS };

// Reads as many whole blocks as the file holds into contents; returns their number.
int readTail(std::FILE* file, ProjectContents& contents) {
  unsigned char settings[PROJECT_SETTINGS_BLOCK_SIZE];
  if (!readExact(file, settings, sizeof settings)) return SETTINGS_BLOCK;
  getSettingsBlock(settings, contents.settings);

  unsigned char tip[PROJECT_TIP_BLOCK_SIZE];
  if (!readExact(file, tip, sizeof tip)) return TIP_BLOCK;
  contents.settings.fieldOfView = getF32(tip);
  contents.settings.maxTextureSize = getI32(tip + 4);

  if (!readExact(file, &contents.scene, SCENE_SIZE)) {
    contents.scene = TipSceneRecord{};
    return SCENE_BLOCK;
  }
  std::memset(contents.scene.textureSlots, 0, sizeof contents.scene.textureSlots);

  unsigned char bits[4];
  if (!readExact(file, bits, sizeof bits)) return BITS_BLOCK;
  contents.intermediateResults = getU32(bits);

  unsigned char view[PROJECT_VIEW_BLOCK_SIZE];
  if (!readExact(file, view, sizeof view)) return VIEW_BLOCK;
  getViewBlock(view, contents.view);
  return TAIL_BLOCKS;
}

void applyTail(const ProjectContents& contents, int blocks, TipScene& scene, ViewState& view,
               ProjectReaderHost& host) {
  if (blocks > SETTINGS_BLOCK) applySettingsBlock(contents.settings);
  if (blocks > TIP_BLOCK) {
    setFieldOfView(contents.settings.fieldOfView);
    setMaxTextureSize(contents.settings.maxTextureSize);
  }
  if (blocks > SCENE_BLOCK) {
    destroyTextures(scene);
    scene.record() = contents.scene;
  }
  if (blocks > BITS_BLOCK) setIntermediateResults(contents.intermediateResults);
  if (blocks > VIEW_BLOCK) {
    view = contents.view;
    host.setViewChecks(view.displaySceneFrame, view.invertMouseY, view.alignToScene);
  }
}

// The image file beside the project.
std::string besideProject(const std::string& projectPath, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(projectPath).parent_path();
  return folder.empty() ? name : (folder / name).string();
}

}  // namespace

bool isProjectImageName(const std::string& name) {
  if (name.empty() || name.size() > PROJECT_NAME_MAX) return false;
  if (name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

int writeProject(const std::string& path, const std::vector<std::string>& imageNames,
                 const TipSceneRecord& scene, const ViewState& view) {
  AtomicFileWriter file;
  if (!file.open(path)) return PROJECT_FILE_ERROR;
  // A project without images, or with a name the reader refuses, could not be opened again.
  if (imageNames.empty()) return PROJECT_INTERNAL_ERROR;

  std::string bytes(PROJECT_MAGIC, MAGIC_SIZE);
  putU32(bytes, std::uint32_t(imageNames.size()));
  for (const std::string& name : imageNames) {
    if (!isProjectImageName(name)) return PROJECT_INTERNAL_ERROR;
    putU32(bytes, std::uint32_t(name.size()));
    bytes += name;
  }
  const Settings settings = currentSettings();
  putSettingsBlock(bytes, settings);
  putF32(bytes, settings.fieldOfView);
  putI32(bytes, settings.maxTextureSize);
  TipSceneRecord stored = scene;
  std::memset(stored.textureSlots, 0, sizeof stored.textureSlots);
  bytes.append(reinterpret_cast<const char*>(&stored), SCENE_SIZE);
  putU32(bytes, intermediateResults());
  putViewBlock(bytes, view);

  if (!file.write(bytes.data(), bytes.size()) || !file.commit()) return PROJECT_FILE_ERROR;
  return PROJECT_OK;
}

int readProject(const std::string& path, TipScene& scene, ViewState& view,
                ProjectReaderHost& host, QWidget* owner) {
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return PROJECT_FILE_ERROR;

  char magic[MAGIC_SIZE];
  if (!readExact(file.get(), magic, MAGIC_SIZE)) return PROJECT_FILE_ERROR;
  if (std::memcmp(magic, PROJECT_MAGIC, MAGIC_SIZE) != 0) return PROJECT_BAD_FORMAT;

  unsigned char number[4];
  if (!readExact(file.get(), number, 4)) return PROJECT_FILE_ERROR;
  const std::uint32_t count = getU32(number);
  if (count == 0) return PROJECT_BAD_FORMAT;

  for (std::uint32_t i = 0; i < count; ++i) {
    if (!readExact(file.get(), number, 4)) return PROJECT_FILE_ERROR;
    const std::uint32_t length = getU32(number);
    if (length == 0 || length > PROJECT_NAME_MAX) return PROJECT_BAD_FORMAT;
    std::string name(length, '\0');
    if (!readExact(file.get(), name.data(), length)) return PROJECT_FILE_ERROR;
    if (!isProjectImageName(name)) return PROJECT_BAD_FORMAT;
    if (!imageList().add(besideProject(path, name).c_str())) {
      showError(owner, QStringLiteral("Unable to load ") + QString::fromLocal8Bit(name.c_str()));
      showStatusError(owner);
      return PROJECT_OK;
    }
    host.imageListed(name);
  }

  // Blocks the file does not hold keep the defaults, which pass the check.
  ProjectContents contents;
  const int blocks = readTail(file.get(), contents);
  if (!projectContentsAreSafe(contents)) return PROJECT_BAD_FORMAT;
  applyTail(contents, blocks, scene, view, host);
  return blocks == TAIL_BLOCKS ? PROJECT_OK : PROJECT_FILE_ERROR;
}

}  // namespace vorn
