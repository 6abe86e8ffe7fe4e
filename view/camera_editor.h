// CameraEditor: the modal dialog in which the camera is set by hand, by dragging two control
// segments onto the photograph's lines for each of the three vanishing points, and editCamera
// that runs it on a scene.
#pragma once

#include <QDialog>
#include <functional>

#include "core/image.h"
#include "core/tip_scene.h"
#include "pipeline/process_scene.h"
#include "view/camera_geometry.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vorn {

class CameraView;

class CameraEditor : public QDialog {
 public:
  // Edits the camera of `scene` over `photograph` (which outlives the dialog), starting from
  // `start` (the scene's current vanishing points, or null); `detection` (may be null) gives
  // the lines drawn and the camera of "Use detected".
  CameraEditor(const TipSceneRecord& scene, const Image& photograph,
               const DetectionReport* detection, const CameraPoints* start,
               QWidget* owner = nullptr);

  CameraGeometry& geometry() { return geometry_; }
  CameraView* view() const { return view_; }

  // OK only with a camera.
  void accept() override;
  void undo();
  void redo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCamera();

  CameraGeometry geometry_;
  CameraView* view_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* fieldOfView_ = nullptr;
  QDoubleSpinBox* handFieldOfView_ = nullptr;
  QPushButton* useDetected_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// True for the editors' undo and redo keys (Ctrl+Z, Ctrl+Shift+Z), which a field inside them
// must leave to the editor.
bool isEditorUndoKey(const QEvent* event);
// Gives an editor those keys: they call `undo` and `redo`.
void addEditorUndoKeys(QWidget* editor, std::function<void()> undo, std::function<void()> redo);

// Runs the camera editor on `scene` over `photograph`, owned by `owner` (may be none). OK
// writes the camera into the scene's record (focal length, field of view, rotation), rebuilds
// its box at its distances (the default ones when it has none) and, when `points` is given,
// leaves the editor's vanishing points in it; `points` also gives the start when it still
// stands for the scene's camera. Cancel changes nothing. True on OK.
bool editCamera(TipSceneRecord& scene, const Image& photograph, const DetectionReport* detection,
                CameraPoints* points, QWidget* owner);

}  // namespace vorn
