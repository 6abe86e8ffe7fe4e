// Tests of the main window driven as a user drives it: the start-up state of every command, the
// image list, the runs of the pipeline and their endings, projects, exports, title and progress.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>

#include "app/ids.h"
#include "app/image_viewer.h"
#include "core/callbacks.h"
#include "core/image_list.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/status.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"
#include "scene/textures.h"
#include "testing/calibrated_scene.h"
#include "testing/gl_driver.h"
#include "testing/gltf_validator.h"
#include "testing/image_fixtures.h"
#include "testing/photos.h"
#include "testing/pixel_colours.h"
#include "testing/qt_mouse.h"
#include "testing/scene_file_reader.h"
#include "testing/screen_grab.h"
#include "testing/scripted_dialogs.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"
#include "testing/widget_driving.h"
#include "testing/qt_mouse.h"
#include "view/camera_editor.h"
#include "view/camera_view.h"
#include "view/editor_geometry.h"
#include "view/editor_ids.h"
#include "view/editor_view.h"
#include "view/polygons_editor.h"
#include "view/scene_preview.h"

// Texts in the failure messages of the cases.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::ScriptedDialogs;
using testing::TempDir;
using testing::writeFileBytes;

// Both texts are compared whole with what the scripted message boxes recorded, so a change of
// wording in the window, even of the space before the question mark, has to be made here too.
constexpr const char* TEXTURES_QUESTION = "Do you want to compute the textures now ?";
constexpr const char* FULL_RUN_QUESTION = "Do you want to do a full processing of the image now ?";
// 0.4 of 255 is exactly 102, so no rounding stands between the drawn colour and this one, and
// showsOnlyBackground can compare for plain equality.
const QColor CLEAR_COLOUR(0, 0, 102);  // the preview's (0, 0, 0.4)

// Answers the modal windows that the code under test opens, in their order, each with its own
// action. Owned by the test, so that no answer waits on into the next one.
class ModalAnswers {
 public:
  // The timer is only prepared here and runs from the first queued action on. A modal window
  // blocks the test inside its own event loop, but that loop still delivers timer ticks, and this
  // is how poll gets to act on a window whose opener has not returned yet.
  ModalAnswers() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  }
  // Actions have to be queued before the command that opens their window, because that command
  // does not return until the window is closed. Starting a timer that already runs merely begins
  // its 5 ms again.
  void then(std::function<void(QWidget*)> act) {
    actions_.push_back(std::move(act));
    timer_.start();
  }
  // The next window, a dialog, ended with OK (accept) or Cancel after a look at it.
  void dialog(bool ok, std::function<void(QDialog&)> look = {}) {
    // ok and look are captured by value because the action runs after this call has returned. The
    // ASSERT leaves the lambda alone, not the test, so the code that opened the window carries on.
    then([ok, look](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      if (look) look(*dialog);
      if (ok) {
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
  }
  // The next window is the polygons editor.
  void editor(bool ok, std::function<void(QDialog&)> look = {}) {
    // The name is checked before the caller's look, so a wrong window shows up as a wrong name
    // first and not as a confusing failure to find the editor's controls. OK or Cancel then
    // follows in dialog.
    dialog(ok, [look](QDialog& editor) {
      EXPECT_EQ(editor.objectName(), idName(DIALOG_POLYGONS_EDITOR));
      if (look) look(editor);
    });
  }
  // TearDown asks this at the end of a case: an action still queued means that an expected window
  // did not open.
  bool done() const { return actions_.empty(); }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A tick consumes no action while no modal window is up, while the one already answered is
    // still closing or was left open by its action, or when nothing is queued. Without the middle
    // test one window could use up the answers meant for the next.
    if (modal == nullptr || modal == handled_ || actions_.empty()) return;
    // Marked before the action runs, since the action may spin the event loop and bring poll back
    // in for the same window.
    handled_ = modal;
    // The action is moved out and popped before it is called. It may open a further window or
    // queue more actions while it runs, and the queue must then already start with the next
    // answer; a reference to the front would not survive the pop.
    const std::function<void(QWidget*)> act = std::move(actions_.front());
    actions_.pop_front();
    if (actions_.empty()) timer_.stop();
    act(modal);
  }

  QTimer timer_;
  std::deque<std::function<void(QWidget*)>> actions_;
  // A QPointer turns null when its widget is destroyed, so a later dialog that happens to be
  // created at the same address is still seen as a new one.
  QPointer<QWidget> handled_;
};

// Stands in for the pipeline where a test wants to choose the outcome: detection puts a known
// calibration into the scene, editing goes through the installed callback to the real editor
// (answered OK unless told otherwise), textures are cut out of the photograph for real.
struct FakePipeline {
  // Not owned. SetUp points it at the fixture's answers before the window exists; a run with the
  // editing flag dereferences it without a check.
  ModalAnswers* answers = nullptr;
  // The flags of the runs in their order, noted before anything can fail, so a failed run is
  // counted too. Cases clear it after their preparation to see just the runs of the command under
  // test.
  std::vector<std::uint32_t> runs;
  std::uint32_t failing = 0;  // a run with any of these flags fails with status 20 at its start
  bool editorOk = true;
  std::function<void(QDialog&)> lookAtEditor;
  std::function<void()> during;  // called inside every run, as the user's clicks would be

  // One run in the order the cases rely on: note the flags, let the test look around, fail if told
  // to, then detect, edit and extract image by image. In the cases 2 is the editing run, 4 the
  // texture run and 7 all the stages together. Success is decided by the status at the end.
  bool operator()(TipScene& scene, std::uint32_t flags) {
    runs.push_back(flags);
    if (during) during();
    // One shared bit is enough to fail. With failing set to the texture flag, Edit polygons gets
    // through its first run (2 & 4 is 0) and fails in its second (4 & 4), while a full run (7 & 4)
    // fails at once. The scene has not been touched at this point, and the status is left for the
    // window to report.
    if ((flags & failing) != 0) {
      setStatus(STATUS_NOT_ENOUGH_LINES);
      return false;
    }
    reportProgress(50.0f);
    // The one scene is filled again for each image, so after a run over several photographs it
    // holds the calibration, size and textures of the last. An empty list passes through and
    // succeeds.
    for (std::size_t i = 0; i < imageList().count(); ++i) {
      Image& photo = *imageList().entry(i);
      if ((flags & PROCESS_DETECT) != 0) {
        // The reset has to come first, because the calibration written next must be what the scene
        // holds when the editor and the extraction use it.
        resetSceneForDetection(scene);
        testing::calibrateFromKnownCamera(scene, {60, 8, -5}, {100, 20, 20, 20, 20});
      }
      // Set on every run, not just on detection, so that a texture run after opening a project
      // also works with the size of the photograph in hand.
      scene.imageWidth = std::int32_t(photo.width);
      scene.imageHeight = std::int32_t(photo.height);
      if ((flags & PROCESS_EDIT_POLYGONS) != 0) {
        // The editor's answer is queued here, right before the editor opens, so cases on the fake
        // pipeline queue answers for other dialogs only. An answer queued for an option dialog has
        // been used up by now, as that dialog closes before the run begins.
        answers->editor(editorOk, lookAtEditor);
        // With detection the editor is told of three finite and no infinite points. Without it the
        // counts are 0 and 3, for which the editor's label reads "Unavailable" in the cases below.
        const bool detected = (flags & PROCESS_DETECT) != 0;
        // The window installs the callback, so the editor always runs.
        (void)editPolygons(scene, photo, detected ? 3 : 0, detected ? 0 : 3);
      }
      // The extraction is reached only when its flag is set, thanks to the order of the two
      // operands. A failure leaves at once, so the progress stays at 50 and does not claim the
      // end.
      if ((flags & PROCESS_TEXTURES) != 0 && !extractTextures(scene, photo)) return false;
    }
    reportProgress(100.0f);
    // The status is looked at and not taken, so the window can still read and report it. It also
    // covers the editor, whose own result is dropped above: whatever status a step left makes the
    // run a failure.
    return peekStatus() == STATUS_OK;
  }
};

// The window is declared last so that it is destroyed before the scene it refers to and before the
// pipeline its processor calls. The answers come first and thus outlive everything that may still
// open a dialog.
struct MainWindowTest : ::testing::Test {
  ModalAnswers answers;
  ScriptedDialogs dialogs;
  TempDir dir;
  // The working directory belongs to the whole process, and both SetUp and the file choosers move
  // it, so it is noted here and put back in TearDown.
  QString startDir;
  TipScene scene;
  FakePipeline pipeline;
  std::unique_ptr<MainWindow> window;

  // The image list, status, settings, intermediate results and callbacks are shared by the whole
  // process, so each case sets them back itself and does not rely on the one before. That comes
  // before the window is made, which thus starts from an empty list and default settings.
  void SetUp() override {
    testing::keepGlDriverLoaded();
    pipeline.answers = &answers;
    startDir = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    imageList().clear();
    // The value is dropped: the call is made so that a status left by an earlier case does not
    // turn up in this one, where the fake pipeline would end its first run as a failure.
    takeStatus();
    setSettings(Settings{});
    setIntermediateResults(0);
    installMainWindowCallbacks();
    window = std::make_unique<MainWindow>(scene);
    // The processor forwards to the fixture's pipeline and does not take it directly, because
    // std::function would store a copy. Cases change failing, editorOk and during, and read runs,
    // after this point; on a copy none of that would have an effect.
    window->setSceneProcessor(
        [this](TipScene& s, std::uint32_t flags) { return pipeline(s, flags); });
    // Key shortcuts work in an active window, and the screen grabs need a visible one, so a case
    // that cannot get its window to the front stops here and does not fail later for unclear
    // reasons.
    ASSERT_TRUE(testing::showActive(window.get()));
  }

  void TearDown() override {
    // Without this check a command that silently fails to open its dialog could pass, since the
    // expectations inside the queued action would simply not be run.
    EXPECT_TRUE(answers.done()) << "a window the test answers never opened";
    // The window goes first, while the scene and the callbacks it works with still exist; viewers,
    // images and callbacks are then put away for the next case.
    window.reset();
    closeAllImageViewers();
    imageList().clear();
    takeStatus();
    setShowImageCallback({});
    setProgressCallback({});
    setEditPolygonsCallback({});
    // The process leaves the temporary folder before dir, a member destroyed after TearDown, is
    // done with it.
    QDir::setCurrent(startDir);
  }

  // Commands and buttons have separate ids for the same action: the IDM ids belong to the menu and
  // the IDC ids to the controls in the window. Cases check both, as the window must gray the two
  // together.
  QAction* command(int id) { return window->action(id); }
  QPushButton* button(int id) { return findById<QPushButton>(window.get(), id); }
  QListWidget* list() { return findById<QListWidget>(window.get(), IDC_IMAGE_LIST); }
  QProgressBar* progress() { return findById<QProgressBar>(window.get(), IDC_PROGRESS); }
  bool enabled(int id) { return command(id)->isEnabled(); }
  void trigger(int id) { command(id)->trigger(); }

  QStringList listed() {
    QStringList names;
    for (int i = 0; i < list()->count(); ++i) names << list()->item(i)->text();
    return names;
  }
  // Gives -1 both when nothing is selected and when several rows are, so an expected row also
  // proves that it is the sole selection.
  int selectedRow() {
    const QList<QListWidgetItem*> selected = list()->selectedItems();
    return selected.size() == 1 ? list()->row(selected.front()) : -1;
  }

  // A photograph written by the test into a folder of the temporary one.
  QString writePhoto(const std::string& name, const std::string& folder = "photos") {
    fs::create_directories(dir.path() / folder);
    const std::string path = (dir.path() / folder / name).string();
    const Image photo = testing::makeRgbImage(64, 48, [](std::uint32_t x, std::uint32_t y) {
      // The field is chosen by parity: pixel (8, 0) gives 1 + 0, odd, so 0xE0C090 + 8 = 0xE0C098.
      // x is at most 63, which takes 0x90 to 0xCF and 0x80 to 0xBF, so the ramp stays in the
      // lowest byte and does not carry into its neighbour.
      return ((x / 8 + y / 8) % 2 != 0 ? 0xE0C090u : 0x304080u) + x;
    });
    EXPECT_TRUE(photo.saveImage(path.c_str()));
    return QString::fromStdString(path);
  }
  void addPhotos(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // The chooser's answer is queued before the command, which asks for the file and uses it
      // before trigger returns.
      dialogs.choose(writePhoto(name), 1);
      trigger(IDM_ADD_IMAGE);
    }
  }
  // One photograph processed: the scene calibrated, edited (OK) and textured.
  void processOnePhoto() {
    // The photograph joins whatever is listed already, and the run goes over all of it. A case
    // that saved a project with one image and then calls this ends up with two images and the
    // scene of hall.png.
    addPhotos({"hall.png"});
    button(IDC_PROCESS)->click();
    ASSERT_TRUE(window->sceneShown());
  }
  QString path(const std::string& name) {
    return QString::fromStdString((dir.path() / name).string());
  }
  // What the screen shows of the preview.
  QImage onScreen() { return testing::grabOnScreen(window->preview()); }
  // True when every pixel is the preview's clear colour: no scene is drawn.
  static bool showsOnlyBackground(const QImage& image) {
    // Every fourth pixel of every fourth row is looked at: on a grab of 378 x 302 that makes 95 x
    // 76 = 7220 pixels, few enough to repeat often. The first that differs ends the search. A
    // picture without any size gives true.
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4) {
        if (image.pixelColor(x, y) != CLEAR_COLOUR) return false;
      }
    }
    return true;
  }
  // A status message, then the file it was about on its own line.
  static QString aboutFile(const QString& text, const QString& file) {
    return text + "\n" + file;
  }
  static QString aboutFile(StatusCode code, const QString& file) {
    return aboutFile(QString::fromLatin1(statusMessage(code)), file);
  }
};

// ---- Start-up --------------------------------------------------------------------------

struct MenuEntry {
  const char* menu;
  int id;  // 0: a separator
  const char* text;
  const char* key;
  bool enabled;
  int checked;  // -1 not checkable, 0 unchecked, 1 checked
};

// The rows stand in the order of the menu bar and its menus, and that order is tested too. In a
// separator's row only the menu name counts; its other values are not read.
constexpr MenuEntry START_MENU[] = {
    {"&File", IDM_NEW_PROJECT, "&New project", "Ctrl+N", true, -1},
    {"&File", IDM_OPEN_PROJECT, "&Open project...", "Ctrl+O", true, -1},
    {"&File", IDM_OPEN_SCENE_FILE, "Open s&cene file...", "Ctrl+Shift+O", true, -1},
    {"&File", IDM_SAVE_PROJECT, "&Save project", "Ctrl+S", false, -1},
    {"&File", IDM_SAVE_PROJECT_AS, "&Save project as...", "Ctrl+Shift+S", false, -1},
    {"&File", 0, "", "", false, -1},
    {"&File", IDM_EXPORT, "&Export VORN file...", "Ctrl+Shift+E", false, -1},
    {"&File", IDM_EXPORT_GLTF, "Export &glTF...", "Ctrl+Shift+G", false, -1},
    {"&File", 0, "", "", false, -1},
    {"&File", IDM_QUIT, "&Quit", "Ctrl+Q", true, -1},
    {"&Images", IDM_ADD_IMAGE, "&Add image to list...", "Ctrl+A", true, -1},
    {"&Images", IDM_REMOVE_IMAGE, "&Remove image from list", "Ctrl+R", false, -1},
    {"&Images", IDM_VIEW_IMAGE, "&View image...", "Ctrl+V", false, -1},
    {"&TIP", IDM_PROCESS, "&Process", "Ctrl+P", false, -1},
    {"&TIP", IDM_EDIT_POLYGONS, "&Edit polygons", "Ctrl+E", false, -1},
    {"&TIP", IDM_EDIT_CAMERA, "Edit &camera...", "", false, -1},
    {"&TIP", 0, "", "", false, -1},
    {"&TIP", IDM_RESET_CAMERA, "&Reset camera", "Backspace", false, -1},
    {"&TIP", IDM_DISPLAY_SCENE_FRAME, "&Display scene frame", "Ctrl+D", false, 0},
    {"&TIP", IDM_INVERT_MOUSE_Y, "&Invert mouse Y axis", "Ctrl+Y", true, 0},
    {"&TIP", 0, "", "", false, -1},
    {"&TIP", IDM_ALIGN_TO_ORIGINAL_CAMERA, "&Align camera to the original camera", "", true, 1},
    {"&TIP", IDM_ALIGN_TO_SCENE, "Align camera to the &scene", "", true, 0},
    {"&Options", IDM_VANISHING_POINT_OPTIONS, "&Vanishing point detection...", "", false, -1},
    {"&Options", IDM_TIP_OPTIONS, "&Tour Into the Picture...", "", false, -1},
    {"&Options", IDM_INTERMEDIATE_RESULTS, "&Intermediate results windows...", "", true, -1},
    {"&?", IDM_ABOUT, "&About...", "", true, -1},
};

// Flattens one item to a line: menu, id, text, key, then enabled or grayed, then the check state
// if it has one. Without a key two blanks stand together before "enabled"; the expected line is
// put together in the same way, so the two still agree.
std::string describe(const QString& menu, QAction* action) {
  if (action->isSeparator()) return (menu + " -").toStdString();
  return (menu + QLatin1Char(' ') + action->objectName() + QLatin1Char(' ') + action->text() +
          QLatin1Char(' ') + action->shortcut().toString() +
          (action->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" grayed")) +
          (action->isCheckable()
               ? (action->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked"))
               : QString()))
      .toStdString();
}

TEST_F(MainWindowTest, StartsWithTheMenuKeysAndStatesOfItsTable) {
  // Both sides become lists of lines compared in one go, so a missing, additional or misplaced
  // item fails as surely as a wrong key, and the message shows the whole menu.
  std::vector<std::string> shown, expected;
  QMenuBar* bar = findById<QMenuBar>(window.get(), IDR_MAIN_MENU);
  ASSERT_NE(bar, nullptr);
  for (QAction* top : bar->actions()) {
    // Each entry of the bar is expected to open a menu; one that was a plain command would have no
    // menu to read items from.
    for (QAction* item : top->menu()->actions()) shown.push_back(describe(top->text(), item));
  }
  for (const MenuEntry& e : START_MENU) {
    QString line = QString::fromLatin1(e.menu);
    if (e.id == 0) {
      expected.push_back((line + " -").toStdString());
      continue;
    }
    // Each arg fills the lowest marker still present, so the calls must follow the order of the
    // fields. None of the table's texts contains a percent sign that a later call could fill by
    // mistake.
    line += QStringLiteral(" %1 %2 %3%4")
                .arg(e.id)
                .arg(e.text)
                .arg(e.key)
                .arg(e.enabled ? " enabled" : " grayed");
    if (e.checked >= 0) line += e.checked != 0 ? " checked" : " unchecked";
    expected.push_back(line.toStdString());
  }
  EXPECT_EQ(shown, expected);
}

TEST_F(MainWindowTest, StartsWithItsControlsTitleAndFixedSize) {
  EXPECT_EQ(window->windowTitle(), "VORN rador");
  const std::pair<int, const char*> buttons[] = {{IDC_ADD_IMAGE, "Add image..."},
                                                 {IDC_REMOVE_IMAGE, "Remove"},
                                                 {IDC_VIEW_IMAGE, "View..."},
                                                 {IDC_PROCESS, "Process"}};
  for (const auto& [id, text] : buttons) {
    ASSERT_NE(button(id), nullptr) << id;
    EXPECT_EQ(button(id)->text(), text);
    // One comparison covers both directions: Add must be enabled, and the other three must not be.
    EXPECT_EQ(button(id)->isEnabled(), id == IDC_ADD_IMAGE) << id;
  }
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->count(), 0);
  // The list must stay unsorted because a row number is also the index in the image list: removing
  // row 1 has to remove entry 1 there.
  EXPECT_FALSE(list()->isSortingEnabled());
  EXPECT_EQ(progress()->minimum(), 0);
  EXPECT_EQ(progress()->maximum(), 100);
  EXPECT_EQ(progress()->value(), 0);
  // The id and the accessor must lead to the same widget, as other cases reach the preview through
  // preview() only.
  ASSERT_EQ(findById<ScenePreview>(window.get(), IDC_PREVIEW), window->preview());
  EXPECT_TRUE(window->preview()->ready());
  QStringList labels;
  for (QLabel* label : window->findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("TIP preview :"));
  EXPECT_TRUE(labels.contains("Process progress:"));
  // Fixed size, the preview the widest control: 252 x 186 dialog units.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  // A horizontal dialog unit is a quarter and a vertical one an eighth of the base character size.
  // With a base of 6 x 13 pixels, 252 * 6 / 4 = 378 and 186 * 13 / 8 = 302.25, which becomes 302.
  EXPECT_EQ(window->preview()->size(), QSize(378, 302));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window->sceneShown());
  // 1.0 is the focal length of an emptied scene, the same value New project goes back to; a start
  // without emptying would leave whatever the scene held.
  EXPECT_EQ(scene.focalLength, 1.0f);
}

// ---- Image list ------------------------------------------------------------------------

TEST_F(MainWindowTest, AddedImagesAreListedByBareNameAndSelected) {
  addPhotos({"a.png", "b.png"});
  ASSERT_EQ(dialogs.choosers.size(), 2u);
  const FileChooserRequest& request = dialogs.choosers[0].request;
  EXPECT_EQ(request.title, "Open Image");
  EXPECT_EQ(request.mode, FileChooserMode::Open);
  EXPECT_EQ(request.initialFilter, 1);
  EXPECT_EQ(request.filters.size(), 26u);
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(imageList().count(), 2u);
  // Rows count from 0, so the selection has moved to the photograph added last.
  EXPECT_EQ(selectedRow(), 1);
  // The chooser left the working directory at the photograph's folder.
  EXPECT_EQ(QDir::currentPath(), path("photos"));
  for (int id : {IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS, IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE,
                 IDM_PROCESS, IDM_VANISHING_POINT_OPTIONS, IDM_TIP_OPTIONS}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  // These wait for a processed scene or an edited box. Images alone must not enable them, since
  // there is nothing yet to export or to look around in.
  for (int id : {IDM_EXPORT, IDM_EXPORT_GLTF, IDM_EDIT_POLYGONS, IDM_RESET_CAMERA}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  for (int id : {IDC_REMOVE_IMAGE, IDC_VIEW_IMAGE, IDC_PROCESS}) {
    EXPECT_TRUE(button(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, AFileThatIsNoImageIsReportedAndNotListed) {
  // The name ends like an image's and the contents are plain text, so the refusal has to come from
  // reading the file and not from its extension.
  writeFileBytes(dir.file("notes.png"), "no picture here");
  dialogs.choose(path("notes.png"), 1);
  button(IDC_ADD_IMAGE)->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  EXPECT_EQ(dialogs.messages[0].box.icon, MessageIcon::Error);
  EXPECT_EQ(dialogs.messages[0].owner, window.get());
  EXPECT_FALSE(dialogs.messages[0].box.text.isEmpty());
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(imageList().count(), 0u);
  EXPECT_FALSE(enabled(IDM_PROCESS));
  // The window must have taken the status when it showed the box. One left behind would be found
  // by the next run, which would then report an old error as its own.
  EXPECT_EQ(peekStatus(), STATUS_OK);
  // Cancel adds nothing and says nothing.
  dialogs.cancelChooser();
  trigger(IDM_ADD_IMAGE);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(list()->count(), 0);
}

TEST_F(MainWindowTest, RemovingTheMiddleTheLastAndTheOnlyEntry) {
  addPhotos({"a.png", "b.png", "c.png"});
  const Image* c = imageList().entry(2);
  const std::uint32_t cWidth = c->width;
  list()->setCurrentRow(1);
  // Entry 2 moves down to 1 in both lists, and the selection stays at index 1, which now names
  // c.png. The image list is checked beside the visible one, as the two have to shrink together.
  button(IDC_REMOVE_IMAGE)->click();
  EXPECT_EQ(listed(), QStringList({"a.png", "c.png"}));
  EXPECT_EQ(selectedRow(), 1);  // the same index
  EXPECT_EQ(imageList().count(), 2u);
  EXPECT_EQ(imageList().entry(1)->width, cWidth);

  trigger(IDM_REMOVE_IMAGE);  // the last entry: the one before is selected
  EXPECT_EQ(listed(), QStringList({"a.png"}));
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_TRUE(enabled(IDM_PROCESS));
}

TEST_F(MainWindowTest, RemovingTheOnlyEntryGraysEverySceneCommandButKeepsTheScene) {
  processOnePhoto();
  // A copy, since the check after the removal needs the values as they were and not a view of the
  // live scene.
  const TipSceneRecord before = scene.record();
  trigger(IDM_REMOVE_IMAGE);
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(imageList().count(), 0u);
  for (int id : {IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS, IDM_EXPORT, IDM_EXPORT_GLTF,
                 IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE, IDM_PROCESS, IDM_EDIT_POLYGONS, IDM_RESET_CAMERA,
                 IDM_DISPLAY_SCENE_FRAME, IDM_VANISHING_POINT_OPTIONS, IDM_TIP_OPTIONS}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  for (int id : {IDC_REMOVE_IMAGE, IDC_VIEW_IMAGE, IDC_PROCESS}) {
    EXPECT_FALSE(button(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(enabled(IDM_ADD_IMAGE));
  EXPECT_FALSE(window->sceneShown());
  EXPECT_FALSE(window->preview()->sceneShown());
  // Byte by byte, so a value that was recomputed and came out a trifle different is caught, even 0
  // turned into -0, which an ordinary float comparison would let pass.
  EXPECT_EQ(std::memcmp(&before, &scene.record(), sizeof before), 0);
  // The wall images are owned by the scene through pointers, so the comparison of the record says
  // nothing about them and they are looked at separately.
  EXPECT_NE(scene.textures[POLYGON_BACKGROUND], nullptr);
  // Without a selection Remove does nothing.
  addPhotos({"b.png"});
  list()->clearSelection();
  trigger(IDM_REMOVE_IMAGE);
  EXPECT_EQ(list()->count(), 1);
}

TEST_F(MainWindowTest, ViewAndDoubleClickOpenViewersOfTheSelectedImage) {
  addPhotos({"a.png", "b.png"});
  trigger(IDM_VIEW_IMAGE);
  ASSERT_EQ(imageViewers().size(), 1u);
  // The caption counts from 1, so row 1 is "Image 2". The menu command writes "original" with a
  // small letter and the double click below "Original"; both are compared exactly.
  EXPECT_EQ(imageViewers().back()->windowTitle(), "Image 2 : original");
  EXPECT_EQ(imageViewers().back()->image().width, 64u);

  QListWidgetItem* first = list()->item(0);
  // Mouse events for an item view go to its viewport, whose coordinates visualItemRect uses; sent
  // to the list itself they would miss the item. The single click shows that the row is selected
  // before the double click opens it.
  const QPoint at = list()->visualItemRect(first).center();
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(selectedRow(), 0);
  QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_GE(imageViewers().size(), 2u);
  EXPECT_EQ(imageViewers().back()->windowTitle(), "Image 1 : Original");

  const std::size_t open = imageViewers().size();
  list()->clearSelection();
  button(IDC_VIEW_IMAGE)->click();
  EXPECT_EQ(imageViewers().size(), open);
}

// ---- Runs of the pipeline --------------------------------------------------------------

TEST_F(MainWindowTest, ProcessWithAnEmptyListSaysSoAndRunsNothing) {
  // Called directly, because with an empty list both the menu item and the button are grayed. The
  // command still has to guard itself and must not start a run.
  window->process();
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({"At least one image must be loaded."}));
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  EXPECT_TRUE(pipeline.runs.empty());
}

TEST_F(MainWindowTest, ProcessRunsEverythingAndShowsTheScene) {
  addPhotos({"hall.png"});
  // The camera is moved away first, so that finding it at zero afterwards proves that Process has
  // reset it. The three values are position, pitch and yaw, in that order.
  window->preview()->setCameraState({{1.0f, 2.0f, 3.0f}, 0.5f, 0.25f});
  QString label;
  // Each flag starts at the opposite of what is expected, so the case also fails if the code
  // inside the run is not reached.
  bool buttonEnabled = true, menuEnabled = true, shownDuring = true;
  pipeline.during = [&] {
    label = button(IDC_PROCESS)->text();
    buttonEnabled = button(IDC_PROCESS)->isEnabled();
    menuEnabled = enabled(IDM_PROCESS);
    shownDuring = window->sceneShown();
  };
  button(IDC_PROCESS)->click();
  // 7 is a single run with all the stages: detection, editing and textures are asked for together
  // and not one after the other.
  EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({7}));
  EXPECT_EQ(label, "Processing...");
  EXPECT_FALSE(buttonEnabled);
  EXPECT_FALSE(menuEnabled);
  EXPECT_FALSE(shownDuring);
  EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");
  EXPECT_TRUE(button(IDC_PROCESS)->isEnabled());
  EXPECT_TRUE(enabled(IDM_PROCESS));
  for (int id : {IDM_EXPORT, IDM_EXPORT_GLTF, IDM_RESET_CAMERA, IDM_DISPLAY_SCENE_FRAME,
                 IDM_EDIT_POLYGONS}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  EXPECT_TRUE(window->sceneShown());
  EXPECT_TRUE(window->preview()->sceneShown());
  const CameraState camera = window->preview()->cameraState();
  EXPECT_EQ(camera.position, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(camera.pitch, 0.0f);
  EXPECT_EQ(camera.yaw, 0.0f);
  EXPECT_EQ(progress()->value(), 100);
  EXPECT_TRUE(dialogs.messages.empty());
  // The screen shows the textured box, not only the preview's blue background, without a
  // touch of the mouse.
  EXPECT_FALSE(showsOnlyBackground(onScreen()));
  // 0 is OpenGL's name for no texture, so any other value means that the background wall was
  // handed to the driver when the preview drew.
  EXPECT_NE(window->preview()->textureName(POLYGON_BACKGROUND), 0u);
}

TEST_F(MainWindowTest, NoCommandRunsWhileThePipelineRuns) {
  addPhotos({"a.png", "b.png"});
  // This runs inside the pipeline call, at a moment when images and scene are in use. A command
  // that took effect here could delete the image being processed or start a second run within the
  // first.
  pipeline.during = [&] {
    for (int id : {IDM_REMOVE_IMAGE, IDM_NEW_PROJECT, IDM_ADD_IMAGE, IDM_OPEN_PROJECT, IDM_PROCESS,
                   IDM_QUIT}) {
      command(id)->setEnabled(true);  // even were they enabled
      trigger(id);
    }
    button(IDC_REMOVE_IMAGE)->click();
    // Closing goes past the menu and its Quit command, so the window's own handling of the close
    // must refuse as well; that it is still visible afterwards proves it.
    window->close();
  };
  trigger(IDM_PROCESS);
  EXPECT_EQ(pipeline.runs.size(), 1u);
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(imageList().count(), 2u);
  EXPECT_EQ(dialogs.choosers.size(), 2u);  // the two of adding the photographs
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->processing());
}

TEST_F(MainWindowTest, EditPolygonsThenTextures) {
  processOnePhoto();
  // The preparation has left a full run in the record; it is cleared so that the comparison below
  // sees just what Edit polygons starts.
  pipeline.runs.clear();
  QString summary;
  pipeline.lookAtEditor = [&summary](QDialog& editor) {
    summary = findById<QLabel>(&editor, ID_VANISHING_POINTS_LABEL)->text();
  };
  // Only the address is kept, to be compared after the texture run has put new images in place; it
  // is not used to reach the old one.
  const Image* oldBackground = scene.textures[POLYGON_BACKGROUND].get();
  window->preview()->setCameraState({{4.0f, 0.0f, 0.0f}, 0.0f, 0.0f});
  dialogs.answer(true);
  trigger(IDM_EDIT_POLYGONS);
  // Two separate runs, because the question is asked between them: the editor first, then the
  // textures if the answer is Yes.
  EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({2, 4}));
  EXPECT_EQ(summary, "Unavailable");
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({TEXTURES_QUESTION}));
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador");
  EXPECT_EQ(dialogs.messages[0].box.icon, MessageIcon::Question);
  EXPECT_TRUE(dialogs.messages[0].box.yesNo);
  EXPECT_NE(scene.textures[POLYGON_BACKGROUND].get(), oldBackground);
  // After Edit polygons the texture run brings the camera back to the start, while the runs that
  // follow the option dialogs leave it where it is.
  EXPECT_EQ(window->preview()->cameraState().position[0], 0.0f);
  EXPECT_TRUE(enabled(IDM_EDIT_POLYGONS));
  EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");

  // No: no texture run, the scene commands stay as they were.
  pipeline.runs.clear();
  dialogs.answer(false);
  trigger(IDM_EDIT_POLYGONS);
  EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({2}));
  EXPECT_TRUE(enabled(IDM_EXPORT));
  EXPECT_TRUE(enabled(IDM_PROCESS));
}

TEST_F(MainWindowTest, EditorCancelledStillEnablesEditPolygons) {
  addPhotos({"hall.png"});
  // The fake pipeline has put its calibration into the scene by the time the editor opens, so
  // there is a box to edit even though this first editing was given up.
  pipeline.editorOk = false;
  trigger(IDM_PROCESS);
  EXPECT_TRUE(enabled(IDM_EDIT_POLYGONS));
  EXPECT_TRUE(enabled(IDM_PROCESS));
}

// How many pixels of a picture have the colour.
int pixelsOfColour(const QImage& image, QRgb colour) {
  // The comparison counts as 0 or 1. Unlike showsOnlyBackground this looks at every pixel, because
  // the cases compare the count with fractions of the picture's area.
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += testing::sameColour(image.pixel(x, y), colour);
  }
  return count;
}

// An object drawn in the editor's Objects mode over the photograph of a room with a magenta
// block: after OK and the texture run the preview shows it in front of walls that no longer
// show the block, and from the side it still stands.
TEST_F(MainWindowTest, AnObjectDrawnInTheEditorStandsInThePreview) {
  constexpr QRgb BLOCK = 0xFF00FF;
  // The settings are copied and changed in one field. They hold for the whole process, and the
  // next case's SetUp puts the defaults back.
  Settings small = currentSettings();
  small.maxTextureSize = 128;  // flat colours: small textures are cut and filled quickly
  setSettings(small);
  testing::SyntheticRoom room;
  for (const std::uint32_t colour : testing::WALL_COLOURS) {
    // Each wall is a plain picture of one colour, so magenta seen later can come from the block
    // only. The colour is captured by value, as it differs for each wall.
    room.walls.push_back(testing::makeRgbImage(16, 16, [colour](auto, auto) { return colour; }));
  }
  room.block = testing::SyntheticBlock{0.0, -50.0, 12.0, 8.0, 18.0, 30.0, BLOCK};
  testing::SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(6.0, -10.0, 0.0);
  const std::string photoPath = (dir.path() / "room.png").string();
  ASSERT_TRUE(testing::renderRoom(room, camera, 1).saveImage(photoPath.c_str()));
  dialogs.choose(QString::fromStdString(photoPath), 1);
  trigger(IDM_ADD_IMAGE);
  // The camera as a detection would have found it; the real pipeline runs the editor and the
  // textures.
  testing::putTrueCalibration(scene, room, camera);
  // The box is computed from the calibration, so it must be built after that is in place. The
  // editing run that follows includes no detection and therefore leaves this camera as it is.
  buildBox(scene);
  window->setSceneProcessor({});
  const auto outline = testing::blockOutline(room, camera);
  // The outline is captured by reference, which holds because the command below does not return
  // until the editor is closed, while this case is still on the stack.
  answers.editor(true, [&outline](QDialog& dialog) {
    auto& editor = dynamic_cast<PolygonsEditor&>(dialog);
    findById<QPushButton>(&editor, ID_EDITOR_OBJECTS)->click();
    EditorView& view = *editor.view();
    for (const auto& p : outline) {
      // The corners are known in pixels of the photograph, but the editor shows it scaled. They
      // are converted with the view's own geometry and rounded to whole pixels, as a mouse would
      // deliver them.
      const ScreenPoint at = photographToView(view.viewGeometry(), {p[0], p[1]});
      const QPoint click(int(std::lround(at.x)), int(std::lround(at.y)));
      testing::sendMouse(view, QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
      // A release reports the buttons still held after it, hence no button here, whereas the press
      // above counts the left one as down already.
      testing::sendMouse(view, QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    }
    // Return goes to the view and completes the outline there; the dialog stays open. The count on
    // the next line shows it before OK is given.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(editor.workingObjects().size(), 1u);
  });
  dialogs.answer(true);
  // Called directly, since after merely adding an image Edit polygons is still grayed in the menu.
  window->editPolygonsCommand();
  ASSERT_EQ(scene.objects.size(), 1u);
  // Objects and their textures are parallel lists, so one outline needs one texture at the same
  // index.
  ASSERT_EQ(scene.objectTextures.size(), 1u);
  ASSERT_NE(scene.objectTextures[0], nullptr);

  const QImage front = onScreen();
  const int area = front.width() * front.height();
  // On a preview of 378 x 302 the area is 114156, so the block must cover more than 1141 pixels
  // from the front. Seen from the side below, more than 570 are asked for, and once it is gone
  // fewer than 114 are allowed.
  EXPECT_GT(pixelsOfColour(front, BLOCK), area / 100);
  // From the side the object still shows, in front of the walls.
  window->preview()->setCameraState({{25.0f, 5.0f, -15.0f}, 0.0f, -0.55f});
  const QImage side = onScreen();
  EXPECT_GT(pixelsOfColour(side, BLOCK), area / 200);
  // Saved and opened again, the project brings the object back, and the texture run after it
  // cuts it out again: it stands where it stood, seen from where the file puts the camera.
  const std::vector<ObjectOutline> drawn = scene.objects;
  dialogs.choose(path("room.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  trigger(IDM_NEW_PROJECT);
  ASSERT_TRUE(scene.objects.empty());
  dialogs.answer(true);
  dialogs.choose(path("room.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  EXPECT_EQ(scene.objects, drawn);
  ASSERT_EQ(scene.objectTextures.size(), 1u);
  EXPECT_GT(pixelsOfColour(onScreen(), BLOCK), area / 200);
  // The walls behind it no longer show the block: with the object gone, no magenta is left.
  scene.objects.clear();
  scene.objectTextures.clear();
  window->preview()->releaseTextures();
  EXPECT_LT(pixelsOfColour(onScreen(), BLOCK), area / 1000);
}

TEST_F(MainWindowTest, AnEditorThatCannotOpenIsReported) {
  // An image of no width and height gives the editor's view nothing to set itself up with. The
  // handler is called as the pipeline would call it, and its false must come with a message and
  // leave the command grayed.
  Image none(0, 0, 24);
  takeStatus();
  EXPECT_FALSE(window->editPolygonsHandler(scene, none, 3, 0));
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({"Unable to open the polygons editor."}));
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  EXPECT_FALSE(enabled(IDM_EDIT_POLYGONS));
}

struct OptionCase {
  int id;
  const char* question;  // nullptr: nothing follows the dialog
  std::uint32_t flags;
};

TEST_F(MainWindowTest, EveryOptionDialogIsFollowedByItsQuestion) {
  processOnePhoto();
  // The intermediate results dialog stands last on purpose: it asks no question, so the two
  // answers queued for it are left over, and a case after it would meet them first.
  const OptionCase cases[] = {{IDM_VANISHING_POINT_OPTIONS, FULL_RUN_QUESTION, 7},
                              {IDM_TIP_OPTIONS, TEXTURES_QUESTION, 4},
                              {IDM_INTERMEDIATE_RESULTS, nullptr, 0}};
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.id);
    pipeline.runs.clear();
    dialogs.messages.clear();
    // Set anew in each round and different from zero in every value, so that a pitch of 0.1
    // afterwards shows that the run has kept the camera.
    window->preview()->setCameraState({{1.0f, 1.0f, 1.0f}, 0.1f, 0.2f});
    // Cancel: nothing follows.
    answers.dialog(false);
    trigger(c.id);
    EXPECT_TRUE(dialogs.messages.empty());
    // OK, then No: nothing runs.
    answers.dialog(true);
    dialogs.answer(false);
    trigger(c.id);
    // OK, then Yes: the run, the camera kept.
    QString dialogName;
    answers.dialog(true, [&dialogName](QDialog& d) { dialogName = d.objectName(); });
    dialogs.answer(true);
    trigger(c.id);
    if (c.question == nullptr) {
      EXPECT_TRUE(dialogs.messages.empty());
      EXPECT_TRUE(pipeline.runs.empty());
      EXPECT_EQ(dialogName, idName(IDD_INTERMEDIATE_RESULTS));
      continue;
    }
    // Asked exactly twice, after the two times OK was given. Cancel has added nothing, and no
    // error box stands among them.
    EXPECT_EQ(dialogs.texts(), std::vector<QString>(2, c.question));
    EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({c.flags}));
    EXPECT_EQ(window->preview()->cameraState().pitch, 0.1f);
    EXPECT_TRUE(window->sceneShown());
    EXPECT_TRUE(enabled(IDM_PROCESS));
  }
}

struct FailureCase {
  const char* name;
  std::uint32_t failing;
};

TEST_F(MainWindowTest, EveryFailedRunIsReportedAndEndsWithProcessEnabled) {
  // Process, Edit polygons (its edit run and its texture run), each option dialog's run and the
  // texture run after opening a project.
  processOnePhoto();
  // Set after the preparation, which needs a run that succeeds. Process then fails on its single
  // run and Edit polygons on its editing run, before any question is asked, which is why those two
  // steps queue no answer.
  pipeline.failing = PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES;
  const QString message = QString::fromLatin1(statusMessage(STATUS_NOT_ENOUGH_LINES));
  std::vector<std::function<void()>> runs = {
      [&] { button(IDC_PROCESS)->click(); },
      [&] { trigger(IDM_EDIT_POLYGONS); },
      [&] {
        // From here on only textures fail, and this stays so for the remaining steps. The editing
        // run (2) passes, the question is answered Yes and the texture run (4) fails; the
        // vanishing point options fail with 7 and the TIP options with 4.
        pipeline.failing = PROCESS_TEXTURES;
        dialogs.answer(true);
        trigger(IDM_EDIT_POLYGONS);
      },
      [&] {
        answers.dialog(true);
        dialogs.answer(true);
        trigger(IDM_VANISHING_POINT_OPTIONS);
      },
      [&] {
        answers.dialog(true);
        dialogs.answer(true);
        trigger(IDM_TIP_OPTIONS);
      },
      [&] {
        // Saved beside its photograph, because the opening has to find the image before it offers
        // the texture run that is meant to fail.
        dialogs.choose(path("photos/hall.vmp"), 1);
        trigger(IDM_SAVE_PROJECT_AS);
        dialogs.answer(true);
        dialogs.choose(path("photos/hall.vmp"), 1);
        trigger(IDM_OPEN_PROJECT);
      },
  };
  // The steps run in order on the same window, so each begins in the state the failure before it
  // left. A run that did not give the window back would show in the next step too.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    dialogs.messages.clear();
    runs[i]();
    ASSERT_FALSE(dialogs.messages.empty());
    // The last message is the one to check, since in several steps the question about the run was
    // recorded before the error.
    EXPECT_EQ(dialogs.messages.back().box.text, message);
    EXPECT_EQ(dialogs.messages.back().box.title, "VORN rador error");
    EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");
    EXPECT_TRUE(button(IDC_PROCESS)->isEnabled());
    EXPECT_TRUE(enabled(IDM_PROCESS));
    // The window has to take the status while reporting it; otherwise the next step's fake run
    // would find the old one.
    EXPECT_EQ(peekStatus(), STATUS_OK);
  }
  // After the project's failed texture run the image commands are there.
  for (int id : {IDM_SAVE_PROJECT, IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE, IDM_VANISHING_POINT_OPTIONS,
                 IDM_TIP_OPTIONS}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
}

struct ProgressCase {
  float percent;
  int position;
};

TEST_F(MainWindowTest, ProgressIsClampedAndFloored) {
  // The bar is rounded down, so 99.99 stays at 99 and 100 appears only at the real end.
  // Not-a-number and the infinities are included because converting them to an integer is
  // undefined in C++: they must be sorted out before the conversion, with not-a-number taken as 0.
  const ProgressCase cases[] = {{-5.0f, 0},
                                {150.0f, 100},
                                {42.9f, 42},
                                {0.0f, 0},
                                {99.99f, 99},
                                {100.0f, 100},
                                {std::numeric_limits<float>::quiet_NaN(), 0},
                                {-std::numeric_limits<float>::infinity(), 0},
                                {std::numeric_limits<float>::infinity(), 100}};
  for (const ProgressCase& c : cases) {
    reportProgress(c.percent);  // through the installed callback
    EXPECT_EQ(progress()->value(), c.position) << c.percent;
  }
}

// ---- Projects --------------------------------------------------------------------------

TEST_F(MainWindowTest, NewProjectEmptiesEverything) {
  processOnePhoto();
  // The project is saved first so that there is a path and a name in the title for New project to
  // clear.
  dialogs.choose(path("hall.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  ASSERT_EQ(window->windowTitle(), "VORN rador - hall.vmp");
  window->preview()->setCameraState({{1.0f, 2.0f, 3.0f}, 0.5f, 0.25f});
  dialogs.messages.clear();
  trigger(IDM_NEW_PROJECT);
  EXPECT_TRUE(dialogs.messages.empty());  // nothing asked
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(imageList().count(), 0u);
  for (const auto& texture : scene.textures) EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(scene.focalLength, 1.0f);
  EXPECT_FALSE(hasBoxGeometry(scene));
  EXPECT_EQ(scene.backgroundDistance, 0.0f);
  EXPECT_EQ(window->preview()->cameraState().position, (std::array<float, 3>{0, 0, 0}));
  // The matrix is checked beside the state, as it is what the drawing uses, and a camera reset in
  // its values but not in its matrix would still show the old view.
  EXPECT_EQ(window->preview()->camera().viewMatrix(), identityMatrix());
  EXPECT_EQ(progress()->value(), 0);
  EXPECT_EQ(window->projectPath(), "");
  EXPECT_EQ(window->windowTitle(), "VORN rador");
  EXPECT_FALSE(window->sceneShown());
  for (int id : {IDM_SAVE_PROJECT, IDM_EXPORT, IDM_PROCESS, IDM_EDIT_POLYGONS, IDM_RESET_CAMERA,
                 IDM_DISPLAY_SCENE_FRAME, IDM_TIP_OPTIONS}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  EXPECT_FALSE(button(IDC_PROCESS)->isEnabled());
}

struct SaveNameCase {
  const char* typed;
  int filter;
  // The name before the chooser's extension is added; the loop adds it where the rule says so. The
  // filter beside it counts from 1, so 2 is "All Files".
  const char* saved;
};

// The extension rule of the three save choosers: without an extension and with the first filter
// the chooser's extension is added; a name with one, or with "All Files", is kept.
TEST_F(MainWindowTest, SaveChoosersAddTheirExtensionOnTheFirstFilterOnly) {
  processOnePhoto();
  struct Chooser {
    int id;
    const char* title;
    const char* extension;
    const char* magic;
  };
  const Chooser choosers[] = {
      {IDM_SAVE_PROJECT_AS, "Save VORN Rador Project As...", ".vmp", "VOZEVURA"},
      {IDM_EXPORT, "Save VORN File As...", ".vorn", "VORNFILE"},
      {IDM_EXPORT_GLTF, "Save glTF File As...", ".glb", "glTF"},
  };
  for (const Chooser& chooser : choosers) {
    const std::string ext = chooser.extension;
    const std::string prefix = ext.substr(1) + "-";  // the files of each chooser apart
    // Traced for projects: "vmp-out" is saved as "vmp-out.vmp"; "vmp-dot." loses its final dot and
    // becomes "vmp-dot.vmp"; "vmp-kept.bin" has an extension and keeps it; "vmp-asis" under the
    // second filter stays without one.
    const SaveNameCase cases[] = {
        {"out", 1, "out"}, {"dot.", 1, "dot"}, {"kept.bin", 1, "kept.bin"}, {"asis", 2, "asis"}};
    for (const SaveNameCase& c : cases) {
      SCOPED_TRACE(std::string(chooser.title) + " " + c.typed);
      const std::string typed = prefix + c.typed;
      const bool extended = c.filter == 1 && std::strchr(c.saved, '.') == nullptr;
      const std::string saved = prefix + c.saved + (extended ? ext : "");
      dialogs.choosers.clear();
      dialogs.choose(path(typed), c.filter);
      trigger(chooser.id);
      ASSERT_EQ(dialogs.choosers.size(), 1u);
      EXPECT_EQ(dialogs.choosers[0].request.title, chooser.title);
      EXPECT_EQ(dialogs.choosers[0].request.mode, FileChooserMode::Save);
      EXPECT_EQ(dialogs.choosers[0].request.filters.size(), 2u);
      EXPECT_EQ(dialogs.choosers[0].request.filters[1].label, "All Files (*.*)");
      // The first bytes tell the formats apart, so this also proves that each command wrote its
      // own kind of file, even under a name with a foreign extension.
      EXPECT_EQ(readFileBytes(dir.file(saved)).substr(0, std::strlen(chooser.magic)),
                chooser.magic);
      // Where the name was changed, nothing may have been left behind under the name as typed.
      if (saved != typed) {
        EXPECT_FALSE(fs::exists(dir.path() / typed));
      }
    }
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // The project was saved last as "vmp-asis".
  EXPECT_EQ(window->windowTitle(), "VORN rador - vmp-asis");
}

TEST_F(MainWindowTest, SaveAsksForANameOnlyForANewProject) {
  addPhotos({"hall.jpg"});
  button(IDC_PROCESS)->click();
  const QString photos = path("photos");
  dialogs.choose(photos + "/hall", 1);
  trigger(IDM_SAVE_PROJECT);
  // Two choosers so far: one for the photograph and one for the first save.
  ASSERT_EQ(dialogs.choosers.size(), 2u);
  EXPECT_EQ(dialogs.choosers[1].request.title, "Save VORN Rador Project As...");
  EXPECT_EQ(window->projectPath(), photos + "/hall.vmp");
  EXPECT_EQ(window->windowTitle(), "VORN rador - hall.vmp");
  // One name of 8 characters: 481 bytes.
  EXPECT_EQ(fs::file_size(dir.path() / "photos" / "hall.vmp"), 481u);

  // The file is deleted so that its return can only come from the second Save, which has to write
  // to the remembered path without asking.
  fs::remove(dir.path() / "photos" / "hall.vmp");
  trigger(IDM_SAVE_PROJECT);  // no chooser now
  EXPECT_EQ(dialogs.choosers.size(), 2u);
  EXPECT_TRUE(fs::exists(dir.path() / "photos" / "hall.vmp"));

  dialogs.choose(photos + "/other.vmp", 1);
  trigger(IDM_SAVE_PROJECT_AS);
  EXPECT_EQ(dialogs.choosers.size(), 3u);
  EXPECT_EQ(window->windowTitle(), "VORN rador - other.vmp");
  // After Cancel the project must keep the path and name of the last successful save.
  dialogs.cancelChooser();
  trigger(IDM_SAVE_PROJECT_AS);
  EXPECT_EQ(window->projectPath(), photos + "/other.vmp");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, FailedSavesSayWhyAndKeepTheTitle) {
  addPhotos({"hall.png"});
  dialogs.choose(path("hall.vmp"), 1);
  trigger(IDM_SAVE_PROJECT_AS);
  ASSERT_EQ(window->windowTitle(), "VORN rador - hall.vmp");

  dialogs.choose(path("missing-folder/new.vmp"), 1);
  trigger(IDM_SAVE_PROJECT_AS);
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({aboutFile("Unable to write the project file.",
                                                             path("missing-folder/new.vmp"))}));
  // The project keeps the name it was saved under, and Save writes there again.
  EXPECT_EQ(window->projectPath(), path("hall.vmp"));
  EXPECT_EQ(window->windowTitle(), "VORN rador - hall.vmp");
  fs::remove(dir.path() / "hall.vmp");
  dialogs.messages.clear();
  trigger(IDM_SAVE_PROJECT);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.choosers.size(), 3u);  // the two of Save as and the photograph's
  EXPECT_TRUE(fs::exists(dir.path() / "hall.vmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "missing-folder"));

  // A name a project cannot store.
  const std::string longName = std::string(130, 'n') + ".png";
  addPhotos({longName.c_str()});
  dialogs.messages.clear();
  dialogs.choose(path("long.vmp"), 1);
  trigger(IDM_SAVE_PROJECT_AS);
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({aboutFile(
                                 "Unable to write the project file. Internal error.",
                                 path("long.vmp"))}));
  EXPECT_EQ(window->windowTitle(), "VORN rador - hall.vmp");
  EXPECT_EQ(window->projectPath(), path("hall.vmp"));
}

TEST_F(MainWindowTest, OpenedProjectBringsItsImagesSceneCameraAndChecks) {
  addPhotos({"a.png", "b.png"});
  button(IDC_PROCESS)->click();
  const TipSceneRecord processed = scene.record();
  window->preview()->setCameraState({{1.5f, -2.0f, 3.0f}, 0.25f, -0.5f});
  trigger(IDM_DISPLAY_SCENE_FRAME);
  trigger(IDM_ALIGN_TO_SCENE);
  dialogs.choose(path("photos/room.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);

  trigger(IDM_NEW_PROJECT);
  // The alignment is switched to the other choice before the opening, so that the saved one can be
  // back only if the file has set it.
  trigger(IDM_ALIGN_TO_ORIGINAL_CAMERA);
  // With the working directory elsewhere the images can be found only beside the project file,
  // since the project lists them by bare name.
  QDir::setCurrent(QString::fromStdString(dir.path().string()));  // elsewhere
  pipeline.runs.clear();
  dialogs.messages.clear();
  dialogs.answer(false);
  dialogs.choose(path("photos/room.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  EXPECT_EQ(dialogs.choosers.back().request.title, "Open VORN Rador Project");
  EXPECT_EQ(dialogs.choosers.back().request.mode, FileChooserMode::Open);
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(imageList().count(), 2u);
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_EQ(window->windowTitle(), "VORN rador - room.vmp");
  // The copied record gives the size, and equal bytes mean that the numbers went through the file
  // without any loss.
  EXPECT_EQ(std::memcmp(processed.boxVertices, scene.boxVertices, sizeof processed.boxVertices), 0);
  EXPECT_EQ(window->preview()->cameraState().position, (std::array<float, 3>{1.5f, -2.0f, 3.0f}));
  EXPECT_EQ(window->preview()->cameraState().yaw, -0.5f);
  EXPECT_TRUE(command(IDM_DISPLAY_SCENE_FRAME)->isChecked());
  EXPECT_TRUE(command(IDM_ALIGN_TO_SCENE)->isChecked());
  EXPECT_FALSE(command(IDM_ALIGN_TO_ORIGINAL_CAMERA)->isChecked());
  EXPECT_TRUE(window->preview()->options().alignToScene);
  // Answered No: Edit polygons enabled, the scene commands left grayed.
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({TEXTURES_QUESTION}));
  EXPECT_TRUE(pipeline.runs.empty());
  EXPECT_TRUE(enabled(IDM_EDIT_POLYGONS));
  for (int id : {IDM_EXPORT, IDM_RESET_CAMERA, IDM_DISPLAY_SCENE_FRAME}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  for (int id : {IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS, IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE,
                 IDM_PROCESS, IDM_VANISHING_POINT_OPTIONS, IDM_TIP_OPTIONS}) {
    EXPECT_TRUE(enabled(id)) << id;
  }

  // Yes: the textures are computed, the camera stays where the file put it.
  dialogs.answer(true);
  dialogs.choose(path("photos/room.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({4}));
  EXPECT_TRUE(enabled(IDM_EXPORT));
  EXPECT_TRUE(window->sceneShown());
  EXPECT_EQ(window->preview()->cameraState().pitch, 0.25f);
  // Still two entries after opening the same project over itself: the list is emptied before it is
  // filled, otherwise there would be four.
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png"}));
}

TEST_F(MainWindowTest, UnreadableAndBadProjectsAreRefusedWithTheirMessages) {
  // Beside the project's image, so that only the files' own faults show.
  addPhotos({"a.png"});
  dialogs.choose(path("photos/good.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  const std::string good = readFileBytes(dir.file("photos/good.vmp"));
  // Three ways to be wrong: nothing at all, a proper project cut off 10 bytes before its end, and
  // text without the project's magic. The first two count as unreadable, the last as a bad format.
  writeFileBytes(dir.file("photos/empty.vmp"), "");
  writeFileBytes(dir.file("photos/short.vmp"), good.substr(0, good.size() - 10));
  writeFileBytes(dir.file("photos/other.vmp"), "NOTAPROJECT AT ALL");
  const std::pair<const char*, const char*> cases[] = {
      {"photos/empty.vmp", "Unable to read the project file."},
      {"photos/short.vmp", "Unable to read the project file."},
      {"photos/other.vmp", "The project file has a bad format."}};
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    dialogs.messages.clear();
    dialogs.choose(path(file), 1);
    trigger(IDM_OPEN_PROJECT);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>({aboutFile(message, path(file))}));
    // A refused project still costs the images listed before it, whereas title and path keep
    // naming the project that was open.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(imageList().count(), 0u);
    EXPECT_EQ(window->windowTitle(), "VORN rador - good.vmp");
    EXPECT_EQ(window->projectPath(), path("photos/good.vmp"));
  }
  dialogs.cancelChooser();
  dialogs.messages.clear();
  trigger(IDM_OPEN_PROJECT);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, AProjectWithAMissingImageOpensWithTheImagesBeforeIt) {
  addPhotos({"a.png", "b.png", "c.png"});
  dialogs.choose(path("photos/three.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  trigger(IDM_NEW_PROJECT);
  fs::remove(dir.path() / "photos" / "b.png");
  dialogs.choose(path("photos/three.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  // The reading ends at the first image that cannot be loaded. c.png is still there on the disk
  // but comes after the missing one, so it is not listed either.
  EXPECT_EQ(listed(), QStringList({"a.png"}));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].box.text, "Unable to load b.png");
  // The message, then the detail line naming the file.
  EXPECT_TRUE(dialogs.messages[1].box.text.startsWith(
      QString::fromLatin1(statusMessage(STATUS_READ_ERROR)) + QLatin1Char('\n')));
  EXPECT_TRUE(dialogs.messages[1].box.text.contains(QLatin1String("b.png")));
  EXPECT_EQ(window->windowTitle(), "VORN rador - three.vmp");
  EXPECT_TRUE(enabled(IDM_PROCESS));

  EXPECT_TRUE(enabled(IDM_REMOVE_IMAGE));
}

// A project whose photographs are all gone, opened over a processed scene: no textures are
// offered for a scene that is not the project's, nothing acts on the empty list, and Save says
// why it cannot store the project.
TEST_F(MainWindowTest, AProjectWithoutItsPhotographsOpensEmptyAndSaveSaysWhy) {
  addPhotos({"a.png"});
  dialogs.choose(path("photos/gone.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  fs::remove(dir.path() / "photos" / "a.png");
  // Adds hall.png and processes it, so there are textures on the screen and enabled commands that
  // the opening below has to take away.
  processOnePhoto();
  pipeline.runs.clear();
  dialogs.messages.clear();
  dialogs.answer(true);  // were the question asked
  dialogs.choose(path("photos/gone.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  // The second box gives the status and what could not be read.
  ASSERT_EQ(dialogs.texts().size(), 2u);
  EXPECT_EQ(dialogs.texts()[0], "Unable to load a.png");
  EXPECT_TRUE(dialogs.texts()[1].startsWith(QString::fromLatin1(statusMessage(STATUS_READ_ERROR))));
  EXPECT_TRUE(dialogs.texts()[1].contains("a.png")) << dialogs.texts()[1].toStdString();
  EXPECT_TRUE(pipeline.runs.empty());
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(window->windowTitle(), "VORN rador - gone.vmp");
  for (int id : {IDM_REMOVE_IMAGE, IDM_VIEW_IMAGE, IDM_PROCESS, IDM_EDIT_POLYGONS, IDM_EXPORT}) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  for (int id : {IDC_REMOVE_IMAGE, IDC_VIEW_IMAGE, IDC_PROCESS}) {
    EXPECT_FALSE(button(id)->isEnabled()) << id;
  }
  EXPECT_FALSE(window->sceneShown());
  EXPECT_TRUE(showsOnlyBackground(onScreen()));

  // The bytes are kept to show that a refused Save leaves the existing file whole and does not
  // open it for writing first.
  const std::string before = readFileBytes(dir.file("photos/gone.vmp"));
  dialogs.messages.clear();
  trigger(IDM_SAVE_PROJECT);
  EXPECT_EQ(dialogs.texts(),
            std::vector<QString>({aboutFile(
                "Unable to write the project file. The image list is empty.",
                path("photos/gone.vmp"))}));
  EXPECT_EQ(readFileBytes(dir.file("photos/gone.vmp")), before);
}

TEST_F(MainWindowTest, AFailedExportIsReported) {
  processOnePhoto();
  for (int id : {IDM_EXPORT, IDM_EXPORT_GLTF}) {
    dialogs.messages.clear();
    // Typed without an extension, and the message names the file with one: the name is completed
    // before the writing is tried, so the user reads the name that was really attempted.
    dialogs.choose(path("missing-folder/scene"), 1);
    trigger(id);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>({aboutFile(
                                   STATUS_WRITE_ERROR, path(id == IDM_EXPORT
                                                                ? "missing-folder/scene.vorn"
                                                                : "missing-folder/scene.glb"))}))
        << id;
  }
}

// ---- Scene files -------------------------------------------------------------------------

TEST_F(MainWindowTest, AnExportedSceneFileOpensForLookingAndExporting) {
  processOnePhoto();
  dialogs.choose(path("hall.vorn"), 1);
  trigger(IDM_EXPORT);
  const QImage processed = onScreen();
  // Copied now, because New project and the opening both write into the same scene.
  const TipSceneRecord exported = scene.record();
  trigger(IDM_NEW_PROJECT);

  dialogs.choose(path("hall.vorn"), 1);
  trigger(IDM_OPEN_SCENE_FILE);
  const FileChooserRequest& request = dialogs.choosers.back().request;
  EXPECT_EQ(request.title, "Open VORN File");
  EXPECT_EQ(request.mode, FileChooserMode::Open);
  EXPECT_EQ(request.filters[0].label, "VORN file (*.vorn)");
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().front().toStdString();
  EXPECT_EQ(std::memcmp(exported.sceneVertices, scene.sceneVertices, sizeof exported.sceneVertices),
            0);
  EXPECT_EQ(scene.focalLength, exported.focalLength);
  for (const auto& texture : scene.textures) EXPECT_NE(texture, nullptr);
  // The same view of the box as before the export (JPEG changes the textures a little).
  const QImage opened = onScreen();
  // Stops here if nothing was drawn; the comparison of one pixel below would say little about an
  // empty view.
  ASSERT_FALSE(showsOnlyBackground(opened));
  const QPoint centre(opened.width() / 2, opened.height() / 2);
  const QRgb was = processed.pixel(centre), is = opened.pixel(centre);
  // The differences of red, green and blue are added up, so 48 allows 16 for each on average:
  // enough for compression, too little for another wall or the background.
  EXPECT_LE(std::abs(qRed(was) - qRed(is)) + std::abs(qGreen(was) - qGreen(is)) +
                std::abs(qBlue(was) - qBlue(is)),
            48)
      << std::hex << was << " " << is;
  for (int id : {IDM_EXPORT, IDM_EXPORT_GLTF, IDM_RESET_CAMERA, IDM_DISPLAY_SCENE_FRAME}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  // A scene file brings textures and geometry but no photographs, so there is nothing to process,
  // to edit over or to store as a project.
  for (int id : {IDM_PROCESS, IDM_EDIT_POLYGONS, IDM_SAVE_PROJECT}) EXPECT_FALSE(enabled(id)) << id;

  dialogs.choose(path("hall.glb"), 1);
  trigger(IDM_EXPORT_GLTF);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(readFileBytes(dir.file("hall.glb")).substr(0, 4), "glTF");

  // From the command line, by its extension.
  trigger(IDM_NEW_PROJECT);
  // The same file once more without a chooser, after New project has put the focal length back to
  // 1, so that the expected value must come from the file.
  window->openFiles({path("hall.vorn")});
  EXPECT_TRUE(window->sceneShown());
  EXPECT_EQ(scene.focalLength, exported.focalLength);
}

TEST_F(MainWindowTest, ARefusedSceneFileIsNamedAndChangesNothing) {
  processOnePhoto();
  dialogs.choose(path("hall.vorn"), 1);
  trigger(IDM_EXPORT);
  const std::string good = readFileBytes(dir.file("hall.vorn"));
  // Three missing bytes at the end are enough for a refusal, and it must come before anything of
  // the file reaches the scene. The second name was not written at all, hence the other status.
  writeFileBytes(dir.file("short.vorn"), good.substr(0, good.size() - 3));
  const TipSceneRecord before = scene.record();
  const QImage shown = onScreen();
  const std::pair<const char*, StatusCode> cases[] = {{"short.vorn", STATUS_BAD_FORMAT},
                                                      {"none.vorn", STATUS_READ_ERROR}};
  for (const auto& [name, status] : cases) {
    SCOPED_TRACE(name);
    dialogs.messages.clear();
    dialogs.choose(path(name), 1);
    trigger(IDM_OPEN_SCENE_FILE);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>({aboutFile(status, path(name))}));
    EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
    EXPECT_EQ(std::memcmp(&before, &scene.record(), sizeof before), 0);
    EXPECT_EQ(listed(), QStringList({"hall.png"}));
    EXPECT_TRUE(enabled(IDM_PROCESS));
    // The grabs are compared exactly: even a camera reset or a texture loaded again with other
    // pixels would show here.
    EXPECT_EQ(onScreen(), shown);
  }
}

// ---- View commands, keys, about --------------------------------------------------------

TEST_F(MainWindowTest, ViewCommandsSetThePreview) {
  processOnePhoto();
  trigger(IDM_DISPLAY_SCENE_FRAME);
  trigger(IDM_INVERT_MOUSE_Y);
  trigger(IDM_ALIGN_TO_SCENE);
  EXPECT_TRUE(window->preview()->options().displaySceneFrame);
  EXPECT_TRUE(window->preview()->options().invertMouseY);
  EXPECT_TRUE(window->preview()->options().alignToScene);
  // The two alignments exclude each other, so checking one has to uncheck the other; the preview
  // holds them as a single option.
  EXPECT_FALSE(command(IDM_ALIGN_TO_ORIGINAL_CAMERA)->isChecked());
  trigger(IDM_ALIGN_TO_SCENE);  // stays checked
  EXPECT_TRUE(command(IDM_ALIGN_TO_SCENE)->isChecked());
  trigger(IDM_ALIGN_TO_ORIGINAL_CAMERA);
  EXPECT_FALSE(window->preview()->options().alignToScene);
  trigger(IDM_DISPLAY_SCENE_FRAME);
  EXPECT_FALSE(window->preview()->options().displaySceneFrame);

  window->preview()->setCameraState({{1.0f, 2.0f, 3.0f}, 0.5f, 0.25f});
  trigger(IDM_RESET_CAMERA);
  EXPECT_EQ(window->preview()->cameraState().position, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(window->preview()->cameraState().yaw, 0.0f);
}

// Every command that changes the view shows its result on the screen at once: no mouse move
// is needed for the screen to catch up.
TEST_F(MainWindowTest, EveryViewCommandShowsOnTheScreenAtOnce) {
  processOnePhoto();
  // The reference for the whole case. It can be compared exactly because the same scene, camera
  // and options give the same picture each time.
  const QImage original = onScreen();
  ASSERT_FALSE(showsOnlyBackground(original));

  testing::dragMouse(*window->preview(), Qt::LeftButton, {100, 100}, {{160, 120}});
  ASSERT_NE(onScreen(), original);
  trigger(IDM_RESET_CAMERA);
  EXPECT_EQ(onScreen(), original) << "Reset camera";

  // The two are switched on one after the other and stay on, so the second grab shows both
  // changes; that is why both are undone before the original view is expected again.
  for (int id : {IDM_DISPLAY_SCENE_FRAME, IDM_ALIGN_TO_SCENE}) {
    trigger(id);
    EXPECT_NE(onScreen(), original) << id;
  }
  trigger(IDM_DISPLAY_SCENE_FRAME);
  trigger(IDM_ALIGN_TO_ORIGINAL_CAMERA);
  EXPECT_EQ(onScreen(), original) << "back to the original view";

  trigger(IDM_REMOVE_IMAGE);  // the only one
  EXPECT_TRUE(showsOnlyBackground(onScreen())) << "Remove";

  // The removal has emptied the list and hidden the scene, so a new one is made for New project to
  // clear away.
  processOnePhoto();
  ASSERT_FALSE(showsOnlyBackground(onScreen()));
  trigger(IDM_NEW_PROJECT);
  EXPECT_TRUE(showsOnlyBackground(onScreen())) << "New project";
}

TEST_F(MainWindowTest, KeysIssueTheCommandsThatAreEnabled) {
  // The keys go to the list, the control a user would most likely be in, and must still reach the
  // window's commands. A shortcut follows its command's state, so a grayed Save opens no chooser.
  QTest::keyClick(list(), Qt::Key_S, Qt::ControlModifier);  // Save is grayed
  EXPECT_TRUE(dialogs.choosers.empty());
  dialogs.choose(writePhoto("a.png"), 1);
  QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(listed(), QStringList({"a.png"}));
  QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(imageViewers().size(), 1u);
  ASSERT_TRUE(testing::showActive(window.get()));  // the viewer took the activation
  QTest::keyClick(list(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(list()->count(), 0);
  QTest::keyClick(list(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, AboutShowsBox121) {
  QString caption, name;
  answers.dialog(true, [&](QDialog& box) {
    caption = box.windowTitle();
    name = box.objectName();
  });
  trigger(IDM_ABOUT);
  EXPECT_EQ(caption, "About VORN rador");
  EXPECT_EQ(name, idName(IDD_ABOUT));
}

// ---- Files given to the program --------------------------------------------------------

TEST_F(MainWindowTest, CommandLineImagesAreAddedInOrder) {
  const QString a = writePhoto("a.png"), b = writePhoto("b.png", "elsewhere");
  // The missing file comes last and is reported once; the two images before it stay listed, so one
  // bad name does not undo the others.
  window->openFiles({a, b, path("missing.png")});
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png"}));
  ASSERT_EQ(dialogs.texts().size(), 1u);
  // The status, the file, then the detail of what failed.
  EXPECT_TRUE(dialogs.texts()[0].startsWith(aboutFile(STATUS_READ_ERROR, path("missing.png"))))
      << dialogs.texts()[0].toStdString();
  EXPECT_TRUE(dialogs.choosers.empty());
  EXPECT_TRUE(enabled(IDM_PROCESS));
}

// Names relative to the folder the program was started in, as a shell passes them.
TEST_F(MainWindowTest, CommandLineRelativeNamesAreAllFound) {
  writePhoto("a.png", "work");
  writePhoto("b.png", "work");
  // Adding the first image moves the working directory into work. Resolved only then, "work/b.png"
  // would be looked for at work/work/b.png, so all names have to be made absolute before the first
  // file is opened.
  window->openFiles({"work/a.png", "work/b.png", "./work/../work/a.png"});
  EXPECT_EQ(listed(), QStringList({"a.png", "b.png", "a.png"}));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().front().toStdString();
  EXPECT_EQ(QDir::currentPath(), path("work"));
}

TEST_F(MainWindowTest, CommandLineProjectIsOpenedByItsExtensionOrItsMagic) {
  addPhotos({"a.png"});
  dialogs.choose(path("photos/saved.vmp"), 1);
  trigger(IDM_SAVE_PROJECT);
  // The same bytes under an extension the program does not know: this copy can be recognized by
  // its first bytes only.
  fs::copy_file(dir.path() / "photos" / "saved.vmp", dir.path() / "photos" / "saved.project");
  for (const char* name : {"photos/saved.vmp", "photos/saved.project"}) {
    SCOPED_TRACE(name);
    trigger(IDM_NEW_PROJECT);
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    window->openFiles({path(name)});
    EXPECT_EQ(listed(), QStringList({"a.png"}));
    EXPECT_EQ(window->projectPath(), path(name));
  }
  // No such file exists, so the extension alone decides, and capitals count as well. The
  // photograph on the next line has neither the name nor the magic.
  EXPECT_TRUE(isProjectFile(path("photos/none.VMP")));
  EXPECT_FALSE(isProjectFile(path("photos/a.png")));
  EXPECT_TRUE(dialogs.messages.empty());
}

// ---- The real pipeline -----------------------------------------------------------------

// The main window over processScene itself, on photographs of a synthetic room and a real one.
struct MainWindowRunTest : MainWindowTest {
  void SetUp() override {
    MainWindowTest::SetUp();
    window->setSceneProcessor({});
  }
  // A room seen by a camera turned left and up (three finite vanishing points), as a PNG file.
  QString writeRoom(const std::string& name) {
    testing::SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
    testing::SyntheticRoom room;
    testing::paintTiles(room);
    fs::create_directories(dir.path() / "photos");
    const std::string file = (dir.path() / "photos" / name).string();
    EXPECT_TRUE(testing::renderRoom(room, camera).saveImage(file.c_str()));
    return QString::fromStdString(file);
  }
  // The full-size detection ("Normal" speed) chosen in the vanishing point options, the full
  // processing that the question offers accepted, and the editor answered OK after `look`.
  void processAtNormalSpeed(std::function<void(QDialog&)> look = {}) {
    // The answers are used in the order of the windows: the options first, then the editor that
    // the run opens. The Yes to the question between them goes to the scripted message boxes,
    // which are kept apart from these.
    answers.dialog(true, [](QDialog& options) {
      auto* speed = findById<QSlider>(&options, IDC_COMPUTING_SPEED);
      ASSERT_NE(speed, nullptr);
      // Home moves a slider to its lowest position, which stands for the normal speed; the check
      // of computingSpeed below confirms it.
      QTest::keyClick(speed, Qt::Key_Home);
    });
    answers.editor(true, std::move(look));
    dialogs.answer(true);
    trigger(IDM_VANISHING_POINT_OPTIONS);
    EXPECT_EQ(computingSpeed(), ComputingSpeed::NORMAL);
    // The whole list is compared, so an error box from the run would fail the case here.
    EXPECT_EQ(dialogs.texts(), std::vector<QString>({FULL_RUN_QUESTION}));
  }
};

TEST_F(MainWindowRunTest, ASyntheticRoomIsProcessedExportedSavedAndReopened) {
  dialogs.choose(writeRoom("room.png"), 1);
  trigger(IDM_ADD_IMAGE);
  // Asks the real pipeline to show the original picture, which goes through the installed callback
  // and leaves the one viewer that is counted below.
  setIntermediateResults(SHOW_ORIGINAL);
  QString summary;
  const auto readSummary = [&summary](QDialog& editor) {
    summary = findById<QLabel>(&editor, ID_VANISHING_POINTS_LABEL)->text();
  };
  processAtNormalSpeed(readSummary);
  ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().back().toStdString();
  EXPECT_EQ(summary, "3 finite vanishing points");
  // The room was rendered with 60 degrees; the detection works from its pixels and may be off by a
  // tenth, so anything from 54 to 66 is accepted.
  EXPECT_NEAR(scene.detectedFov, 60.0, 6.0);
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) EXPECT_NE(scene.textures[wall], nullptr);
  EXPECT_TRUE(window->sceneShown());
  EXPECT_TRUE(enabled(IDM_EXPORT));
  EXPECT_EQ(progress()->value(), 100);
  ASSERT_EQ(imageViewers().size(), 1u);  // the intermediate picture asked for
  EXPECT_EQ(imageViewers()[0]->windowTitle(), "Image 1 : Original");
  // From the photograph's own viewpoint the screen shows the room's tiles, not the background.
  EXPECT_FALSE(showsOnlyBackground(onScreen()));

  dialogs.messages.clear();
  for (int id : {IDM_EXPORT, IDM_EXPORT_GLTF, IDM_SAVE_PROJECT}) {
    // The same name for all three commands; the extension each adds keeps them apart as room.vorn,
    // room.glb and room.vmp.
    dialogs.choose(path("photos/room"), 1);
    trigger(id);
  }
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(readFileBytes(dir.file("photos/room.vorn")).substr(0, 8), "VORNFILE");
  const testing::GltfValidation glb = testing::validateGltf(dir.file("photos/room.glb"));
  // Zero errors mean something only if the validator did run, so that is checked first.
  EXPECT_TRUE(glb.ran) << glb.failure;
  EXPECT_EQ(glb.errors, 0) << glb.messages;
  const TipSceneRecord processed = scene.record();

  trigger(IDM_NEW_PROJECT);
  dialogs.answer(true);
  dialogs.choose(path("photos/room.vmp"), 1);
  trigger(IDM_OPEN_PROJECT);
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({TEXTURES_QUESTION}));
  EXPECT_EQ(
      std::memcmp(processed.sceneVertices, scene.sceneVertices, sizeof processed.sceneVertices), 0);
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) EXPECT_NE(scene.textures[wall], nullptr);
  EXPECT_TRUE(enabled(IDM_EXPORT));
  EXPECT_TRUE(window->sceneShown());

  // Edit polygons without a new detection: the editor cannot tell the vanishing points.
  dialogs.messages.clear();
  dialogs.answer(true);
  // The real pipeline runs the editor, so its answer is queued by hand, and the label is read as
  // before.
  answers.editor(true, readSummary);
  trigger(IDM_EDIT_POLYGONS);
  EXPECT_EQ(summary, "Unavailable");
  EXPECT_EQ(dialogs.texts(), std::vector<QString>({TEXTURES_QUESTION}));
  EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");
}

TEST_F(MainWindowRunTest, APhotographGivenOnTheCommandLineIsProcessedAndShown) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  const QString photo = QString::fromStdString(testing::photoPath("P1040788.jpg"));
  ASSERT_TRUE(QFileInfo::exists(photo)) << photo.toStdString();
  window->openFiles({photo});
  ASSERT_EQ(listed(), QStringList({"P1040788.jpg"}));
  processAtNormalSpeed();
  ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().back().toStdString();
  EXPECT_TRUE(window->sceneShown());
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) EXPECT_NE(scene.textures[wall], nullptr);
  EXPECT_TRUE(enabled(IDM_EXPORT_GLTF));
  // The picture of the window in the user guide: VORN_SCREENSHOT=<file.png> keeps it.
  if (const char* shot = std::getenv("VORN_SCREENSHOT")) {
    trigger(IDM_DISPLAY_SCENE_FRAME);  // the box's edges over its textures
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(shot)));
  }
}

// As a new user starts: a photograph named on the command line, Ctrl+P, Enter in the polygons
// editor; the screen then shows the textured scene without a touch of the mouse.
TEST_F(MainWindowRunTest, ANewUsersFirstRunShowsTheSceneWithoutTheMouse) {
  const fs::path photo = testing::photoPath("P1040788.jpg");
  ASSERT_TRUE(fs::exists(photo)) << photo;
  // The working directory becomes the parent of the photograph's folder, and the file is named as
  // folder and name. This is the relative form a user would type, and the window has to resolve
  // it.
  QDir::setCurrent(QString::fromStdString(photo.parent_path().parent_path().string()));
  window->openFiles({QString::fromStdString(
      (photo.parent_path().filename() / photo.filename()).string())});
  ASSERT_EQ(listed(), QStringList({"P1040788.jpg"}));
  // Queued with then and not with editor, because editor would close the dialog itself. Here it
  // must be the Return key that ends it with OK.
  answers.then([](QWidget* editor) {
    EXPECT_EQ(editor->objectName(), idName(DIALOG_POLYGONS_EDITOR));
    QTest::keyClick(editor, Qt::Key_Return);
  });
  QTest::keyClick(list(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().front().toStdString();
  EXPECT_TRUE(window->sceneShown());
  EXPECT_FALSE(showsOnlyBackground(onScreen()));
}

TEST_F(MainWindowRunTest, AFlatPictureFailsWithTheStatusMessage) {
  // One colour everywhere, so the picture has no edge from which a line or a vanishing point could
  // be found. No editor answer is queued, since the run must fail before the editor opens.
  const Image flat = testing::makeRgbImage(64, 48, [](auto, auto) { return 0x404040u; });
  fs::create_directories(dir.path() / "photos");
  ASSERT_TRUE(flat.saveImage(dir.file("photos/flat.png").c_str()));
  window->openFiles({path("photos/flat.png")});
  trigger(IDM_PROCESS);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  // The refined detection finds no line segment in it (the original chain's Hough transform
  // stops earlier, on no edge point, with status 5).
  EXPECT_EQ(dialogs.messages[0].box.text,
            QString::fromLatin1(statusMessage(STATUS_NOT_ENOUGH_LINES)));
  EXPECT_FALSE(window->sceneShown());
  EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");
  EXPECT_TRUE(enabled(IDM_PROCESS));
  EXPECT_FALSE(enabled(IDM_EXPORT));
  EXPECT_EQ(peekStatus(), STATUS_OK);
}

// ---- The application's life -----------------------------------------------------------

TEST(Application, OpensTheFilesGivenAndEndsWithItsWindow) {
  // This case has no fixture, because runApplication makes its own scene, callbacks and window.
  // What the fixture would set up and put back is done by hand here and at the end.
  testing::keepGlDriverLoaded();
  ScriptedDialogs dialogs;
  TempDir dir;
  const QString start = QDir::currentPath();
  const std::string photo = dir.file("hall.png");
  ASSERT_TRUE(
      testing::makeRgbImage(32, 24, [](auto x, auto) { return x * 8u; }).saveImage(photo.c_str()));
  QStringList listed;
  QString title;
  bool ready = false;
  // -1 cannot be a count, so it shows if the look at the window did not take place.
  int viewersBefore = -1;
  // Once the window has opened the file: a look at it, a viewer left open, then Quit.
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    MainWindow* window = MainWindow::instance();
    // Ticks before the window exists or before the file is listed are skipped; the timer simply
    // tries again 5 ms later. That avoids guessing how long the start takes.
    if (window == nullptr) return;
    auto* list = findById<QListWidget>(window, IDC_IMAGE_LIST);
    if (list->count() == 0) return;
    // Stopped before the commands are triggered, since these may handle events and a further tick
    // would look and quit a second time.
    look.stop();
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    title = window->windowTitle();
    ready = window->preview()->isVisible() && window->scene().focalLength == 1.0f;
    window->action(IDM_VIEW_IMAGE)->trigger();
    viewersBefore = int(imageViewers().size());
    window->action(IDM_QUIT)->trigger();
  });
  look.start();
  // Returns only after the message loop has ended, which the Quit triggered from the timer brings
  // about.
  EXPECT_EQ(runApplication({QString::fromStdString(photo)}), 0);
  EXPECT_EQ(listed, QStringList({"hall.png"}));
  EXPECT_EQ(title, "VORN rador");
  EXPECT_TRUE(ready);
  EXPECT_EQ(viewersBefore, 1);
  // The window is gone, and the viewer it left with it.
  EXPECT_EQ(MainWindow::instance(), nullptr);
  EXPECT_TRUE(imageViewers().empty());
  EXPECT_TRUE(dialogs.messages.empty());
  // The image list, callbacks and hook outlive the application's run and would reach into later
  // cases, so they are put back here, as is the working directory that opening the photograph has
  // moved.
  imageList().clear();
  setShowImageCallback({});
  setProgressCallback({});
  setEditPolygonsCallback({});
  setOutOfMemoryHook(nullptr);
  QDir::setCurrent(start);
}

// ---- Out of memory ---------------------------------------------------------------------

TEST(OutOfMemoryBox, IsAnErrorBoxAboveEveryWindow) {
  QString title, text;
  // The values start out different from the expected ones, so a box that did not appear cannot
  // pass for a right one.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool onTop = false;
  Qt::WindowModality modality = Qt::NonModal;
  ModalAnswers answers;
  answers.then([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    modality = box->windowModality();
    // Closing the box is what lets showOutOfMemory return. No scripted dialogs stand in between
    // here: the box is a real one and is read through its own properties.
    box->accept();
  });
  showOutOfMemory(OUT_OF_MEMORY_TEXT, OUT_OF_MEMORY_TITLE);
  EXPECT_EQ(title, "Out of memory");
  EXPECT_EQ(text, "Out of memory error. The program is going to quit.");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_TRUE(onTop);
  EXPECT_EQ(modality, Qt::ApplicationModal);
}

// TIP > Edit camera...: the camera editor over the last image. OK keeps the camera in the scene
// and runs the texture stage; Cancel changes nothing and runs nothing.
TEST_F(MainWindowTest, EditCameraKeepsTheCameraAndComputesTheTextures) {
  addPhotos({"hall.png"});
  ASSERT_TRUE(enabled(IDM_EDIT_CAMERA));
  button(IDC_PROCESS)->click();
  pipeline.runs.clear();
  // The nine values of the rotation are copied, since the editor changes the scene's own array in
  // place.
  float detected[9];
  std::memcpy(detected, scene.rotation, sizeof detected);

  // Queued with then, so that the editor's own OK button is pressed; dialog would accept it from
  // outside and skip whatever the button does.
  answers.then([](QWidget* modal) {
    auto* editor = dynamic_cast<CameraEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), idName(DIALOG_CAMERA_EDITOR));
    const QPoint from = editor->view()->handlePosition(0);
    // The first handle is pulled by 30 pixels across and 20 down, enough for the camera computed
    // from it to differ from the detected one.
    testing::dragMouse(*editor->view(), Qt::LeftButton, from, {from + QPoint(30, 20)});
    findById<QPushButton>(editor, ID_EDITOR_OK)->click();
  });
  trigger(IDM_EDIT_CAMERA);
  // A single texture run and no detection, which would have replaced the camera just edited.
  EXPECT_EQ(pipeline.runs, std::vector<std::uint32_t>({PROCESS_TEXTURES}));
  EXPECT_NE(std::memcmp(detected, scene.rotation, sizeof detected), 0);
  EXPECT_TRUE(window->sceneShown());
  EXPECT_TRUE(enabled(IDM_EXPORT));
  EXPECT_EQ(button(IDC_PROCESS)->text(), "Process");
  EXPECT_EQ(window->cameraPoints().width, imageList().entry(0)->width);

  float edited[9];
  std::memcpy(edited, scene.rotation, sizeof edited);
  // Cancel leaves the count of runs at the one from before and the rotation the same to the last
  // bit.
  answers.dialog(false);
  trigger(IDM_EDIT_CAMERA);
  EXPECT_EQ(pipeline.runs.size(), 1u);
  EXPECT_EQ(std::memcmp(edited, scene.rotation, sizeof edited), 0);
}

// After a real detection the camera editor draws on its report: "Use detected" is there, and OK
// without an edit keeps the detected camera exactly and computes the textures again.
TEST_F(MainWindowRunTest, EditCameraStartsFromTheLastDetection) {
  dialogs.choose(writeRoom("room.png"), 1);
  trigger(IDM_ADD_IMAGE);
  processAtNormalSpeed();
  ASSERT_TRUE(window->sceneShown());
  // A working width above 0 shows that the real detection has filled in the report; the fake
  // pipeline makes none, which is why this case runs on the real one.
  EXPECT_GT(window->lastDetection().workingWidth, 0u);
  const TipSceneRecord detected = scene.record();
  QString summary;
  answers.then([&summary](QWidget* modal) {
    auto* editor = dynamic_cast<CameraEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(findById<QPushButton>(editor, ID_CAMERA_USE_DETECTED)->isEnabled());
    summary = findById<QLabel>(editor, ID_CAMERA_SUMMARY)->text();
    findById<QPushButton>(editor, ID_EDITOR_OK)->click();
  });
  dialogs.messages.clear();
  // The editor takes its points from the kept report, so the summary can name three finite points,
  // whereas Edit polygons without a new detection has to say "Unavailable".
  trigger(IDM_EDIT_CAMERA);
  EXPECT_EQ(summary, "3 finite vanishing points");
  EXPECT_TRUE(dialogs.messages.empty());
  // Exact equality: OK without an edit must not compute the camera again from the points, as the
  // rounding alone would move it slightly each time.
  EXPECT_EQ(std::memcmp(detected.rotation, scene.rotation, sizeof detected.rotation), 0);
  EXPECT_EQ(detected.focalLength, scene.focalLength);
  for (int wall = 0; wall < POLYGON_COUNT; ++wall) EXPECT_NE(scene.textures[wall], nullptr);
  EXPECT_TRUE(window->sceneShown());
}

}  // namespace
}  // namespace vorn
