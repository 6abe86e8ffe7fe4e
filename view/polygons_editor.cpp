// The polygons editor dialog: its controls by number, the working copy that the fields, the
// mouse and the zoom change, the objects drawn in its Objects mode, and editPolygons with its
// three endings.
#include "view/polygons_editor.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "scene/box.h"
#include "view/camera_editor.h"
#include "view/distance_field.h"
#include "view/distance_text.h"
#include "view/editor_geometry.h"
#include "view/editor_ids.h"
#include "view/editor_view.h"

namespace vorn {

namespace {

// Control 1060 is 384 x 288 dialog units: 1.5 x 1.625 pixels a unit in the dialog's 8-point font.
constexpr int VIEW_WIDTH = 576;
constexpr int VIEW_HEIGHT = 468;

// Field i edits this distance of the record: background, left, right, floor, ceiling.
float& distance(TipSceneRecord& scene, int i) {
  float* distances[5] = {&scene.backgroundDistance, &scene.leftWallDistance,
                         &scene.rightWallDistance, &scene.floorDistance, &scene.ceilingDistance};
  return *distances[i];
}

constexpr int FIELD_IDS[5] = {ID_BACKGROUND_DISTANCE, ID_LEFT_WALL_DISTANCE,
                              ID_RIGHT_WALL_DISTANCE, ID_FLOOR_DISTANCE, ID_CEILING_DISTANCE};

QString idName(int id) { return QString::number(id); }

const char* const OBJECTS_HINT =
    "Click the points of an object's outline; Enter or a double click closes it, Escape drops "
    "it. Drag a point to move it; Delete removes the selected object.";
constexpr int OBJECTS_MESSAGE_LINES = 5;
const char* const TOO_FEW_POINTS_HINT = "An object needs at least 3 points.";

QLabel* wrappedText(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

PolygonsEditor::PolygonsEditor(const TipSceneRecord& scene, const Image& photograph,
                               int infiniteCount, QWidget* owner)
    : QDialog(owner), copy_(scene), photograph_(photograph), infiniteCount_(infiniteCount) {
  setObjectName(idName(DIALOG_POLYGONS_EDITOR));
  setWindowTitle(QStringLiteral("Polygons editor"));
  setModal(true);

  view_ = new EditorView(copy_, photograph, this);
  view_->setObjectName(idName(ID_EDITOR_VIEW));
  view_->setFixedSize(VIEW_WIDTH, VIEW_HEIGHT);
  view_->setRefreshHandler([this] { showDistances(); });
  view_->setObjectEditing(&objects_);
  view_->setCloseRequestHandler([this] { closeObject(); });
  view_->setMessageHandler(
      [this](const std::string& message) { showObjectsMessage(QString::fromStdString(message)); });
  // A click gives the view the keys, so that Enter, Escape and Delete reach the Objects mode.
  view_->setFocusPolicy(Qt::ClickFocus);

  auto* side = new QVBoxLayout;
  side->addWidget(wrappedText(
      "Here you can edit the polygons used by the Tour Into the Picture algorithm. The focal "
      "length and the rotation of the viewer are already computed ; only the dimensions must be "
      "given.",
      this));
  side->addWidget(wrappedText("Distance from the viewer of the background :", this));
  for (int i = 0; i < 5; ++i) {
    fields_[i] = new DistanceField(this);
    fields_[i]->setObjectName(idName(FIELD_IDS[i]));
    fields_[i]->installEventFilter(this);
    fields_[i]->setLeaveHandler([this, i](float value) {
      const Edits before = edits();
      distance(copy_, i) = value;
      buildBox(copy_);
      edited(before);
      view_->update();
    });
  }
  side->addWidget(fields_[0]);
  side->addWidget(
      wrappedText("Distance from the point in front of the viewer on the background plane :", this));
  auto* walls = new QGridLayout;
  const char* wallNames[4] = {"Left wall :", "Right wall :", "Floor :", "Ceiling :"};
  for (int i = 0; i < 4; ++i) {
    walls->addWidget(new QLabel(QString::fromUtf8(wallNames[i]), this), (i / 2) * 2, i % 2);
    walls->addWidget(fields_[i + 1], (i / 2) * 2 + 1, i % 2);
  }
  side->addLayout(walls);

  side->addWidget(new QLabel(QStringLiteral("Zoom level :"), this));
  auto* zoomRow = new QHBoxLayout;
  zoom_ = new QSlider(Qt::Horizontal, this);
  zoom_->setObjectName(idName(ID_ZOOM_TRACKBAR));
  zoom_->setRange(ZOOM_MIN_POSITION, ZOOM_MAX_POSITION);
  zoom_->setPageStep(1);
  zoom_->setSingleStep(1);
  zoom_->setTickPosition(QSlider::TicksBelow);
  zoom_->setValue(ZOOM_DEFAULT_POSITION);
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName(idName(ID_ZOOM_LABEL));
  zoomRow->addWidget(zoom_);
  zoomRow->addWidget(zoomLabel_);
  side->addLayout(zoomRow);

  side->addWidget(new QLabel(QStringLiteral("Number of detected vanishing points :"), this));
  summary_ = wrappedText(vanishingPointSummary(infiniteCount), this);
  summary_->setObjectName(idName(ID_VANISHING_POINTS_LABEL));
  side->addWidget(summary_);
  side->addWidget(new QLabel(QStringLiteral("Detected field of view :"), this));
  fieldOfView_ = new QLabel(this);
  fieldOfView_->setObjectName(idName(ID_FIELD_OF_VIEW_LABEL));
  side->addWidget(fieldOfView_);
  auto* camera = new QPushButton(QStringLiteral("Camera..."), this);
  camera->setObjectName(idName(ID_EDITOR_CAMERA));
  camera->setAutoDefault(false);
  connect(camera, &QPushButton::clicked, this, [this] { editCamera(); });
  side->addWidget(camera, 0, Qt::AlignLeft);
  objectsButton_ = new QPushButton(QStringLiteral("Objects"), this);
  objectsButton_->setObjectName(idName(ID_EDITOR_OBJECTS));
  objectsButton_->setCheckable(true);
  objectsButton_->setAutoDefault(false);
  connect(objectsButton_, &QPushButton::toggled, this, [this](bool on) { setObjectsMode(on); });
  side->addWidget(objectsButton_, 0, Qt::AlignLeft);
  objectsMessage_ = wrappedText("", this);
  objectsMessage_->setObjectName(idName(ID_EDITOR_OBJECTS_MESSAGE));
  objectsMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for the longest message from the start: the fixed-size dialog does not jump as the
  // hints and refusals come and go.
  objectsMessage_->setMinimumHeight(objectsMessage_->fontMetrics().lineSpacing() *
                                    OBJECTS_MESSAGE_LINES);
  side->addWidget(objectsMessage_);
  side->addStretch();

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(idName(ID_EDITOR_OK));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(idName(ID_EDITOR_CANCEL));
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  side->addLayout(buttons);

  auto* top = new QHBoxLayout(this);
  top->addWidget(view_, 0, Qt::AlignTop);
  top->addLayout(side);
  top->setSizeConstraint(QLayout::SetFixedSize);

  // A press on the view may start a drag of a corner: the release ends it as one undo step.
  view_->installEventFilter(this);
  addEditorUndoKeys(this, [this] { undo(); }, [this] { redo(); });

  // The view draws the box of the working copy from the start.
  buildBox(copy_);
  showDistances();
  showCameraLabels();
  setZoomPosition(ZOOM_DEFAULT_POSITION);
  connect(zoom_, &QSlider::valueChanged, this, [this](int position) { setZoomPosition(position); });
}

PolygonsEditor::~PolygonsEditor() {
  // QDialog's destructor hides the dialog, which takes the focus from a field after this object
  // is gone: the fields and the view must no longer call back, nor the view reach the objects.
  for (DistanceField* field : fields_) field->setLeaveHandler(nullptr);
  view_->setRefreshHandler(nullptr);
  view_->setCloseRequestHandler(nullptr);
  view_->setMessageHandler(nullptr);
  view_->setObjectEditing(nullptr);
}

void PolygonsEditor::showDistances() {
  for (int i = 0; i < 5; ++i) fields_[i]->showDistance(distance(copy_, i));
}

void PolygonsEditor::showCameraLabels() {
  summary_->setText(QString::fromUtf8(vanishingPointSummary(infiniteCount_)));
  fieldOfView_->setText(QString::fromStdString(fieldOfViewLabel(copy_.detectedFov)));
}

bool PolygonsEditor::SameEdits::operator()(const Edits& a, const Edits& b) const {
  // What the editor edits: the distances and the camera; the box follows from them.
  for (int i = 0; i < 5; ++i) {
    if (distance(const_cast<TipSceneRecord&>(a.record), i) !=
        distance(const_cast<TipSceneRecord&>(b.record), i)) {
      return false;
    }
  }
  return a.infiniteCount == b.infiniteCount && a.objects == b.objects &&
         a.record.focalLength == b.record.focalLength &&
         a.record.detectedFov == b.record.detectedFov &&
         std::memcmp(a.record.rotation, b.record.rotation, sizeof a.record.rotation) == 0;
}

void PolygonsEditor::edited(const Edits& before) { history_.record(before, edits()); }

void PolygonsEditor::restore(const Edits& edits) {
  copy_ = edits.record;
  infiniteCount_ = edits.infiniteCount;
  objects_.setObjects(edits.objects);
  buildBox(copy_);
  showDistances();
  showCameraLabels();
  view_->update();
}

void PolygonsEditor::undo() {
  Edits current = edits();
  if (history_.undo(current)) restore(current);
}

void PolygonsEditor::redo() {
  Edits current = edits();
  if (history_.redo(current)) restore(current);
}

void PolygonsEditor::setCameraSource(const DetectionReport* detection, CameraPoints* points) {
  detection_ = detection;
  cameraPoints_ = points;
}

void PolygonsEditor::editCamera() {
  TipSceneRecord camera = copy_;
  CameraPoints points = cameraPoints_ != nullptr ? *cameraPoints_ : CameraPoints{};
  if (!vorn::editCamera(camera, photograph_, detection_, &points, this)) return;
  if (cameraPoints_ != nullptr) *cameraPoints_ = points;
  const Edits before = edits();
  restore({camera, points.infinite[0] + points.infinite[1] + points.infinite[2],
           objects_.objects()});
  edited(before);
}

void PolygonsEditor::setObjects(const std::vector<ObjectOutline>& objects) {
  objects_.setObjects(objects);
  view_->update();
}

bool PolygonsEditor::objectsMode() const { return view_->objectsMode(); }

void PolygonsEditor::setObjectsMode(bool on) {
  if (objectsButton_->isChecked() != on) {
    objectsButton_->setChecked(on);  // comes back here through the button's signal
    return;
  }
  if (!on) objects_.dropDrawing();
  view_->setObjectsMode(on);
  showObjectsMessage(on ? QString::fromUtf8(OBJECTS_HINT) : QString());
  if (on) view_->setFocus(Qt::OtherFocusReason);
}

void PolygonsEditor::showObjectsMessage(const QString& text) { objectsMessage_->setText(text); }

void PolygonsEditor::closeObject() {
  const Edits before = edits();
  std::string message;
  switch (objects_.close(message)) {
    case CloseOutcome::Closed:
      showObjectsMessage(QString::fromUtf8(OBJECTS_HINT));
      break;
    case CloseOutcome::TooFewPoints:
      showObjectsMessage(QString::fromUtf8(TOO_FEW_POINTS_HINT));
      break;
    case CloseOutcome::Refused:
      showObjectsMessage(QString::fromStdString(message));
      break;
  }
  edited(before);
  view_->update();
}

void PolygonsEditor::removeSelectedObject() {
  const Edits before = edits();
  if (objects_.removeSelected()) edited(before);
  view_->update();
}

void PolygonsEditor::keyPressEvent(QKeyEvent* event) {
  if (objectsMode()) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        closeObject();
        return;
      case Qt::Key_Delete:
        removeSelectedObject();
        return;
      case Qt::Key_Escape:
        if (!objects_.drawing().empty()) {
          objects_.dropDrawing();
          view_->update();
          return;
        }
        break;
      default:
        break;
    }
  }
  QDialog::keyPressEvent(event);
}

bool PolygonsEditor::eventFilter(QObject* watched, QEvent* event) {
  // A double click's second press closes an outline: it starts an edit as a press does.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     event->type() == QEvent::MouseButtonDblClick;
  if (watched == view_ && (press || event->type() == QEvent::MouseButtonRelease)) {
    if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
      if (press) {
        beforeDrag_ = edits();
      } else {
        // The view's own handling comes after this filter: a moved point that cannot stand is
        // put back here first, so that the step records where it ends.
        std::string message;
        if (!objects_.release(message)) showObjectsMessage(QString::fromStdString(message));
        edited(beforeDrag_);
      }
    }
  } else if (event->type() == QEvent::ShortcutOverride && isEditorUndoKey(event)) {
    // A distance field would take the undo keys for its own text: they belong to the editor.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void PolygonsEditor::setZoomPosition(int position) {
  const double zoomFactor = zoomFactorForPosition(position);
  view_->setZoomFactor(zoomFactor);
  zoomLabel_->setText(QString::fromStdString(zoomLabel(zoomFactor)));
  view_->update();
}

void PolygonsEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The view sets itself up while it is shown; without a context or the photograph's texture
  // the dialog ends at once.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && !view_->ready()) done(SET_UP_FAILED);
  });
}

void PolygonsEditor::accept() {
  // Enter reaches OK without the field losing its focus first: settle it as leaving would.
  for (int i = 0; i < 5; ++i) {
    if (focusWidget() == fields_[i]) distance(copy_, i) = fields_[i]->settle();
  }
  buildBox(copy_);
  objects_.dropDrawing();
  std::string message;
  if (objects_.firstUnplaceable(message) >= 0) {
    setObjectsMode(true);
    showObjectsMessage(QString::fromStdString(message));
    return;
  }
  QDialog::accept();
}

void PolygonsEditor::done(int result) {
  view_->releaseGl();
  QDialog::done(result);
}

EditPolygonsResult editPolygons(TipScene& scene, Image& image, int /*finiteCount*/,
                                int infiniteCount, QWidget* owner,
                                const DetectionReport* detection, CameraPoints* cameraPoints) {
  image.convertToRgb24();
  int code = PolygonsEditor::SET_UP_FAILED;
  TipSceneRecord edited{};
  std::vector<ObjectOutline> objects;
  {
    PolygonsEditor editor(scene.record(), image, infiniteCount, owner);
    editor.setCameraSource(detection, cameraPoints);
    editor.setObjects(scene.objects);
    // Modal to the owner's window only: the image viewers stay usable meanwhile.
    if (owner != nullptr) editor.setWindowModality(Qt::WindowModal);
    code = editor.exec();
    edited = editor.workingCopy();
    objects = editor.workingObjects();
  }
  if (owner != nullptr) owner->repaint();
  if (code == PolygonsEditor::SET_UP_FAILED) return EditPolygonsResult::SetUpFailed;
  if (code != QDialog::Accepted) return EditPolygonsResult::Cancel;
  // The record as a whole; the textures beside it stay the scene's.
  scene.record() = edited;
  if (objects != scene.objects) {
    scene.objects = std::move(objects);
    // Cut for the outlines as they were: the next texture run cuts the new ones.
    scene.objectTextures.clear();
  }
  return EditPolygonsResult::Ok;
}

}  // namespace vorn
