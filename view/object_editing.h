// ObjectEditing: the foreground objects of the polygons editor's working copy as the user draws
// them over the photograph: the closed outlines, the one being drawn, the selected object and
// the point the mouse holds. Every outline that is kept can stand on the working copy's floor.
#pragma once

#include <string>
#include <vector>

#include "core/tip_scene.h"
#include "view/editor_geometry.h"

namespace vorn {

// A point of one of the closed outlines.
struct ObjectPointRef {
  int object = -1;
  int point = -1;
  bool valid() const { return object >= 0 && point >= 0; }
};

// What closing the outline being drawn did.
enum class CloseOutcome { Closed, TooFewPoints, Refused };

class ObjectEditing {
 public:
  // Objects are checked against `camera` (the working copy, which outlives this object) as it
  // is at the moment of the check.
  explicit ObjectEditing(const TipSceneRecord& camera) : camera_(camera) {}

  const std::vector<ObjectOutline>& objects() const { return objects_; }
  // Replaces the closed outlines (a start or an undo step): the selection and the held point go,
  // the outline being drawn stays.
  void setObjects(std::vector<ObjectOutline> objects);

  // The outline being drawn, in clicking order; empty when none is.
  const std::vector<PixelPoint>& drawing() const { return drawing_; }
  // Index of the selected object, -1 for none.
  int selected() const { return selected_; }
  ObjectPointRef held() const { return held_; }

  // A click of the outline being drawn: the point is added and no object stays selected. Points
  // clicked or dragged beyond the photograph (the view shows the box around it) are brought to
  // its nearest edge: an object's outline lies on the photograph it is cut from.
  void addPoint(const PixelPoint& point);
  // Enter or a double click. With fewer than MIN_OBJECT_POINTS points nothing changes
  // (TooFewPoints). An outline that cannot stand on the floor through the camera is dropped
  // (Refused, `message` says why). Otherwise it becomes the last object, selected (Closed).
  CloseOutcome close(std::string& message);
  // Escape: the outline being drawn is forgotten.
  void dropDrawing() { drawing_.clear(); }

  // The point of a closed outline that a click at (x, y) of the view grabs: the nearest within
  // the grab radius, the first one on a tie; none when no point is that close.
  ObjectPointRef pick(const EditorViewGeometry& view, double x, double y) const;
  // Takes hold of a point: its object is selected.
  void hold(ObjectPointRef point);
  // The held point follows the mouse.
  void moveHeld(const PixelPoint& point);
  // The mouse lets go: false (with `message`) when the moved outline can no longer stand on the
  // floor, and the point is put back where it was.
  bool release(std::string& message);

  // Delete: the selected object goes; false when none is selected.
  bool removeSelected();

  // The first object that cannot stand on the floor through the camera as it is now (after a
  // camera or distance edit), -1 when all can; `message` says why.
  int firstUnplaceable(std::string& message) const;

 private:
  bool placeable(const std::vector<PixelPoint>& outline, std::string& message) const;
  PixelPoint onPhotograph(const PixelPoint& point) const;

  const TipSceneRecord& camera_;
  std::vector<ObjectOutline> objects_;
  std::vector<PixelPoint> drawing_;
  int selected_ = -1;
  ObjectPointRef held_;
  PixelPoint heldFrom_{};
};

}  // namespace vorn
