// MainWindow: the application's one fixed-size window with the list of input images, the scene
// preview, the progress bar and the Process button, its menu of commands and their enabling.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>

#include "app/dialogs.h"
#include "app/project_file.h"
#include "core/image.h"
#include "core/tip_scene.h"
#include "pipeline/process_scene.h"
#include "view/camera_geometry.h"

class QAction;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vorn {

class ScenePreview;

// Runs the pipeline over the image list with the given flags: processScene, unless a test gives
// the main window another one.
using SceneProcessor = std::function<bool(TipScene& scene, std::uint32_t flags)>;

class MainWindow : public QMainWindow, private ProjectReaderHost {
 public:
  // The window over the application's scene, which outlives it. Remove, View and Process start
  // disabled, as every command of the start-up table says. The last window made is the one the
  // pipeline's callbacks reach.
  explicit MainWindow(TipScene& scene);
  ~MainWindow() override;

  // The live window, or nullptr.
  static MainWindow* instance();

  // The commands of the menu and of their button twins. While a pipeline run is in progress
  // every command returns at once: nothing may remove an image or end the window under it.
  void addImage();
  void removeImage();
  void viewImage();  // "Image %d : original"
  void process();
  void editPolygonsCommand();
  // TIP > Edit camera...: the camera editor over the last image; OK rebuilds the box and
  // computes the textures.
  void editCameraCommand();
  void vanishingPointOptions();
  void tipOptions();
  void intermediateResultsOptions();
  void newProject();
  void openProject();
  void openSceneFile();
  void saveProject();
  void saveProjectAs();
  void exportScene();
  void exportGltf();
  void quit();
  void about();

  // Add image and Open project without their choosers: the command line's files.
  bool addImageFile(const QString& path);
  void openProjectFile(const QString& path);
  // Open scene file without its chooser: the scene file's scene replaces the project (as after
  // New project) for looking at and exporting. A file that cannot be read or is refused changes
  // nothing and is named in the error box.
  bool openSceneFileAt(const QString& path);
  // The files given to the program: one project file, one scene file, or images. Every name is
  // resolved against the working directory the program started in.
  void openFiles(const QStringList& paths);

  // The pipeline's callbacks: the percentage clamped to 0..100 and floored on progress bar
  // 1005; the polygons editor run over this window (false when its view cannot be set up).
  void reportProgress(float percent);
  bool editPolygonsHandler(TipScene& scene, Image& image, int finiteCount, int infiniteCount);

  // Grays (or ungrays) a command: its menu item and the button twin it has.
  void setMenuItemEnabled(int id, bool enabled);
  // "VORN rador", or "VORN rador - " and the project file's name.
  void updateTitle();

  QAction* action(int id) const;
  const TipScene& scene() const { return scene_; }
  const QString& projectPath() const { return projectPath_; }
  bool sceneShown() const { return sceneShown_; }
  bool processing() const { return processing_; }
  ScenePreview* preview() const { return preview_; }
  // An empty processor is processScene again.
  void setSceneProcessor(SceneProcessor processor) { processor_ = std::move(processor); }
  // What the camera editor starts from: the last detection run's report (of the image it was
  // run on) and the scene's current vanishing points.
  const DetectionReport& lastDetection() const { return detection_; }
  const CameraPoints& cameraPoints() const { return cameraPoints_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void buildMenu();
  QAction* addCommand(class QMenu* menu, const char* text, int id, void (MainWindow::*handler)(),
                      QKeySequence key = {});
  void bind(QPushButton* button, void (MainWindow::*handler)());
  void setCommandsEnabled(std::span<const int> ids, bool enabled);
  void grayForEmptyList();
  void enableForImages();
  void enableForTextures();
  void openSelectedImage(const char* captionFormat);
  void imageSelectionChanged();

  void startProcessing();
  void endProcessing();
  bool run(std::uint32_t flags);
  bool runKeepingDetection(std::uint32_t flags);
  // The image list's last image, the one a run processes; none when the list is empty.
  const Image* lastImage() const;
  const DetectionReport* detectionOfLastImage() const;
  bool runForTextures(std::uint32_t flags, bool resetCamera);
  void runAfterQuestion(const char* question, std::uint32_t flags);
  void makeTexturesReady();
  void repaintNow();
  void setSceneShown(bool shown);
  void resetCamera();
  void viewChecksChanged();
  void applyViewChecks();

  void emptyImageList();
  ViewState currentViewState() const;
  // Writes the project to path; false after an error box naming the file.
  bool writeProjectFile(const QString& path);
  QString chooseSavePath(const char* title, const std::vector<FileFilter>& filters,
                         const char* extension);

  // ProjectReaderHost
  void imageListed(const std::string& name) override;
  void setViewChecks(bool displaySceneFrame, bool invertMouseY, bool alignToScene) override;

  TipScene& scene_;
  SceneProcessor processor_;
  QString projectPath_;
  bool sceneShown_ = false;
  bool processing_ = false;
  bool centred_ = false;  // placed in the middle of the screen at its first showing
  bool viewBlockRead_ = false;  // the project being opened was read to its end

  QListWidget* list_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* viewButton_ = nullptr;
  QPushButton* processButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  ScenePreview* preview_ = nullptr;

  // The camera editor's sources, see lastDetection().
  DetectionReport detection_;
  const Image* detectionImage_ = nullptr;  // the image the report was made on
  CameraPoints cameraPoints_;
};

// Error box "Out of memory" over every window, for the library's out-of-memory hook.
void showOutOfMemory(const char* text, const char* title);

// The application's life, in its order: the out-of-memory box and the library started (an error
// box and 1 when it cannot start), the scene emptied, the callbacks installed, the main window
// shown and the files given opened in it, the message loop run until the window is gone, the
// scene's textures destroyed. Returns the program's exit code.
int runApplication(const QStringList& files);

// Installs the pipeline's three callbacks: show image opens a viewer, progress and edit
// polygons go to MainWindow::instance() (nothing happens, or false, while there is none).
void installMainWindowCallbacks();

// True for a file the program opens as a project: a ".vmp" name, or contents that start with
// the project magic.
bool isProjectFile(const QString& path);
// True for a file the program opens as a scene file: a ".vorn" name, or contents that start with
// the scene file magic.
bool isSceneFile(const QString& path);

}  // namespace vorn
