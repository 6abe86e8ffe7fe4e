// The camera editor dialog: the view, the case and field of view of the live camera, the hand
// field of view, "Use detected", undo and redo, zoom buttons, OK and Cancel.
#include "view/camera_editor.h"

#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "core/settings_table.h"
#include "view/camera_view.h"
#include "view/editor_geometry.h"
#include "view/editor_ids.h"
#include "view/window_frame.h"

namespace vorn {

namespace {

// The two zoom buttons pass this factor and its reciprocal, so they ask the view for 2 and 0.5.
constexpr double ZOOM_STEP = 2.0;
// The hand field of view stands in for the fieldOfView setting: it keeps to its bounds.
constexpr SettingBounds HAND_FIELD_OF_VIEW = settingRule("fieldOfView").range;
constexpr int SIDE_WIDTH = 250;
// Both the shortcuts and isEditorUndoKey() use these two sequences, so a changed key stays in step
// in both places.
const QKeySequence UNDO_KEY(Qt::CTRL | Qt::Key_Z);
const QKeySequence REDO_KEY(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

QString idName(int id) { return QString::number(id); }

// Returns the widget with its own static type, so that it can be created, named and stored in a
// typed member within one expression.
template <class T>
T* withId(T* widget, int id) {
  widget->setObjectName(idName(id));
  return widget;
}

QLabel* wrappedText(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

// The photograph's size in pixels, from the record when the photograph has none.
std::uint32_t sizeOr(std::uint32_t size, std::int32_t recorded) {
  // The sign is tested before the conversion, because -1 cast to unsigned would become 4294967295.
  // A size of 0 with 640 recorded gives 640; a size of 0 with 0 or -1 recorded gives 1, so the
  // geometry is never handed a zero dimension.
  return size > 0 ? size : std::uint32_t(recorded > 0 ? recorded : 1);
}

}  // namespace

// The type check has to come first: only key events may be cast to QKeyEvent. Modifiers and key
// are compared as one combination, so Ctrl+Shift+Z matches redo and not undo.
bool isEditorUndoKey(const QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const QKeySequence pressed(key->modifiers() | key->key());
  return pressed == UNDO_KEY || pressed == REDO_KEY;
}

// The shortcuts are children of the editor and are destroyed with it. The editor is also the
// context of both connections, so the callbacks cannot run once it is gone.
void addEditorUndoKeys(QWidget* editor, std::function<void()> undo, std::function<void()> redo) {
  QObject::connect(new QShortcut(UNDO_KEY, editor), &QShortcut::activated, editor,
                   std::move(undo));
  QObject::connect(new QShortcut(REDO_KEY, editor), &QShortcut::activated, editor,
                   std::move(redo));
}

// Builds the widgets from top to bottom and calls showCamera() last, because that writes to the
// labels, the spin box, the buttons and the view, which must all exist by then.
CameraEditor::CameraEditor(const TipSceneRecord& scene, const Image& photograph,
                           const DetectionReport* detection, const CameraPoints* start,
                           QWidget* owner)
    : QDialog(owner),
      geometry_(scene, detection, start, sizeOr(photograph.width, scene.imageWidth),
                sizeOr(photograph.height, scene.imageHeight)) {
  setObjectName(idName(DIALOG_CAMERA_EDITOR));
  setWindowTitle(QStringLiteral("Camera editor"));
  setModal(true);

  view_ = withId(new CameraView(geometry_, photograph, this), ID_CAMERA_VIEW);
  view_->setChangeHandler([this] { showCamera(); });

  auto* side = new QVBoxLayout;
  side->addWidget(wrappedText(
      "Drag the ends of the two segments of each colour onto two straight edges of the "
      "photograph that run toward the same vanishing point. The camera follows the three "
      "points. Wheel: zoom; right button: move the photograph.",
      this));
  side->addWidget(new QLabel(QStringLiteral("Vanishing points :"), this));
  summary_ = withId(wrappedText("", this), ID_CAMERA_SUMMARY);
  side->addWidget(summary_);
  side->addWidget(new QLabel(QStringLiteral("Field of view :"), this));
  fieldOfView_ = withId(new QLabel(this), ID_CAMERA_FIELD_OF_VIEW_LABEL);
  side->addWidget(fieldOfView_);
  side->addWidget(wrappedText("Field of view with one finite vanishing point (degrees) :", this));
  handFieldOfView_ = withId(new QDoubleSpinBox(this), ID_CAMERA_HAND_FIELD_OF_VIEW);
  handFieldOfView_->setRange(HAND_FIELD_OF_VIEW.low, HAND_FIELD_OF_VIEW.high);
  handFieldOfView_->setDecimals(1);
  // Without this, typing would send each intermediate number to the geometry; now valueChanged
  // comes once the entry is finished.
  handFieldOfView_->setKeyboardTracking(false);
  handFieldOfView_->installEventFilter(this);
  side->addWidget(handFieldOfView_);
  // Connected after setRange(), which may itself move the value into range and emit valueChanged:
  // the handler would then reach showCamera() before the undo, redo and OK buttons exist.
  connect(handFieldOfView_, &QDoubleSpinBox::valueChanged, this, [this](double degrees) {
    geometry_.setHandFieldOfView(float(degrees));
    showCamera();
  });

  useDetected_ = withId(new QPushButton(QStringLiteral("Use detected"), this), ID_CAMERA_USE_DETECTED);
  // Decided once here; showCamera() does not revisit it.
  useDetected_->setEnabled(geometry_.hasDetection());
  connect(useDetected_, &QPushButton::clicked, this, [this] {
    geometry_.useDetected();
    showCamera();
  });
  side->addWidget(useDetected_);

  auto* history = new QHBoxLayout;
  undo_ = withId(new QPushButton(QStringLiteral("Undo"), this), ID_CAMERA_UNDO);
  redo_ = withId(new QPushButton(QStringLiteral("Redo"), this), ID_CAMERA_REDO);
  connect(undo_, &QPushButton::clicked, this, [this] { undo(); });
  connect(redo_, &QPushButton::clicked, this, [this] { redo(); });
  history->addWidget(undo_);
  history->addWidget(redo_);
  side->addLayout(history);
  addEditorUndoKeys(this, [this] { undo(); }, [this] { redo(); });

  side->addWidget(new QLabel(QStringLiteral("Zoom :"), this));
  auto* zoomRow = new QHBoxLayout;
  auto* zoomIn = withId(new QPushButton(QStringLiteral("Zoom in"), this), ID_CAMERA_ZOOM_IN);
  auto* zoomOut = withId(new QPushButton(QStringLiteral("Zoom out"), this), ID_CAMERA_ZOOM_OUT);
  auto* fit = withId(new QPushButton(QStringLiteral("Fit"), this), ID_CAMERA_FIT);
  connect(zoomIn, &QPushButton::clicked, this, [this] { view_->zoom(ZOOM_STEP); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { view_->zoom(1.0 / ZOOM_STEP); });
  connect(fit, &QPushButton::clicked, this, [this] { view_->fit(); });
  for (QPushButton* button : {zoomIn, zoomOut, fit}) {
    // Push buttons in a dialog are auto-default: one holding the focus would take the Enter key
    // away from OK. The remaining buttons are treated the same way below.
    button->setAutoDefault(false);
    zoomRow->addWidget(button);
  }
  side->addLayout(zoomRow);
  side->addStretch();

  ok_ = withId(new QPushButton(QStringLiteral("OK"), this), ID_EDITOR_OK);
  ok_->setDefault(true);
  auto* cancel = withId(new QPushButton(QStringLiteral("Cancel"), this), ID_EDITOR_CANCEL);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  for (QPushButton* button : {useDetected_, undo_, redo_, cancel}) button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  side->addLayout(buttons);

  auto* sideBox = new QWidget(this);
  sideBox->setLayout(side);
  sideBox->setFixedWidth(SIDE_WIDTH);
  auto* top = new QHBoxLayout(this);
  top->addWidget(view_, 1);
  top->addWidget(sideBox);

  // Its whole size at once (a new window would get at most two thirds of the screen), within
  // the room the screen has.
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  // Asked for only after the layouts are filled, since the hint is computed from them.
  QSize size = sizeHint();
  if (screen != nullptr) {
    // resize() sets the size without the window frame, so room for the frame is taken off the
    // screen's available area first.
    size = size.boundedTo(screen->availableGeometry().size() - WINDOW_FRAME_ALLOWANCE);
  }
  resize(size);

  showCamera();
}

// Brings every widget that depends on the camera up to date from the geometry, without changing
// the geometry. Whatever alters the geometry has to call this afterwards, as the view's change
// handler, the spin box, "Use detected", undo and redo do.
void CameraEditor::showCamera() {
  const CameraSolution& camera = geometry_.camera();
  summary_->setText(QString::fromStdString(cameraSummary(camera)));
  fieldOfView_->setText(camera.valid ? QString::fromStdString(fieldOfViewLabel(camera.fieldOfView))
                                     : QString());
  {
    // setValue() would otherwise emit valueChanged, and the handler would write the displayed
    // value back and call showCamera() again. As the box keeps one decimal, a stored 54.32 would
    // come back as 54.3. The block ends with this scope, so the user's own edits are still heard.
    const QSignalBlocker quiet(handFieldOfView_);
    handFieldOfView_->setValue(geometry_.handles().handFieldOfView);
  }
  // The lines tell the field of view unless only one point is finite.
  handFieldOfView_->setEnabled(camera.finiteCount == 1);
  undo_->setEnabled(geometry_.canUndo());
  redo_->setEnabled(geometry_.canRedo());
  ok_->setEnabled(camera.valid);
  view_->update();
}

void CameraEditor::undo() {
  if (geometry_.undo()) showCamera();
}

void CameraEditor::redo() {
  if (geometry_.redo()) showCamera();
}

// Checks validity itself as well as through the disabled OK button, since accept() can be called
// by other routes. An invalid camera leaves the dialog open.
void CameraEditor::accept() {
  if (!geometry_.camera().valid) return;
  QDialog::accept();
}

// Swallowing ShortcutOverride keeps the spin box from claiming the key, so Qt goes on to trigger
// the editor's shortcut.
bool CameraEditor::eventFilter(QObject* watched, QEvent* event) {
  // The field would take the undo keys for its own text: they belong to the editor.
  if (event->type() == QEvent::ShortcutOverride && isEditorUndoKey(event)) return true;
  return QDialog::eventFilter(watched, event);
}

// Runs the dialog and blocks until it closes. Returns true only when the scene was updated; on
// Cancel, or when the camera cannot be applied, both the scene and the points stay as they were.
bool editCamera(TipSceneRecord& scene, const Image& photograph, const DetectionReport* detection,
                CameraPoints* points, QWidget* owner) {
  // Points with zero width count as no starting points, yet they still receive the result at the
  // end.
  const CameraPoints* start = points != nullptr && points->width > 0 ? points : nullptr;
  CameraEditor editor(scene, photograph, detection, start, owner);
  // Narrows the modality set by the constructor from the whole application to the owner's window.
  if (owner != nullptr) editor.setWindowModality(Qt::WindowModal);
  if (editor.exec() != QDialog::Accepted) return false;
  // Work goes into a copy, so a failure in applyTo() leaves the caller's scene untouched.
  TipSceneRecord edited = scene;
  // One missing dimension replaces both, so a recorded width is never paired with a height from
  // elsewhere.
  if (edited.imageWidth <= 0 || edited.imageHeight <= 0) {
    edited.imageWidth = std::int32_t(editor.geometry().width());
    edited.imageHeight = std::int32_t(editor.geometry().height());
  }
  // A scene never given a box gets the default one.
  if (!(edited.backgroundDistance > 0.0f)) {
    // The background distance alone decides for the whole box: when it is zero, negative or NaN
    // (hence the negated comparison), all five distances are replaced, including any wall distance
    // already set.
    edited.backgroundDistance = DEFAULT_BACKGROUND_DISTANCE;
    edited.leftWallDistance = edited.rightWallDistance = DEFAULT_WALL_DISTANCE;
    edited.floorDistance = edited.ceilingDistance = DEFAULT_WALL_DISTANCE;
  }
  // Comes after the size and distances are filled in, so the camera is applied to a completed
  // record.
  if (!editor.geometry().applyTo(edited)) return false;
  scene = edited;
  if (points != nullptr) *points = editor.geometry().points();
  return true;
}

}  // namespace vorn
