// PolygonsEditor: the modal dialog 120 "Polygons editor" in which the five box distances of a
// scene are typed or dragged over the photograph and, in its Objects mode, the foreground
// objects are drawn as outlines over it; and editPolygons that runs it on a scene.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"
#include "pipeline/process_scene.h"
#include "view/camera_geometry.h"
#include "view/editor_undo.h"
#include "view/object_editing.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vorn {

class DistanceField;
class EditorView;

// The text of the error box the caller shows when the editor's view cannot be set up.
inline constexpr const char* POLYGONS_EDITOR_FAILURE = "Unable to open the polygons editor.";

enum class EditPolygonsResult { SetUpFailed, Ok, Cancel };

class PolygonsEditor : public QDialog {
 public:
  // The dialog's result code when its view could not be set up.
  static constexpr int SET_UP_FAILED = 2;

  // Edits a copy of `scene` over `photograph` (which outlives the dialog); `infiniteCount`
  // selects the vanishing point summary.
  PolygonsEditor(const TipSceneRecord& scene, const Image& photograph, int infiniteCount,
                 QWidget* owner = nullptr);
  ~PolygonsEditor() override;

  const TipSceneRecord& workingCopy() const { return copy_; }
  EditorView* view() const { return view_; }

  // The objects the editor starts from (not an undo step), in full-size photograph pixels.
  void setObjects(const std::vector<ObjectOutline>& objects);
  const std::vector<ObjectOutline>& workingObjects() const { return objects_.objects(); }
  const ObjectEditing& objectEditing() const { return objects_; }

  // The "Objects" switch: the mouse draws objects instead of moving the box's corners, and
  // Enter closes the outline being drawn instead of pressing OK.
  void setObjectsMode(bool on);
  bool objectsMode() const;
  // Enter or a double click: the outline being drawn becomes an object (one undo step) when it
  // has enough points and can stand on the floor; otherwise the message line says why.
  void closeObject();
  // Delete: the selected object goes, one undo step.
  void removeSelectedObject();

  // What the "Camera..." button's editor starts from: the last detection (may be null) and the
  // scene's current vanishing points (may be null; the editor's points are left in it on OK).
  void setCameraSource(const DetectionReport* detection, CameraPoints* points);
  // Opens the camera editor over the working copy; its OK is one undo step here.
  void editCamera();

  // Every drag, distance and camera edit, closed object, moved object point and deleted object
  // is one step.
  void undo();
  void redo();

  // OK: a field that still has the focus is settled first, the box is rebuilt, an outline still
  // being drawn is dropped. An object that can no longer stand on the floor (the camera was
  // changed since it was drawn) keeps the dialog open with the reason on the message line.
  void accept() override;
  // Every ending releases the view's OpenGL resources.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What an undo step takes back: the working copy and the vanishing point summary it goes with.
  struct Edits {
    TipSceneRecord record;
    int infiniteCount;
    std::vector<ObjectOutline> objects;
  };
  struct SameEdits {
    bool operator()(const Edits& a, const Edits& b) const;
  };
  Edits edits() const { return {copy_, infiniteCount_, objects_.objects()}; }
  void showDistances();
  void showCameraLabels();
  void edited(const Edits& before);
  void restore(const Edits& edits);
  void setZoomPosition(int position);
  void showObjectsMessage(const QString& text);

  TipSceneRecord copy_;
  ObjectEditing objects_{copy_};
  EditorView* view_ = nullptr;
  std::array<DistanceField*, 5> fields_{};
  QSlider* zoom_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* fieldOfView_ = nullptr;
  QPushButton* objectsButton_ = nullptr;
  QLabel* objectsMessage_ = nullptr;
  const Image& photograph_;
  const DetectionReport* detection_ = nullptr;
  CameraPoints* cameraPoints_ = nullptr;
  int infiniteCount_;
  UndoHistory<Edits, SameEdits> history_;
  Edits beforeDrag_{};
};

// Runs the editor on the scene, owned by `owner` (the main window, repainted when the dialog has
// closed; may be none). The photograph is converted in place to 24-bit RGB. OK replaces the
// scene's record as a whole and keeps its five textures, and replaces the objects' outlines
// (their cut-outs go when the outlines changed: they no longer match until the next texture
// run); Cancel and a failed set-up leave the scene as it was. `detection` and `cameraPoints` go to the camera editor of its "Camera..."
// button (see setCameraSource).
EditPolygonsResult editPolygons(TipScene& scene, Image& image, int finiteCount, int infiniteCount,
                                QWidget* owner, const DetectionReport* detection = nullptr,
                                CameraPoints* cameraPoints = nullptr);

}  // namespace vorn
