// The polygons editor's OpenGL view: the dimmed photograph, the white wireframe box of the
// working copy and the four red handles, with the mouse that grabs and drags a handle.
#pragma once

#include <QOpenGLWidget>
#include <functional>

#include "core/image.h"
#include "core/tip_scene.h"
#include "view/editor_geometry.h"

namespace vorn {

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
  bool event(QEvent* event) override;

 private:
  bool loadPhotograph();
  void releaseButton(bool left);
  void refresh();

  TipSceneRecord& scene_;
  const Image& photograph_;
  double zoomFactor_ = 1.0;
  int grabbedCorner_ = -1;
  bool left_ = false, right_ = false, captured_ = false;
  unsigned texture_ = 0;
  bool ready_ = false;
  std::function<void()> onRefresh_;
  QMetaObject::Connection contextGone_;
};

}  // namespace vorn
