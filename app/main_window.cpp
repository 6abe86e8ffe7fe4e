// The main window: its controls laid out in dialog units, menu 108 with its keys, the enabling
// of commands, every command's steps, the pipeline runs and the callbacks they reach.
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <span>

#include "app/about_box.h"
#include "app/dialogs.h"
#include "app/file_filters.h"
#include "app/icons.h"
#include "app/ids.h"
#include "app/image_viewer.h"
#include "app/intermediate_results_options.h"
#include "app/tip_options.h"
#include "app/vanishing_point_options.h"
#include "core/callbacks.h"
#include "core/context.h"
#include "core/image_list.h"
#include "core/memory_budget.h"
#include "pipeline/process_scene.h"
#include "scene/gltf_export.h"
#include "scene/scene_file.h"
#include "scene/scene_file_reader.h"
#include "view/camera_editor.h"
#include "view/polygons_editor.h"
#include "view/scene_preview.h"

namespace vorn {

namespace {

// Set by the constructor and cleared by the destructor. The pipeline callbacks carry no window
// pointer and find the window through it; null means there is none.
MainWindow* liveWindow = nullptr;

// The run behind Process and behind a change of the vanishing point options. Other commands pass
// just the stages they need.
constexpr std::uint32_t FULL_RUN = PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES;

constexpr const char* TITLE = "VORN rador";
constexpr const char* TEXTURES_QUESTION = "Do you want to compute the textures now ?";
constexpr const char* FULL_RUN_QUESTION = "Do you want to do a full processing of the image now ?";

// The window's arrangement is given in dialog units of an 8-point font: 1.5 pixels across and
// 1.625 pixels down a unit. Edges are converted, not sizes, so neighbours stay flush.
constexpr double UNIT_X = 1.5;
constexpr double UNIT_Y = 1.625;
// The client area in dialog units: 377 x 1.5 = 565.5 and 234 x 1.625 = 380.25, which round to 566
// by 380 pixels.
constexpr int CLIENT_WIDTH = 377;
constexpr int CLIENT_HEIGHT = 234;

// Rounds the four edges and takes the size from their difference. The Add button, 18 units high at
// y 162, runs from 263 to 293 pixels and Remove starts at 180 units, also 293. Rounding the height
// alone would give 29 and leave a gap of one pixel.
QRect dialogRect(int x, int y, int width, int height) {
  const int left = int(std::lround(x * UNIT_X)), top = int(std::lround(y * UNIT_Y));
  const int right = int(std::lround((x + width) * UNIT_X));
  const int bottom = int(std::lround((y + height) * UNIT_Y));
  return {left, top, right - left, bottom - top};
}

// Hands the widget back with its own type, so that creating, numbering, placing and storing it fit
// in one expression.
template <class T>
T* place(T* widget, int x, int y, int width, int height) {
  widget->setGeometry(dialogRect(x, y, width, height));
  return widget;
}

// The commands a project needs images for, enabled once there are some.
constexpr int IMAGE_COMMANDS[] = {
    IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS,         IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE,
    IDM_PROCESS,      IDM_VANISHING_POINT_OPTIONS, IDM_TIP_OPTIONS, IDM_EDIT_CAMERA};
// The commands that need a computed scene.
constexpr int SCENE_COMMANDS[] = {IDM_EXPORT, IDM_EXPORT_GLTF, IDM_RESET_CAMERA,
                                  IDM_DISPLAY_SCENE_FRAME};

}  // namespace

// The window works on the caller's scene, which must outlive it; runApplication deletes the window
// first for that reason. The hints give a title bar with a close button but no minimize or
// maximize button.
MainWindow::MainWindow(TipScene& scene)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      scene_(scene) {
  liveWindow = this;
  setWindowIcon(applicationIcon());
  QFont font = this->font();
  // The conversion factors of the dialog units assume this font size; another size would no longer
  // fit the fixed rectangles.
  font.setPointSize(8);
  setFont(font);
  buildControls();
  buildMenu();
  // Ties the window to the size hint of its layout. As the client widget has a fixed size, the
  // user cannot resize the window.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  updateTitle();
  repaintNow();
}

MainWindow::~MainWindow() {
  // The test matters if a second window has been constructed since: it has taken over the pointer,
  // and the end of the first must not clear it.
  if (liveWindow == this) liveWindow = nullptr;
}

MainWindow* MainWindow::instance() { return liveWindow; }

// Places the controls at fixed positions without a layout. The group box is created before the
// list and buttons inside its frame, because later siblings are stacked above earlier ones.
void MainWindow::buildControls() {
  auto* client = new QWidget(this);
  client->setFixedSize(dialogRect(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT).size());
  setCentralWidget(client);

  place(new QGroupBox(QStringLiteral("Input images"), client), 6, 0, 108, 198);
  list_ = place(withId(new QListWidget(client), IDC_IMAGE_LIST), 12, 12, 96, 144);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A row number doubles as the index into imageList(). Sorting would break that match, and View
  // and Remove would act on the wrong image.
  list_->setSortingEnabled(false);
  addButton_ = place(withId(new QPushButton(QStringLiteral("Add image..."), client), IDC_ADD_IMAGE),
                     12, 162, 96, 18);
  removeButton_ = place(withId(new QPushButton(QStringLiteral("Remove"), client), IDC_REMOVE_IMAGE),
                        12, 180, 48, 12);
  viewButton_ = place(withId(new QPushButton(QStringLiteral("View..."), client), IDC_VIEW_IMAGE),
                      60, 180, 48, 12);
  processButton_ = place(withId(new QPushButton(QStringLiteral("Process"), client), IDC_PROCESS), 6,
                         204, 108, 24);
  place(new QLabel(QStringLiteral("TIP preview :"), client), 120, 0, 84, 12);
  preview_ = place(withId(new ScenePreview(client), IDC_PREVIEW), 120, 12, 252, 186);
  preview_->setScene(&scene_);
  place(new QLabel(QStringLiteral("Process progress:"), client), 120, 204, 96, 12);
  progress_ = place(withId(new QProgressBar(client), IDC_PROGRESS), 120, 216, 252, 12);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);

  bind(addButton_, &MainWindow::addImage);
  bind(removeButton_, &MainWindow::removeImage);
  bind(viewButton_, &MainWindow::viewImage);
  bind(processButton_, &MainWindow::process);
  // Only the user's own selections count: the program's changes to the list keep signals off.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!processing_) imageSelectionChanged();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (!processing_) openSelectedImage("Image %d : Original");
  });
}

// Creates a menu command whose handler is skipped while processing_ is set. The flag is tested
// when the command is triggered, so a key pressed in an event loop nested in a run cannot replace
// the images or the scene that run is using.
QAction* MainWindow::addCommand(QMenu* menu, const char* text, int id,
                                void (MainWindow::*handler)(), QKeySequence key) {
  QAction* command = withId(menu->addAction(QString::fromLatin1(text)), id);
  command->setShortcut(key);
  connect(command, &QAction::triggered, this, [this, handler] {
    if (!processing_) (this->*handler)();
  });
  return command;
}

// Gives a button the same guard as addCommand gives a menu command, so both ways to a handler
// behave alike. The lambda also drops the checked argument of clicked.
void MainWindow::bind(QPushButton* button, void (MainWindow::*handler)()) {
  connect(button, &QPushButton::clicked, this, [this, handler] {
    if (!processing_) (this->*handler)();
  });
}

// Must run after buildControls: grayForEmptyList at the end also disables the Remove, View and
// Process buttons, which have to exist by then.
void MainWindow::buildMenu() {
  withId(menuBar(), IDR_MAIN_MENU);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  addCommand(file, "&New project", IDM_NEW_PROJECT, &MainWindow::newProject, Qt::CTRL | Qt::Key_N);
  addCommand(file, "&Open project...", IDM_OPEN_PROJECT, &MainWindow::openProject,
             Qt::CTRL | Qt::Key_O);
  addCommand(file, "Open s&cene file...", IDM_OPEN_SCENE_FILE, &MainWindow::openSceneFile,
             Qt::CTRL | Qt::SHIFT | Qt::Key_O);
  addCommand(file, "&Save project", IDM_SAVE_PROJECT, &MainWindow::saveProject,
             Qt::CTRL | Qt::Key_S);
  addCommand(file, "&Save project as...", IDM_SAVE_PROJECT_AS, &MainWindow::saveProjectAs,
             Qt::CTRL | Qt::SHIFT | Qt::Key_S);
  file->addSeparator();
  addCommand(file, "&Export VORN file...", IDM_EXPORT, &MainWindow::exportScene,
             Qt::CTRL | Qt::SHIFT | Qt::Key_E);
  addCommand(file, "Export &glTF...", IDM_EXPORT_GLTF, &MainWindow::exportGltf,
             Qt::CTRL | Qt::SHIFT | Qt::Key_G);
  file->addSeparator();
  addCommand(file, "&Quit", IDM_QUIT, &MainWindow::quit, Qt::CTRL | Qt::Key_Q);

  QMenu* images = menuBar()->addMenu(QStringLiteral("&Images"));
  addCommand(images, "&Add image to list...", IDM_ADD_IMAGE, &MainWindow::addImage,
             Qt::CTRL | Qt::Key_A);
  addCommand(images, "&Remove image from list", IDM_REMOVE_IMAGE, &MainWindow::removeImage,
             Qt::CTRL | Qt::Key_R);
  addCommand(images, "&View image...", IDM_VIEW_IMAGE, &MainWindow::viewImage,
             Qt::CTRL | Qt::Key_V);

  QMenu* tip = menuBar()->addMenu(QStringLiteral("&TIP"));
  addCommand(tip, "&Process", IDM_PROCESS, &MainWindow::process, Qt::CTRL | Qt::Key_P);
  addCommand(tip, "&Edit polygons", IDM_EDIT_POLYGONS, &MainWindow::editPolygonsCommand,
             Qt::CTRL | Qt::Key_E);
  addCommand(tip, "Edit &camera...", IDM_EDIT_CAMERA, &MainWindow::editCameraCommand);
  tip->addSeparator();
  addCommand(tip, "&Reset camera", IDM_RESET_CAMERA, &MainWindow::resetCamera, Qt::Key_Backspace);
  // A checkable action changes its mark before it emits triggered, so viewChecksChanged already
  // reads the new state.
  addCommand(tip, "&Display scene frame", IDM_DISPLAY_SCENE_FRAME, &MainWindow::viewChecksChanged,
             Qt::CTRL | Qt::Key_D)
      ->setCheckable(true);
  addCommand(tip, "&Invert mouse Y axis", IDM_INVERT_MOUSE_Y, &MainWindow::viewChecksChanged,
             Qt::CTRL | Qt::Key_Y)
      ->setCheckable(true);
  tip->addSeparator();
  // One of the two alignments is checked; choosing the checked one again keeps it.
  auto* alignment = new QActionGroup(this);
  for (QAction* align : {addCommand(tip, "&Align camera to the original camera",
                                    IDM_ALIGN_TO_ORIGINAL_CAMERA, &MainWindow::viewChecksChanged),
                         addCommand(tip, "Align camera to the &scene", IDM_ALIGN_TO_SCENE,
                                    &MainWindow::viewChecksChanged)}) {
    align->setCheckable(true);
    alignment->addAction(align);
  }
  // Setting the mark from code emits toggled but not triggered, so viewChecksChanged does not run
  // here.
  action(IDM_ALIGN_TO_ORIGINAL_CAMERA)->setChecked(true);

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  addCommand(options, "&Vanishing point detection...", IDM_VANISHING_POINT_OPTIONS,
             &MainWindow::vanishingPointOptions);
  addCommand(options, "&Tour Into the Picture...", IDM_TIP_OPTIONS, &MainWindow::tipOptions);
  addCommand(options, "&Intermediate results windows...", IDM_INTERMEDIATE_RESULTS,
             &MainWindow::intermediateResultsOptions);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
  addCommand(help, "&About...", IDM_ABOUT, &MainWindow::about);

  // Grayed until there are images, or a scene; the buttons Remove, View and Process with them.
  grayForEmptyList();
}

// Looks the command up by id below the menu bar. Callers such as applyViewChecks use the result
// without a null test, so the ids they name must stay in the menu.
QAction* MainWindow::action(int id) const { return findById<QAction>(menuBar(), id); }

// Keeps a menu command and its button in step. Remove, View and Process have such a twin; for
// other ids just the menu entry changes.
void MainWindow::setMenuItemEnabled(int id, bool enabled) {
  if (QAction* command = action(id)) command->setEnabled(enabled);
  QPushButton* twin = id == IDM_REMOVE_IMAGE ? removeButton_
                      : id == IDM_VIEW_IMAGE ? viewButton_
                      : id == IDM_PROCESS    ? processButton_
                                             : nullptr;
  if (twin != nullptr) twin->setEnabled(enabled);
}

void MainWindow::setCommandsEnabled(std::span<const int> ids, bool enabled) {
  for (int id : ids) setMenuItemEnabled(id, enabled);
}

void MainWindow::enableForImages() { setCommandsEnabled(IMAGE_COMMANDS, true); }

void MainWindow::enableForTextures() { setCommandsEnabled(SCENE_COMMANDS, true); }

// Edit polygons belongs to neither array and is grayed by itself. It comes back on its own
// conditions: after the polygons editor has been set up, after an accepted camera edit, or for a
// project that brings box geometry.
void MainWindow::grayForEmptyList() {
  setCommandsEnabled(IMAGE_COMMANDS, false);
  setCommandsEnabled(SCENE_COMMANDS, false);
  setMenuItemEnabled(IDM_EDIT_POLYGONS, false);
}

void MainWindow::updateTitle() {
  if (projectPath_.isEmpty()) {
    setWindowTitle(QString::fromLatin1(TITLE));
    return;
  }
  // For "/tmp/hall.vmp" the slash is at 4 and mid(5) gives "hall.vmp". Without a slash the index
  // is -1 and mid(0) keeps the whole name.
  const qsizetype slash = projectPath_.lastIndexOf(QLatin1Char('/'));
  setWindowTitle(QString::fromLatin1(TITLE) + QStringLiteral(" - ") + projectPath_.mid(slash + 1));
}

// Draws at once, where update() would wait for the event loop. The processing commands call this
// just before a run that keeps the loop from turning.
void MainWindow::repaintNow() { repaint(); }

void MainWindow::setSceneShown(bool shown) {
  sceneShown_ = shown;
  preview_->setSceneShown(shown);
}

void MainWindow::resetCamera() {
  preview_->resetCamera();
  repaintNow();
}

void MainWindow::viewChecksChanged() {
  applyViewChecks();
  repaintNow();
}

// The check marks in the menu are the state itself. The options are rebuilt from them each time,
// and currentViewState reads the same marks when a project is saved.
void MainWindow::applyViewChecks() {
  PreviewOptions options;
  options.displaySceneFrame = action(IDM_DISPLAY_SCENE_FRAME)->isChecked();
  options.invertMouseY = action(IDM_INVERT_MOUSE_Y)->isChecked();
  options.alignToScene = action(IDM_ALIGN_TO_SCENE)->isChecked();
  preview_->setOptions(options);
}

// ---- Images ------------------------------------------------------------------------------

void MainWindow::addImage() {
  const FileChoice choice = chooseFile(
      this, {QStringLiteral("Open Image"), imageOpenFilters(), 1, {}, FileChooserMode::Open});
  if (choice.accepted) addImageFile(choice.path);
}

// Checks the memory budget before loading and adds the row after the load has succeeded, so that
// rows and imageList() entries keep the same indices. On failure the user has already been told
// when false is returned.
bool MainWindow::addImageFile(const QString& path) {
  std::string tooLarge;
  if (!imageFitsBesideTheList(localPath(path), availableMemory(), tooLarge)) {
    showError(this, QString::fromStdString(tooLarge));
    return false;
  }
  if (!imageList().add(localPath(path).c_str())) {
    showStatusError(this, path);
    return false;
  }
  {
    // Selecting the new row would otherwise run the handler meant for the user's own selections.
    // enableForImages below does the enabling instead.
    const QSignalBlocker quiet(list_);
    list_->addItem(QFileInfo(path).fileName());
    list_->setCurrentRow(list_->count() - 1);
  }
  enableForImages();
  return true;
}

void MainWindow::imageSelectionChanged() {
  setMenuItemEnabled(IDM_REMOVE_IMAGE, true);
  setMenuItemEnabled(IDM_VIEW_IMAGE, true);
}

void MainWindow::viewImage() { openSelectedImage("Image %d : original"); }

// The format must contain exactly one %d, which receives the row counted from 1: row 0 becomes
// "Image 1".
void MainWindow::openSelectedImage(const char* captionFormat) {
  const int row = list_->currentRow();
  // A current row need not be selected: in single selection mode Ctrl-click can deselect it. Both
  // are required, so nothing opens for a row that is not highlighted.
  if (row < 0 || !list_->item(row)->isSelected()) return;
  const Image* image = imageList().entry(std::size_t(row));
  if (image == nullptr) return;
  // Room enough: the longer of the two fixed texts takes 17 characters, a positive int up to 10
  // digits and the terminator one, 28 in total.
  char caption[32];
  std::snprintf(caption, sizeof caption, captionFormat, row + 1);
  if (!openImageViewer(*image, caption)) showStatusError(this);
}

// Removes the selected row and the image of the same index together. The scene in the preview
// stays as long as another image is left.
void MainWindow::removeImage() {
  const int row = list_->currentRow();
  if (row < 0 || !list_->item(row)->isSelected()) return;
  {
    const QSignalBlocker quiet(list_);
    // takeItem passes ownership to the caller, so the item has to be deleted here.
    delete list_->takeItem(row);
    imageList().remove(std::size_t(row));
    // Selects the row that moved into the gap, or the new last one. Removing row 2 of three gives
    // min(2, 1) = 1; removing row 0 selects row 0 again.
    if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
  }
  if (list_->count() > 0) return;
  grayForEmptyList();
  setSceneShown(false);
  repaintNow();
}

void MainWindow::emptyImageList() {
  const QSignalBlocker quiet(list_);
  list_->clear();
  // Goes from the last image to the first, so a removal does not shift the indices still to come.
  // The unsigned counter stops at 0 and i - 1 cannot wrap, not even for an empty list.
  for (std::size_t i = imageList().count(); i > 0; --i) imageList().remove(i - 1);
}

// ---- Processing --------------------------------------------------------------------------

void MainWindow::startProcessing() {
  // From here until endProcessing, menu commands, buttons, list events, openFiles and closing the
  // window are refused. It is a plain flag, not a count, so start and end pairs must not be
  // nested.
  processing_ = true;
  setMenuItemEnabled(IDM_PROCESS, false);
  processButton_->setText(QStringLiteral("Processing..."));
}

// Must be reached on every way out of a run, failures included; otherwise the window would go on
// ignoring commands and could not be closed.
void MainWindow::endProcessing() {
  setMenuItemEnabled(IDM_PROCESS, true);
  processButton_->setText(QStringLiteral("Process"));
  processing_ = false;
}

// A processor_ that has been set takes the place of the pipeline. runKeepingDetection is then not
// called, so the detection report and the camera points stay as they were.
bool MainWindow::run(std::uint32_t flags) {
  return processor_ ? processor_(scene_, flags) : runKeepingDetection(flags);
}

// The preview gives up its textures before the scene is shown, so that the repaint does not draw
// with those of an earlier scene.
void MainWindow::makeTexturesReady() {
  preview_->releaseTextures();
  setSceneShown(true);
  repaintNow();
}

// The common end of the texture runs: on success it enables the scene commands and shows the
// result, on failure it reports the error and leaves the preview as the caller set it. resetCamera
// is false where the user's view should survive, as after a change of options or for a project
// just opened.
bool MainWindow::runForTextures(std::uint32_t flags, bool resetCamera) {
  if (!run(flags)) {
    showStatusError(this);
    return false;
  }
  enableForTextures();
  if (resetCamera) preview_->resetCamera();
  makeTexturesReady();
  return true;
}

void MainWindow::process() {
  if (imageList().count() == 0) {
    showError(this, QStringLiteral("At least one image must be loaded."));
    return;
  }
  // Hidden before the run, so a failed run leaves an empty preview instead of the scene of an
  // earlier one.
  setSceneShown(false);
  startProcessing();
  // Comes after startProcessing so that the grayed button with its new text is on screen before
  // the run blocks drawing.
  repaintNow();
  runForTextures(FULL_RUN, true);
  endProcessing();
}

// Runs the polygon stage alone and computes textures only if the user agrees. The processing state
// spans the question as well, so no other command can start between the two runs.
void MainWindow::editPolygonsCommand() {
  startProcessing();
  if (run(PROCESS_EDIT_POLYGONS)) {
    if (askQuestion(this, QString::fromLatin1(TEXTURES_QUESTION))) {
      repaintNow();
      runForTextures(PROCESS_TEXTURES, true);
    }
  } else {
    showStatusError(this);
  }
  endProcessing();
  repaintNow();
}

// Used where a change may make the scene out of date. A refusal returns before anything is
// touched, so the scene shown stays; on agreement the camera is kept.
void MainWindow::runAfterQuestion(const char* question, std::uint32_t flags) {
  if (!askQuestion(this, QString::fromLatin1(question))) return;
  startProcessing();
  repaintNow();
  runForTextures(flags, false);
  endProcessing();
}

void MainWindow::vanishingPointOptions() {
  if (showVanishingPointOptions(this) == 1) runAfterQuestion(FULL_RUN_QUESTION, FULL_RUN);
}

// Offers the texture stage alone, in contrast to the vanishing point options, which offer a full
// run with a new detection.
void MainWindow::tipOptions() {
  if (showTipOptions(this) == 1) runAfterQuestion(TEXTURES_QUESTION, PROCESS_TEXTURES);
}

// The result is not needed: the dialog stores its bits itself on OK, and no run is offered
// afterwards.
void MainWindow::intermediateResultsOptions() { showIntermediateResultsOptions(this); }

// Reached from a pipeline run through the callback set in installMainWindowCallbacks. A failed
// set-up is reported here and returned as false; any other result of the editor counts as success
// and enables Edit polygons.
bool MainWindow::editPolygonsHandler(TipScene& scene, Image& image, int finiteCount,
                                     int infiniteCount) {
  const EditPolygonsResult result = editPolygons(scene, image, finiteCount, infiniteCount, this,
                                                 detectionOfLastImage(), &cameraPoints_);
  if (result == EditPolygonsResult::SetUpFailed) {
    showError(this, QString::fromLatin1(POLYGONS_EDITOR_FAILURE));
    return false;
  }
  setMenuItemEnabled(IDM_EDIT_POLYGONS, true);
  repaintNow();
  return true;
}

bool MainWindow::runKeepingDetection(std::uint32_t flags) {
  // Only a detection replaces the report; the other runs would leave it empty.
  if ((flags & PROCESS_DETECT) == 0) return processScene(scene_, flags);
  // Recorded before the run, because editPolygonsHandler calls detectionOfLastImage while the run
  // is still under way and the comparison there needs the image now being processed.
  detectionImage_ = lastImage();
  // The points of this detection, unless the camera is set by hand in the polygons editor on
  // the way.
  cameraPoints_ = CameraPoints{};
  const bool ok = processScene(scene_, flags, &detection_);
  // Width 0 means the points are still as reset above. Points set by hand in the editor have a
  // width and are kept; otherwise those of the detection are taken over, also after a failed run.
  if (cameraPoints_.width == 0) cameraPoints_ = detectedPoints(detection_);
  return ok;
}

// The test for an empty list also keeps count() - 1 from wrapping round to a huge index.
const Image* MainWindow::lastImage() const {
  const ImageList& images = imageList();
  return images.count() > 0 ? images.entry(images.count() - 1) : nullptr;
}

// Returns the stored report only if it was made for the image that is last in the list now,
// compared by address. A workingWidth of 0 means that there is no usable report. The pointer
// refers to a member that the next detection overwrites.
const DetectionReport* MainWindow::detectionOfLastImage() const {
  const Image* last = lastImage();
  // A report of another photograph (the list has changed since) draws nothing.
  if (last == nullptr || last != detectionImage_ || detection_.workingWidth == 0) return nullptr;
  return &detection_;
}

void MainWindow::editCameraCommand() {
  // The scene is that of the last image processed.
  const Image* photograph = lastImage();
  if (photograph == nullptr) {
    showError(this, QStringLiteral("At least one image must be loaded."));
    return;
  }
  // The editor is given the scene record itself. A false result ends the command here, with no
  // textures recomputed.
  if (!editCamera(scene_.record(), *photograph, detectionOfLastImage(), &cameraPoints_, this)) {
    return;
  }
  // The textures are recomputed without a question, unlike after the polygons editor, and the
  // polygons can be edited from now on.
  setMenuItemEnabled(IDM_EDIT_POLYGONS, true);
  startProcessing();
  repaintNow();
  runForTextures(PROCESS_TEXTURES, true);
  endProcessing();
}

void MainWindow::reportProgress(float percent) {
  // NaN goes to 0 with the values below the range.
  const float clamped = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f;
  // Rounded down, so 99.9 still shows 99 and the bar is full only at 100.
  progress_->setValue(int(std::floor(clamped)));
  // A run keeps the event loop from turning, so the bar has to be painted here to move at all.
  progress_->repaint();
}

// ---- Projects ----------------------------------------------------------------------------

void MainWindow::newProject() {
  emptyImageList();
  clearScene(scene_);  // destroys the five textures, focal length back to 1.0
  preview_->releaseTextures();
  preview_->resetWholeCamera();
  grayForEmptyList();
  progress_->setValue(0);
  // Cleared before updateTitle, which then shows the bare program name. With no path, the next
  // Save asks for one.
  projectPath_.clear();
  updateTitle();
  setSceneShown(false);
  repaintNow();
}

void MainWindow::openProject() {
  const FileChoice choice = chooseFile(
      this,
      {QStringLiteral("Open VORN Rador Project"), projectFilters(), 1, {}, FileChooserMode::Open});
  if (choice.accepted) openProjectFile(choice.path);
}

void MainWindow::openSceneFile() {
  const FileChoice choice = chooseFile(
      this, {QStringLiteral("Open VORN File"), sceneFileFilters(), 1, {}, FileChooserMode::Open});
  if (choice.accepted) openSceneFileAt(choice.path);
}

bool MainWindow::openSceneFileAt(const QString& path) {
  // Read aside first: a file that is refused leaves the window as it was.
  TipScene loaded;
  if (!readSceneFile(localPath(path), loaded)) {
    showStatusError(this, path);
    return false;
  }
  // Has to come before the two assignments below, as it clears scene_ and would wipe what was just
  // read.
  newProject();
  scene_.record() = loaded.record();
  scene_.textures = std::move(loaded.textures);
  // A scene without its photograph: it can be looked at and exported, not processed.
  enableForTextures();
  makeTexturesReady();
  return true;
}

void MainWindow::openProjectFile(const QString& path) {
  emptyImageList();
  // Blocks the reader does not reach keep the view as it is.
  ViewState view = currentViewState();
  // setViewChecks sets this when the reader delivers the view block, the last one in a project.
  // Still false after the read means that the reader stopped early.
  viewBlockRead_ = false;
  // The window passes itself along so that the reader can report back: imageListed adds rows and
  // setViewChecks sets the menu marks.
  const int result = readProject(localPath(path), scene_, view, *this, this);
  if (result != PROJECT_OK) {
    // What the reader listed before it gave up goes again: a project is opened whole or not.
    emptyImageList();
    showError(this,
              result == PROJECT_BAD_FORMAT ? QStringLiteral("The project file has a bad format.")
                                           : QStringLiteral("Unable to read the project file."),
              path);
    return;
  }
  projectPath_ = path;
  updateTitle();
  // Set before the texture question below, whose run does not reset the camera; the view saved in
  // the project therefore survives it.
  preview_->setCameraState(
      {{view.cameraPosition[0], view.cameraPosition[1], view.cameraPosition[2]},
       view.cameraPitch,
       view.cameraYaw});
  // The reader stops at an image that does not load (it said so): the scene in memory is then
  // not the project's, and there are no textures to compute for it.
  if (viewBlockRead_ && list_->count() > 0 && hasBoxGeometry(scene_)) {
    setMenuItemEnabled(IDM_EDIT_POLYGONS, true);
    runAfterQuestion(TEXTURES_QUESTION, PROCESS_TEXTURES);
  }
  if (list_->count() > 0) {
    enableForImages();
    return;
  }
  // Not one image loaded: the window is as after removing the last image, the project commands
  // aside, and Save says why it cannot store such a project.
  grayForEmptyList();
  setSceneShown(false);
  for (int id : {IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS, IDM_VANISHING_POINT_OPTIONS,
                 IDM_TIP_OPTIONS}) {
    setMenuItemEnabled(id, true);
  }
  repaintNow();
}

void MainWindow::imageListed(const std::string& name) {
  const QSignalBlocker quiet(list_);
  // The text of the row is also the name that writeProjectFile stores, so it is kept as the
  // project gave it.
  list_->addItem(QFile::decodeName(QByteArray::fromStdString(name)));
  list_->setCurrentRow(list_->count() - 1);
}

void MainWindow::setViewChecks(bool displaySceneFrame, bool invertMouseY, bool alignToScene) {
  viewBlockRead_ = true;  // the last block of a project
  action(IDM_DISPLAY_SCENE_FRAME)->setChecked(displaySceneFrame);
  action(IDM_INVERT_MOUSE_Y)->setChecked(invertMouseY);
  // Checks the wanted alignment instead of unchecking the other: the two form an exclusive group,
  // in which checking one clears its partner.
  action(alignToScene ? IDM_ALIGN_TO_SCENE : IDM_ALIGN_TO_ORIGINAL_CAMERA)->setChecked(true);
  // setChecked does not emit triggered, so the preview has to be told explicitly.
  applyViewChecks();
}

// Gathers the view from the preview camera and the menu marks. Saving writes it to the project;
// opening uses it as the starting value, so that fields the reader does not reach keep their
// present state.
ViewState MainWindow::currentViewState() const {
  ViewState view;
  const CameraState camera = preview_->cameraState();
  std::copy(camera.position.begin(), camera.position.end(), view.cameraPosition);
  view.cameraPitch = camera.pitch;
  view.cameraYaw = camera.yaw;
  view.displaySceneFrame = action(IDM_DISPLAY_SCENE_FRAME)->isChecked();
  view.invertMouseY = action(IDM_INVERT_MOUSE_Y)->isChecked();
  view.alignToScene = action(IDM_ALIGN_TO_SCENE)->isChecked();
  return view;
}

// Reports its own errors and returns true only when the project has been written; the callers
// change the title or the project path on that result alone.
bool MainWindow::writeProjectFile(const QString& path) {
  if (list_->count() == 0) {
    // A project is its images: one without any could not be opened again.
    showError(this, QStringLiteral("Unable to write the project file. The image list is empty."),
              path);
    return false;
  }
  std::vector<std::string> names;
  // The names come from the row texts, in list order. For an image added by hand that is the bare
  // file name, without its folder.
  for (int i = 0; i < list_->count(); ++i) names.push_back(localPath(list_->item(i)->text()));
  const int result = writeProject(localPath(path), names, scene_, currentViewState());
  if (result == PROJECT_FILE_ERROR) {
    showError(this, QStringLiteral("Unable to write the project file."), path);
  } else if (result != PROJECT_OK) {
    showError(this, QStringLiteral("Unable to write the project file. Internal error."), path);
  }
  return result == PROJECT_OK;
}

void MainWindow::saveProject() {
  if (projectPath_.isEmpty()) {
    saveProjectAs();
  } else {
    if (writeProjectFile(projectPath_)) updateTitle();
    repaintNow();
  }
}

void MainWindow::saveProjectAs() {
  const QString path = chooseSavePath("Save VORN Rador Project As...", projectFilters(), ".vmp");
  // The project takes the new name only once it is written there: after a failure the title and
  // the next Save keep to the file the project was last saved to.
  if (!path.isEmpty() && writeProjectFile(path)) {
    projectPath_ = path;
    updateTitle();
  }
  repaintNow();
}

// Returns an empty string when the user cancels. The extension is added only under filter 1, the
// one preselected here, and only to a name without one: "hall" becomes "hall.vmp", while a name
// typed with an extension stays as it is.
QString MainWindow::chooseSavePath(const char* title, const std::vector<FileFilter>& filters,
                                   const char* extension) {
  const FileChoice choice =
      chooseFile(this, {QString::fromLatin1(title), filters, 1, {}, FileChooserMode::Save});
  if (!choice.accepted) return {};
  QString path = choice.path;
  if (choice.filter == 1 && lacksExtension(path)) {
    // "hall." becomes "hall.vmp", not "hall..vmp".
    if (path.endsWith(QLatin1Char('.'))) path.chop(1);
    path += QString::fromLatin1(extension);
  }
  return path;
}

void MainWindow::exportScene() {
  const QString path = chooseSavePath("Save VORN File As...", sceneFileFilters(), ".vorn");
  if (path.isEmpty()) return;
  // An export leaves projectPath_ and the title alone, so Save still goes to the project file.
  if (!writeSceneFile(localPath(path), scene_)) showStatusError(this, path);
  repaintNow();
}

void MainWindow::exportGltf() {
  const QString path = chooseSavePath("Save glTF File As...", gltfFileFilters(), ".glb");
  if (path.isEmpty()) return;
  if (!writeGltf(localPath(path).c_str(), scene_)) showStatusError(this, path);
  repaintNow();
}

// ---- Files given to the program ----------------------------------------------------------

void MainWindow::openFiles(const QStringList& paths) {
  // Tested here because this call comes from a timer and not through the guard in addCommand or
  // bind.
  if (processing_) return;
  // Each file moves the working directory to its folder, as a chooser would: every name is
  // made absolute before the first move, while it still means what was typed.
  QStringList files;
  std::vector<std::string> locals;
  for (const QString& given : paths) {
    files << QFileInfo(given).absoluteFilePath();
    locals.push_back(localPath(files.back()));
  }
  std::string tooLarge;
  // Judges the files together, before the first is opened, so that a set too large for memory is
  // refused whole. addImageFile still checks each image when its turn comes.
  if (!imagesFitInMemory(locals, availableMemory(), tooLarge)) {
    showError(this, QString::fromStdString(tooLarge));
    return;
  }
  // A project or a scene file replaces what is loaded, so it is recognized only when it is the
  // sole file. Among several, each path is treated as an image.
  const bool one = files.size() == 1;
  for (const QString& path : files) {
    const QFileInfo file(path);
    if (file.exists()) QDir::setCurrent(file.absolutePath());
    if (one && isProjectFile(path)) {
      openProjectFile(path);
    } else if (one && isSceneFile(path)) {
      openSceneFileAt(path);
    } else {
      addImageFile(path);
    }
  }
}

namespace {

// A name with this extension, or a file that starts with this magic.
bool isFileOfKind(const QString& path, const char* extension, const char* magic, int magicSize) {
  // The extension is enough, whatever its case, so "hall.VMP" counts even if it cannot be read;
  // the reader for that kind then reports the error.
  if (QFileInfo(path).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0) {
    return true;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A file shorter than the magic yields fewer bytes and compares unequal.
  return file.read(magicSize) == QByteArray(magic, magicSize);
}

}  // namespace

bool isProjectFile(const QString& path) { return isFileOfKind(path, "vmp", PROJECT_MAGIC, 8); }

bool isSceneFile(const QString& path) {
  return isFileOfKind(path, "vorn", SCENE_FILE_MAGIC, int(sizeof SCENE_FILE_MAGIC));
}

// ---- Window ------------------------------------------------------------------------------

void MainWindow::quit() { close(); }

void MainWindow::about() { showAboutBox(AboutBox::Application, this); }

// Refused during a run, whose methods are still on the call stack: runApplication sets
// WA_DeleteOnClose, so closing would delete the window beneath them. Quit goes through close() and
// meets the same test.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (processing_) {
    event->ignore();
    return;
  }
  preview_->releaseTextures();
  event->accept();
}

// Centres the window on its first showing only, so that a later hide and show keeps the place the
// user chose. The base class goes first, and the frame measured includes the title bar.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// ---- Application hooks -------------------------------------------------------------------

void showOutOfMemory(const char* text, const char* title) {
  // The box has no parent window, so application modality and the stay-on-top flag are what keep
  // it in front of the open windows.
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(title), QString::fromLatin1(text),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// Sets up the library, the scene and the callbacks, then runs the event loop. A failed
// initialization returns 1 before any window exists.
int runApplication(const QStringList& files) {
  setOutOfMemoryHook(showOutOfMemory);
  if (!initializeLibrary()) {
    showStatusError(nullptr);
    return 1;
  }
  // The one scene of the run: empty, focal length 1.0 (the preview's near plane).
  TipScene scene;
  clearScene(scene);
  installMainWindowCallbacks();

  QApplication::setWindowIcon(applicationIcon());
  // The QPointer turns null when closing deletes the window, so the delete after the loop acts on
  // a window still there or on null, which does nothing.
  QPointer<MainWindow> window = new MainWindow(scene);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Image viewers may stay open: the program ends with the main window.
  QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::quit(); });
  window->show();
  if (!files.isEmpty()) {
    // Waits for the event loop, so messages and questions about the files appear over a window
    // already shown. With the window as context, the call is dropped if the window goes first.
    QTimer::singleShot(0, window, [window, files] { window->openFiles(files); });
  }
  const int code = QApplication::exec();
  // A loop ended from elsewhere leaves the window: it goes before the scene it shows.
  delete window.data();
  // After the window is gone, so the preview no longer refers to the scene when its textures are
  // destroyed.
  destroyTextures(scene);
  return code;
}

// The lambdas look the window up at each call instead of holding a pointer, so they remain valid
// after it is destroyed. Without a window, progress is ignored and a polygon edit returns false.
void installMainWindowCallbacks() {
  setShowImageCallback(
      [](const Image& image, const char* caption) { return openImageViewer(image, caption); });
  setProgressCallback([](float percent) {
    if (MainWindow* window = MainWindow::instance()) window->reportProgress(percent);
  });
  setEditPolygonsCallback([](TipScene& scene, Image& image, int finite, int infinite) {
    MainWindow* window = MainWindow::instance();
    return window != nullptr && window->editPolygonsHandler(scene, image, finite, infinite);
  });
}

}  // namespace vorn
