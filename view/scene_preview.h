// ScenePreview: the OpenGL view of the Tour Into the Picture scene in the main window, drawn
// from the fly-through camera: the box, then the foreground objects standing in it, with their
// textures uploaded lazily and released on demand.
#pragma once

#include <QOpenGLWidget>
#include <array>
#include <vector>

#include "core/tip_scene.h"
#include "view/preview_camera.h"

namespace vorn {

class ScenePreview : public QOpenGLWidget {
 public:
  explicit ScenePreview(QWidget* parent = nullptr);
  ~ScenePreview() override;

  // Every setter below that changes what is drawn schedules a repaint, so the screen shows the
  // new state without waiting for the next mouse move.

  // The scene to draw (owned by the caller, who keeps it alive while it is set); none draws
  // nothing. Setting another scene forgets the textures of the previous one.
  void setScene(const TipScene* scene);
  // The main window's flag: the scene is drawn and the mouse moves the camera only while it is set.
  void setSceneShown(bool shown);
  bool sceneShown() const { return sceneShown_; }

  // The view commands' check marks (read at each drawing and mouse move).
  void setOptions(const PreviewOptions& options);
  const PreviewOptions& options() const { return options_; }

  // Deletes the GL textures of the five polygons and of the objects; the next drawing uploads
  // the scene's current ones.
  void releaseTextures();
  // "Reset camera": position and angles to zero.
  void resetCamera();
  // New project: as resetCamera, and the orientation kept from the last drawing to the identity.
  void resetWholeCamera();
  CameraState cameraState() const { return camera_.state(); }
  void setCameraState(const CameraState& state);
  const PreviewCamera& camera() const { return camera_; }

  // True once the OpenGL context exists.
  bool ready() const { return ready_; }
  // GL texture name of a polygon, 0 when none is uploaded.
  unsigned textureName(int polygon) const { return textures_[polygon]; }
  // GL texture name of an object's cut-out, 0 when none is uploaded.
  unsigned objectTextureName(std::size_t object) const;

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void releaseGl();
  void uploadMissingTextures();
  void setProjection();
  void drawQuads();
  // The objects that can be drawn: placed through the scene's camera and given a cut-out.
  struct DrawnObject {
    std::array<std::array<float, 3>, 4> corners;  // camera frame, bottom left first
    std::vector<std::array<float, 3>> outline;    // camera frame
    unsigned texture;
  };
  std::vector<DrawnObject> drawnObjects() const;
  void drawObjects(const std::vector<DrawnObject>& objects);
  void frameObjects(const std::vector<DrawnObject>& objects);

  const TipScene* scene_ = nullptr;
  bool sceneShown_ = false;
  PreviewOptions options_;
  PreviewCamera camera_;
  std::array<unsigned, POLYGON_COUNT> textures_{};
  // Per object of the scene: the cut-out uploaded and its GL name (a cut-out replaced since is
  // uploaded again).
  struct ObjectTexture {
    const Image* image = nullptr;
    unsigned name = 0;
  };
  std::vector<ObjectTexture> objectTextures_;
  bool ready_ = false;
  QMetaObject::Connection contextGone_;
};

}  // namespace vorn
