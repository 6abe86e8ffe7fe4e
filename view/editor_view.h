// The polygons editor's OpenGL view: the dimmed photograph, the white wireframe box of the
// working copy and the four red handles, with the mouse that grabs and drags a handle; and the
// foreground objects' outlines, which the mouse draws and edits in the Objects mode.
#pragma once

#include <QOpenGLWidget>
#include <functional>
#include <string>

#include "core/image.h"
#include "core/tip_scene.h"
#include "view/editor_geometry.h"

namespace vorn {

class ObjectEditing;

class EditorView : public QOpenGLWidget {
 public:
  // Draws and edits `workingCopy`, over `photograph`; both outlive the view.
  EditorView(TipSceneRecord& workingCopy, const Image& photograph, QWidget* parent = nullptr);
  ~EditorView() override;

  EditorViewGeometry viewGeometry() const;
  void setZoomFactor(double zoomFactor) { zoomFactor_ = zoomFactor; }
  double zoomFactor() const { return zoomFactor_; }
  int grabbedCorner() const { return grabbedCorner_; }
  // Called after the mouse has changed something that the fields must show.
  void setRefreshHandler(std::function<void()> handler) { onRefresh_ = std::move(handler); }

  // The objects drawn over the photograph (outlive the view; none draws none).
  void setObjectEditing(ObjectEditing* objects) { objects_ = objects; }
  // In the Objects mode a click adds a point to the outline being drawn or takes hold of a
  // point of a closed outline, a drag moves that point and a double click asks to close the
  // outline; the box's handles stay where they are.
  void setObjectsMode(bool on);
  bool objectsMode() const { return objectsMode_; }
  // Called on a double click while an outline is being drawn.
  void setCloseRequestHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  // Called with the reason when a moved point had to be put back.
  void setMessageHandler(std::function<void(const std::string&)> handler) {
    onMessage_ = std::move(handler);
  }

  // True once the context exists and the photograph's texture is loaded.
  bool ready() const { return ready_; }
  unsigned photographTexture() const { return texture_; }
  // Deletes the photograph's texture; the view is no longer ready.
  void releaseGl();

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool loadPhotograph();
  void releaseButton(bool left);
  void refresh();
  void drawObjects(const EditorViewGeometry& view) const;
  void pressInObjectsMode(QPointF at);

  TipSceneRecord& scene_;
  const Image& photograph_;
  double zoomFactor_ = 1.0;
  int grabbedCorner_ = -1;
  bool left_ = false, right_ = false, captured_ = false;
  unsigned texture_ = 0;
  bool ready_ = false;
  std::function<void()> onRefresh_;
  ObjectEditing* objects_ = nullptr;
  bool objectsMode_ = false;
  std::function<void()> onClose_;
  std::function<void(const std::string&)> onMessage_;
  QMetaObject::Connection contextGone_;
};

}  // namespace vorn
