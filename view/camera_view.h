// CameraView: the camera editor's picture of the photograph with the detected lines, the
// control segments and their handles, the vanishing points, the horizon and the principal
// point; the left button drags a handle, the right one pans, the wheel zooms.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "core/image.h"
#include "view/camera_geometry.h"

namespace vorn {

class CameraView : public QWidget {
 public:
  // Draws and edits `geometry` over `photograph`; the geometry outlives the view.
  CameraView(CameraGeometry& geometry, const Image& photograph, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  const CameraViewMapping& mapping() const { return mapping_; }
  // Where a handle is drawn, in view pixels.
  QPoint handlePosition(int handle) const;
  int grabbedHandle() const { return grabbed_; }

  // Zoom by a factor about a view position (the view's centre when none); the whole
  // photograph again.
  void zoom(double factor);
  void zoomAbout(double factor, QPointF about);
  void fit();

  // Called after a drag has changed the handles.
  void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

  // The view's pick radius around a handle, in view pixels.
  static constexpr double PICK_RADIUS = 8.0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void drawLoupe(class QPainter& painter, ImagePoint at) const;
  void endDrag();

  // The photograph at the view's scale when that is below 1, made again when the scale
  // changes: drawing a large photograph scaled down on every mouse move would be slow.
  const QImage& pictureAtScale();

  CameraGeometry& geometry_;
  QImage picture_;
  QImage reduced_;
  double reducedScale_ = 0.0;
  CameraViewMapping mapping_;
  CameraViewMapping fitted_;
  bool userZoomed_ = false;
  int grabbed_ = -1;
  bool panning_ = false;
  QPointF panFrom_;
  std::function<void()> onChange_;
};

}  // namespace vorn
