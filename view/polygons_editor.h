// PolygonsEditor: the modal dialog 120 "Polygons editor" in which the five box distances of a
// scene are typed or dragged over the photograph, and editPolygons that runs it on a scene.
#pragma once

#include <QDialog>
#include <array>

#include "core/image.h"
#include "core/tip_scene.h"
#include "pipeline/process_scene.h"
#include "view/camera_geometry.h"
#include "view/editor_undo.h"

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

  // What the "Camera..." button's editor starts from: the last detection (may be null) and the
  // scene's current vanishing points (may be null; the editor's points are left in it on OK).
  void setCameraSource(const DetectionReport* detection, CameraPoints* points);
  // Opens the camera editor over the working copy; its OK is one undo step here.
  void editCamera();

  // Every drag, distance and camera edit is one step.
  void undo();
  void redo();

  // OK: a field that still has the focus is settled first, the box is rebuilt.
  void accept() override;
  // Every ending releases the view's OpenGL resources.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What an undo step takes back: the working copy and the vanishing point summary it goes with.
  struct Edits {
    TipSceneRecord record;
    int infiniteCount;
  };
  struct SameEdits {
    bool operator()(const Edits& a, const Edits& b) const;
  };
  Edits edits() const { return {copy_, infiniteCount_}; }
  void showDistances();
  void showCameraLabels();
  void edited(const Edits& before);
  void restore(const Edits& edits);
  void setZoomPosition(int position);

  TipSceneRecord copy_;
  EditorView* view_ = nullptr;
  std::array<DistanceField*, 5> fields_{};
  QSlider* zoom_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* fieldOfView_ = nullptr;
  const Image& photograph_;
  const DetectionReport* detection_ = nullptr;
  CameraPoints* cameraPoints_ = nullptr;
  int infiniteCount_;
  UndoHistory<Edits, SameEdits> history_;
  Edits beforeDrag_{};
};

// Runs the editor on the scene, owned by `owner` (the main window, repainted when the dialog has
// closed; may be none). The photograph is converted in place to 24-bit RGB. OK replaces the
// scene's record as a whole and keeps its five textures; Cancel and a failed set-up leave the
// scene as it was. `detection` and `cameraPoints` go to the camera editor of its "Camera..."
// button (see setCameraSource).
EditPolygonsResult editPolygons(TipScene& scene, Image& image, int finiteCount, int infiniteCount,
                                QWidget* owner, const DetectionReport* detection = nullptr,
                                CameraPoints* cameraPoints = nullptr);

}  // namespace vorn
