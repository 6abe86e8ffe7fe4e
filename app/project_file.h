// The project file (".vmp", magic "VOZEVURA"): image names, settings, intermediate-result bits,
// the scene record and the view state in one packed little-endian record, written and read. A
// project with foreground objects is written as the second version (magic "VOZEVUR2"): the same
// blocks, then the objects' outlines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tip_scene.h"

class QWidget;

namespace vorn {

// The preview's camera and view check marks as a project keeps them (23 bytes in the file).
struct ViewState {
  float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
  float cameraPitch = 0.0f;  // the angle vertical mouse motion changes
  float cameraYaw = 0.0f;    // the angle horizontal mouse motion changes
  bool displaySceneFrame = false;  // 40043
  bool invertMouseY = false;       // 40048
  bool alignToScene = false;       // 40045 checked; false: 40052 checked

  bool operator==(const ViewState&) const = default;
};

constexpr char PROJECT_MAGIC[] = "VOZEVURA";
// The second version: an older reader refuses it as not a project, rather than opening it
// without its objects and losing them at the next save.
constexpr char PROJECT_MAGIC_WITH_OBJECTS[] = "VOZEVUR2";
constexpr std::size_t PROJECT_NAME_MAX = 127;
constexpr std::size_t PROJECT_SETTINGS_BLOCK_SIZE = 58;
constexpr std::size_t PROJECT_TIP_BLOCK_SIZE = 8;
constexpr std::size_t PROJECT_VIEW_BLOCK_SIZE = 23;
// The objects block of the second version: a 32-bit count of objects (1 to
// PROJECT_MAX_OBJECTS), then per object a 32-bit count of points (MIN_OBJECT_POINTS to
// PROJECT_MAX_OBJECT_POINTS) and its points, each x then y as float64. Doubles keep the
// outlines exactly as the editor holds them, so a project saved again gives the same bytes.
constexpr std::uint32_t PROJECT_MAX_OBJECTS = 256;
constexpr std::uint32_t PROJECT_MAX_OBJECT_POINTS = 4096;
constexpr std::size_t PROJECT_POINT_SIZE = 16;

// Results of the writer and the reader.
constexpr int PROJECT_OK = 0;
constexpr int PROJECT_FILE_ERROR = 1;      // could not be created / opened, short write or read
constexpr int PROJECT_INTERNAL_ERROR = 2;  // writer: a name that cannot be stored
constexpr int PROJECT_BAD_FORMAT = 2;      // reader: not a project, or values refused

// Where the reader reports to the main window.
class ProjectReaderHost {
 public:
  virtual ~ProjectReaderHost() = default;
  // An image of the project was added to the image list: list its name and select it.
  virtual void imageListed(const std::string& name) = 0;
  // The view block was read: set the check marks of 40043 and 40048, and check 40045 (else
  // 40052) when alignToScene is set.
  virtual void setViewChecks(bool displaySceneFrame, bool invertMouseY, bool alignToScene) = 0;
};

// True for a name a project can store: 1 to 127 characters, no folder separator and no NUL,
// neither "." nor "..": a bare file name, opened beside the project.
bool isProjectImageName(const std::string& name);

// Writes the project: the names in list order, the settings and intermediateResults (through
// their getters), the scene record with its texture fields zero, the view; with objects in the
// scene the file is of the second version and their outlines follow (their cut-outs, like the
// textures, are not stored). The old file is replaced only by a complete new one. Results 0, 1
// (cannot create, short write), 2 (no names, a name isProjectImageName refuses, or outlines
// the reader would refuse: see objectOutlinesAreStorable).
int writeProject(const std::string& path, const std::vector<std::string>& imageNames,
                 const TipScene& scene, const ViewState& view);

// Reads a project. Each image name is opened in the project file's folder and added to the
// image list; an image that does not load shows "Unable to load <name>" and the status message
// (error boxes over owner) and ends the reading with result 0, the rest of the file unread.
// Settings, intermediateResults, the scene (its textures destroyed) and the view follow, each
// block applied once the blocks before it are complete; the scene's objects are those of the
// objects block of a second-version file, none for a first-version one (an objects block that
// ends early leaves none). Results 0, 1 (cannot open, ends early: what was read so far stays),
// 2 (bad format, counts or points of the objects block included: nothing after the names is
// applied).
int readProject(const std::string& path, TipScene& scene, ViewState& view,
                ProjectReaderHost& host, QWidget* owner = nullptr);

}  // namespace vorn
