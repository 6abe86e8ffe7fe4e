// Writes and reads the project file block by block: magic, image names, the 58-byte settings
// block, the TIP block, the 364-byte scene record, the intermediate-result bits, the view block
// and, in the second version, the objects block.
#include "app/project_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <variant>

#include <QString>

#include "app/dialogs.h"
#include "app/project_validation.h"
#include "core/atomic_file.h"
#include "core/image_list.h"
#include "core/memory_budget.h"
#include "core/settings.h"
#include "core/settings_table.h"
#include "scene/foreground_object.h"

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
void putF32(std::string& out, float value) { putU32(out, std::bit_cast<std::uint32_t>(value)); }
void putF64(std::string& out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
}
void putByte(std::string& out, bool value) { out.push_back(value ? 1 : 0); }

std::uint32_t getU32(const unsigned char* in) {
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
         std::uint32_t(in[3]) << 24;
}
float getF32(const unsigned char* in) { return std::bit_cast<float>(getU32(in)); }
double getF64(const unsigned char* in) {
  return std::bit_cast<double>(std::uint64_t(getU32(in)) | std::uint64_t(getU32(in + 4)) << 32);
}

// The bytes a setting takes in its block: a 32-bit number, or one byte for a flag; the
// enumerations are 32-bit fields holding a byte value (the project's edgeFilter and
// thresholdMode) or a 32-bit one (computingSpeed).
template <class Field>
constexpr std::size_t storedSize() {
  return std::is_same_v<Field, bool> ? 1 : 4;
}

template <class Field>
void putField(unsigned char* out, Field value) {
  if constexpr (std::is_same_v<Field, bool>) {
    out[0] = value ? 1 : 0;
  } else {
    std::uint32_t bits;
    if constexpr (std::is_same_v<Field, float>) {
      bits = std::bit_cast<std::uint32_t>(value);
    } else if constexpr (std::is_enum_v<Field>) {
      bits = std::uint32_t(std::underlying_type_t<Field>(value));
    } else {
      bits = std::uint32_t(value);
    }
    for (int i = 0; i < 4; ++i) out[i] = (unsigned char)(bits >> (8 * i));
  }
}

// The enumerations of one byte and the flags are taken by their low byte.
template <class Field>
Field getField(const unsigned char* in) {
  if constexpr (std::is_same_v<Field, bool>) {
    return in[0] != 0;
  } else if constexpr (std::is_enum_v<Field> && sizeof(Field) == 1) {
    return Field(in[0]);
  } else if constexpr (std::is_enum_v<Field>) {
    return Field(std::underlying_type_t<Field>(getU32(in)));
  } else if constexpr (std::is_same_v<Field, float>) {
    return getF32(in);
  } else {
    return Field(getU32(in));
  }
}

// Every setting of the block at its offset, as the settings table places them.
void putBlock(unsigned char* out, ProjectBlock block, const Settings& s) {
  for (const SettingRule& rule : SETTING_TABLE) {
    if (rule.block != block) continue;
    std::visit([&](auto member) { putField(out + rule.offset, s.*member); }, rule.field);
  }
}

void getBlock(const unsigned char* in, ProjectBlock block, Settings& s) {
  for (const SettingRule& rule : SETTING_TABLE) {
    if (rule.block != block) continue;
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(s.*member)>;
          s.*member = getField<Field>(in + rule.offset);
        },
        rule.field);
  }
}

// The block's settings of `from` applied at once; the others keep their values.
void applyBlock(ProjectBlock block, const Settings& from) {
  Settings settings = currentSettings();
  for (const SettingRule& rule : SETTING_TABLE) {
    if (rule.block != block) continue;
    std::visit([&](auto member) { settings.*member = from.*member; }, rule.field);
  }
  setSettings(settings);
}

// The size of a block: the end of its last field.
constexpr std::size_t blockSize(ProjectBlock block) {
  std::size_t end = 0;
  for (const SettingRule& rule : SETTING_TABLE) {
    if (rule.block != block) continue;
    const std::size_t size =
        std::visit([](auto member) {
          return storedSize<std::remove_reference_t<decltype(Settings{}.*member)>>();
        }, rule.field);
    end = std::max(end, rule.offset + size);
  }
  return end;
}
static_assert(blockSize(ProjectBlock::SETTINGS) == PROJECT_SETTINGS_BLOCK_SIZE);
static_assert(blockSize(ProjectBlock::TIP) == PROJECT_TIP_BLOCK_SIZE);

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

void putObjectsBlock(std::string& out, const std::vector<ObjectOutline>& objects) {
  putU32(out, std::uint32_t(objects.size()));
  for (const ObjectOutline& object : objects) {
    putU32(out, std::uint32_t(object.points.size()));
    for (const PixelPoint& point : object.points) {
      putF64(out, point.x);
      putF64(out, point.y);
    }
  }
}

// How reading the objects block ended.
enum class ObjectsRead { WHOLE, SHORT, BAD_COUNT };

// Reads the objects block; a count out of its bounds is refused before anything is allocated
// for it, so a damaged count cannot ask for memory the file does not back.
ObjectsRead readObjectsBlock(std::FILE* file, std::vector<ObjectOutline>& objects) {
  unsigned char number[4];
  if (!readExact(file, number, sizeof number)) return ObjectsRead::SHORT;
  const std::uint32_t count = getU32(number);
  if (count == 0 || count > PROJECT_MAX_OBJECTS) return ObjectsRead::BAD_COUNT;
  std::vector<ObjectOutline> read(count);
  for (ObjectOutline& object : read) {
    if (!readExact(file, number, sizeof number)) return ObjectsRead::SHORT;
    const std::uint32_t points = getU32(number);
    if (points < MIN_OBJECT_POINTS || points > PROJECT_MAX_OBJECT_POINTS) {
      return ObjectsRead::BAD_COUNT;
    }
    std::vector<unsigned char> bytes(points * PROJECT_POINT_SIZE);
    if (!readExact(file, bytes.data(), bytes.size())) return ObjectsRead::SHORT;
    object.points.resize(points);
    for (std::uint32_t i = 0; i < points; ++i) {
      const unsigned char* point = bytes.data() + i * PROJECT_POINT_SIZE;
      object.points[i] = {getF64(point), getF64(point + PROJECT_POINT_SIZE / 2)};
    }
  }
  objects = std::move(read);
  return ObjectsRead::WHOLE;
}

// The blocks after the names, in file order; the reader counts how many it read whole. Only the
// second version has the objects block.
enum TailBlock {
  SETTINGS_BLOCK, TIP_BLOCK, SCENE_BLOCK, BITS_BLOCK, VIEW_BLOCK, OBJECTS_BLOCK, TAIL_BLOCKS
};

// Reads as many whole blocks before the objects block as the file holds into contents; returns
// their number.
int readTail(std::FILE* file, ProjectContents& contents) {
  unsigned char settings[PROJECT_SETTINGS_BLOCK_SIZE];
  if (!readExact(file, settings, sizeof settings)) return SETTINGS_BLOCK;
  getBlock(settings, ProjectBlock::SETTINGS, contents.settings);

  unsigned char tip[PROJECT_TIP_BLOCK_SIZE];
  if (!readExact(file, tip, sizeof tip)) return TIP_BLOCK;
  getBlock(tip, ProjectBlock::TIP, contents.settings);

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
  return OBJECTS_BLOCK;  // the five blocks of both versions
}

void applyTail(const ProjectContents& contents, int blocks, TipScene& scene, ViewState& view,
               ProjectReaderHost& host) {
  if (blocks > SETTINGS_BLOCK) applyBlock(ProjectBlock::SETTINGS, contents.settings);
  if (blocks > TIP_BLOCK) applyBlock(ProjectBlock::TIP, contents.settings);
  if (blocks > SCENE_BLOCK) {
    destroyTextures(scene);
    scene.record() = contents.scene;
    // The outlines belong to this project's photograph; a first-version project has none.
    scene.objects.clear();
  }
  if (blocks > BITS_BLOCK) setIntermediateResults(contents.intermediateResults);
  if (blocks > VIEW_BLOCK) {
    view = contents.view;
    host.setViewChecks(view.displaySceneFrame, view.invertMouseY, view.alignToScene);
  }
  if (blocks > OBJECTS_BLOCK) scene.objects = contents.objects;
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
                 const TipScene& scene, const ViewState& view) {
  AtomicFileWriter file;
  if (!file.open(path)) return PROJECT_FILE_ERROR;
  // A project without images, with a name or outlines the reader refuses, could not be opened
  // again.
  if (imageNames.empty() || !objectOutlinesAreStorable(scene.objects)) {
    return PROJECT_INTERNAL_ERROR;
  }

  const bool withObjects = !scene.objects.empty();
  std::string bytes(withObjects ? PROJECT_MAGIC_WITH_OBJECTS : PROJECT_MAGIC, MAGIC_SIZE);
  putU32(bytes, std::uint32_t(imageNames.size()));
  for (const std::string& name : imageNames) {
    if (!isProjectImageName(name)) return PROJECT_INTERNAL_ERROR;
    putU32(bytes, std::uint32_t(name.size()));
    bytes += name;
  }
  const Settings settings = currentSettings();
  unsigned char settingsBlock[PROJECT_SETTINGS_BLOCK_SIZE] = {};
  putBlock(settingsBlock, ProjectBlock::SETTINGS, settings);
  bytes.append(reinterpret_cast<const char*>(settingsBlock), sizeof settingsBlock);
  unsigned char tipBlock[PROJECT_TIP_BLOCK_SIZE] = {};
  putBlock(tipBlock, ProjectBlock::TIP, settings);
  bytes.append(reinterpret_cast<const char*>(tipBlock), sizeof tipBlock);
  TipSceneRecord stored = scene.record();
  std::memset(stored.textureSlots, 0, sizeof stored.textureSlots);
  bytes.append(reinterpret_cast<const char*>(&stored), SCENE_SIZE);
  putU32(bytes, intermediateResults());
  putViewBlock(bytes, view);
  if (withObjects) putObjectsBlock(bytes, scene.objects);

  if (!file.write(bytes.data(), bytes.size()) || !file.commit()) return PROJECT_FILE_ERROR;
  return PROJECT_OK;
}

int readProject(const std::string& path, TipScene& scene, ViewState& view,
                ProjectReaderHost& host, QWidget* owner) {
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return PROJECT_FILE_ERROR;

  char magic[MAGIC_SIZE];
  if (!readExact(file.get(), magic, MAGIC_SIZE)) return PROJECT_FILE_ERROR;
  const bool withObjects = std::memcmp(magic, PROJECT_MAGIC_WITH_OBJECTS, MAGIC_SIZE) == 0;
  if (!withObjects && std::memcmp(magic, PROJECT_MAGIC, MAGIC_SIZE) != 0) {
    return PROJECT_BAD_FORMAT;
  }

  unsigned char number[4];
  if (!readExact(file.get(), number, 4)) return PROJECT_FILE_ERROR;
  const std::uint32_t count = getU32(number);
  if (count == 0) return PROJECT_BAD_FORMAT;

  // Every name first, so that images too many for the memory are refused before any is loaded.
  std::vector<std::string> names, paths;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!readExact(file.get(), number, 4)) return PROJECT_FILE_ERROR;
    const std::uint32_t length = getU32(number);
    if (length == 0 || length > PROJECT_NAME_MAX) return PROJECT_BAD_FORMAT;
    std::string name(length, '\0');
    if (!readExact(file.get(), name.data(), length)) return PROJECT_FILE_ERROR;
    if (!isProjectImageName(name)) return PROJECT_BAD_FORMAT;
    paths.push_back(besideProject(path, name));
    names.push_back(std::move(name));
  }
  std::string tooLarge;
  if (!imagesFitInMemory(paths, availableMemory(), tooLarge)) {
    showError(owner, QString::fromStdString(tooLarge));
    return PROJECT_OK;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!imageList().add(paths[i].c_str())) {
      showError(owner, QStringLiteral("Unable to load ") + QString::fromLocal8Bit(name.c_str()));
      showStatusError(owner);
      return PROJECT_OK;
    }
    host.imageListed(name);
  }

  // Blocks the file does not hold keep the defaults, which pass the check.
  ProjectContents contents;
  int blocks = readTail(file.get(), contents);
  const int expected = withObjects ? TAIL_BLOCKS : OBJECTS_BLOCK;
  if (blocks == OBJECTS_BLOCK && withObjects) {
    const ObjectsRead objects = readObjectsBlock(file.get(), contents.objects);
    if (objects == ObjectsRead::BAD_COUNT) return PROJECT_BAD_FORMAT;
    if (objects == ObjectsRead::WHOLE) blocks = TAIL_BLOCKS;
  }
  if (!projectContentsAreSafe(contents)) return PROJECT_BAD_FORMAT;
  applyTail(contents, blocks, scene, view, host);
  return blocks == expected ? PROJECT_OK : PROJECT_FILE_ERROR;
}

}  // namespace vorn
