// The editor's foreground objects: drawing, closing, grabbing and moving points, deleting, each
// outline checked by placing it through the working copy's camera.
#include "view/object_editing.h"

#include <algorithm>
#include <cctype>

#include "core/status.h"
#include "scene/foreground_object.h"

namespace vorn {

namespace {

// A placement's detail as a sentence of its own.
std::string sentence(std::string detail) {
  // The fallback also guarantees the first character that the next line capitalises.
  if (detail.empty()) detail = "it cannot be placed in the box";
  detail[0] = char(std::toupper(static_cast<unsigned char>(detail[0])));
  return detail + ".";
}

}  // namespace

PixelPoint ObjectEditing::onPhotograph(const PixelPoint& point) const {
  // std::clamp needs an upper bound no lower than its lower one, so a negative image size counts
  // as 0. Both ends are allowed: at width 640, x = 700 becomes 640, not 639.
  return {std::clamp(point.x, 0.0, std::max(0.0, double(camera_.imageWidth))),
          std::clamp(point.y, 0.0, std::max(0.0, double(camera_.imageHeight)))};
}

void ObjectEditing::setObjects(std::vector<ObjectOutline> objects) {
  objects_ = std::move(objects);
  selected_ = -1;
  // The held indices point into the replaced outlines; kept, they could make moveHeld() or
  // release() index out of range.
  held_ = {};
}

void ObjectEditing::addPoint(const PixelPoint& point) {
  drawing_.push_back(onPhotograph(point));
  selected_ = -1;
}

bool ObjectEditing::placeable(const std::vector<PixelPoint>& outline,
                              std::string& message) const {
  ForegroundObject placed;
  if (placeObject(camera_, outline, placed)) return true;
  // The detail is read before takeStatus() consumes the pending status.
  message = sentence(statusDetail());
  // The refusal is answered here: no other caller must find it pending.
  takeStatus();
  return false;
}

CloseOutcome ObjectEditing::close(std::string& message) {
  if (drawing_.size() < MIN_OBJECT_POINTS) return CloseOutcome::TooFewPoints;
  std::vector<PixelPoint> outline = std::move(drawing_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
  // outline starts.
  drawing_.clear();
  std::string why;
  if (!placeable(outline, why)) {
    message = "The object was not added. " + why;
    return CloseOutcome::Refused;
  }
  objects_.push_back({std::move(outline)});
  selected_ = int(objects_.size()) - 1;
  return CloseOutcome::Closed;
}

ObjectPointRef ObjectEditing::pick(const EditorViewGeometry& view, double x, double y) const {
  ObjectPointRef best;
  double bestScore = 0.0;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const auto& points = objects_[i].points;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const ScreenPoint s = photographToView(view, points[k]);
      const double score = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
      // Only a strictly smaller score replaces: ties keep the first point.
      if (!best.valid() || score < bestScore) {
        best = {int(i), int(k)};
        bestScore = score;
      }
    }
  }
  // Distances stay squared throughout: a click 6 and 7 pixels off scores 36 + 49 = 85.
  return best.valid() && bestScore <= GRAB_RADIUS_SQUARED ? best : ObjectPointRef{};
}

void ObjectEditing::hold(ObjectPointRef point) {
  // A reference that is out of range leaves the current hold and selection as they were.
  if (!point.valid() || point.object >= int(objects_.size()) ||
      point.point >= int(objects_[point.object].points.size())) {
    return;
  }
  held_ = point;
  heldFrom_ = objects_[point.object].points[point.point];
  selected_ = point.object;
}

void ObjectEditing::moveHeld(const PixelPoint& point) {
  // Nothing is checked during the drag, so the outline may be unplaceable until release() judges
  // it.
  if (held_.valid()) objects_[held_.object].points[held_.point] = onPhotograph(point);
}

bool ObjectEditing::release(std::string& message) {
  // Nothing held counts as success, so a plain click or a repeated call reports no refusal.
  if (!held_.valid()) return true;
  const ObjectPointRef point = held_;
  held_ = {};
  std::string why;
  if (placeable(objects_[point.object].points, why)) return true;
  // Restoring this one point is enough, since moveHeld() changes no other.
  objects_[point.object].points[point.point] = heldFrom_;
  message = "The point was put back. " + why;
  return false;
}

bool ObjectEditing::removeSelected() {
  if (selected_ < 0 || selected_ >= int(objects_.size())) return false;
  objects_.erase(objects_.begin() + selected_);
  // Erasing shifts the later objects down by one, so old indices would name the wrong outline.
  selected_ = -1;
  held_ = {};
  return true;
}

int ObjectEditing::firstUnplaceable(std::string& message) const {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    std::string why;
    if (!placeable(objects_[i].points, why)) {
      // Users count from 1: index 1 is reported as "Object 2".
      message = "Object " + std::to_string(i + 1) + " can no longer stand in this box. " + why +
                " Move its points or delete it.";
      return int(i);
    }
  }
  return -1;
}

}  // namespace vorn
