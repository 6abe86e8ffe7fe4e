// The camera editor's view: the photograph through a zoom and pan mapping, the geometry drawn
// over it in the axis colours, a magnifier under a dragged handle, and the mouse.
#include "view/camera_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>
#include <optional>

#include "detect/axis_colours.h"
#include "view/rgb_source.h"

namespace vorn {

namespace {

constexpr int VIEW_WIDTH = 880;
constexpr int VIEW_HEIGHT = 600;
constexpr double WHEEL_STEP = 1.25;  // zoom factor of one wheel notch
constexpr int WHEEL_NOTCH = 120;     // angle delta of one notch
constexpr int FAINT_ALPHA = 110;
constexpr int UNASSIGNED = AXIS_COLOUR_COUNT;  // index of the lines of no point
constexpr double HANDLE_HALF = 4.0;
constexpr double POINT_RADIUS = 7.0;
constexpr double INFINITE_ARROW = 60.0;  // view pixels from the principal point
// Beyond this scale the photograph's pixels are drawn as squares.
constexpr double PIXELATED_SCALE = 2.0;
// The magnifier: its size in view pixels and its enlargement of the photograph.
constexpr int LOUPE_SIZE = 140;
constexpr double LOUPE_ZOOM = 8.0;
const QColor HORIZON_COLOUR(255, 255, 0);
const QColor PRINCIPAL_COLOUR(255, 255, 255);
constexpr double PHOTOGRAPH_SHADE = 0.2;  // the photograph darkened by this, for the drawing

QColor axisColour(int axis, int alpha = 255) {
  const AxisColour c = axis >= 0 && axis < AXIS_COLOUR_COUNT ? AXIS_MARK_COLOURS[axis]
                                                             : AXIS_LINE_COLOURS[UNASSIGNED];
  return QColor(c.r, c.g, c.b, alpha);
}

QPointF toQt(ImagePoint p) { return {p.x, p.y}; }
ImagePoint fromQt(QPointF p) { return {p.x(), p.y()}; }

QImage photographPicture(const Image& photograph) {
  if (photograph.empty() || photograph.width == 0 || photograph.height == 0) return {};
  std::optional<Image> rgb;
  const Image* source = rgb24Source(photograph, rgb);
  if (source == nullptr) return {};
  return QImage(source->pixels.get(), int(source->width), int(source->height),
                int(source->width) * 3, QImage::Format_RGB888)
      .copy();
}

// The part of the line through a and b that crosses the rectangle, for drawing it whole.
bool lineAcross(QPointF a, QPointF b, const QRectF& rect, QLineF& out) {
  const QPointF d = b - a;
  const double length = std::hypot(d.x(), d.y());
  if (!(length > 0.0)) return false;
  const double reach = 2.0 * (std::hypot(rect.width(), rect.height()) +
                              std::hypot(a.x() - rect.center().x(), a.y() - rect.center().y()));
  const QPointF u = d / length;
  out = QLineF(a - u * reach, a + u * reach);
  return true;
}

}  // namespace

CameraView::CameraView(CameraGeometry& geometry, const Image& photograph, QWidget* parent)
    : QWidget(parent), geometry_(geometry), picture_(photographPicture(photograph)) {
  setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
}

QSize CameraView::sizeHint() const { return {VIEW_WIDTH, VIEW_HEIGHT}; }

QPoint CameraView::handlePosition(int handle) const {
  const ImagePoint v = mapping_.toView(geometry_.handle(handle));
  return {int(std::floor(v.x)), int(std::floor(v.y))};
}

void CameraView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitted_ = fittedMapping(geometry_.width(), geometry_.height(), width(), height());
  if (!userZoomed_) mapping_ = fitted_;
}

void CameraView::fit() {
  userZoomed_ = false;
  mapping_ = fitted_;
  update();
}

void CameraView::zoom(double factor) { zoomAbout(factor, QPointF(width() / 2.0, height() / 2.0)); }

void CameraView::zoomAbout(double factor, QPointF about) {
  mapping_ = zoomedMapping(mapping_, fitted_, factor, fromQt(about));
  userZoomed_ = true;
  update();
}

const QImage& CameraView::pictureAtScale() {
  if (mapping_.scale >= 1.0 || picture_.isNull()) return picture_;
  if (reducedScale_ != mapping_.scale) {
    const QSize size(std::max(1, int(std::lround(picture_.width() * mapping_.scale))),
                     std::max(1, int(std::lround(picture_.height() * mapping_.scale))));
    reduced_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reducedScale_ = mapping_.scale;
  }
  return reduced_;
}

void CameraView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QRectF area = rect();

  // The photograph, slightly darkened so that the drawing stands out.
  const QRectF photograph(mapping_.offsetX, mapping_.offsetY, mapping_.scale * geometry_.width(),
                          mapping_.scale * geometry_.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, mapping_.scale < PIXELATED_SCALE);
  painter.drawImage(photograph, pictureAtScale());
  painter.fillRect(photograph, QColor(0, 0, 0, int(255 * PHOTOGRAPH_SHADE)));
  painter.setRenderHint(QPainter::Antialiasing, true);

  const auto view = [&](ImagePoint p) { return toQt(mapping_.toView(p)); };

  // The detection's lines, faint.
  for (const CameraGeometry::Line& line : geometry_.lines()) {
    painter.setPen(QPen(axisColour(line.axis, FAINT_ALPHA), 1.0));
    painter.drawLine(view(line.segment.ends[0]), view(line.segment.ends[1]));
  }

  // The horizon and the principal point.
  ImagePoint left, right;
  if (horizonLine(geometry_.camera(), geometry_.width(), geometry_.height(), left, right)) {
    QLineF across;
    if (lineAcross(view(left), view(right), area, across)) {
      painter.setPen(QPen(HORIZON_COLOUR, 1.0, Qt::DashLine));
      painter.drawLine(across);
    }
  }
  const QPointF centre = view(principalPoint(geometry_.width(), geometry_.height()));
  painter.setPen(QPen(PRINCIPAL_COLOUR, 1.5));
  painter.drawLine(centre - QPointF(6, 0), centre + QPointF(6, 0));
  painter.drawLine(centre - QPointF(0, 6), centre + QPointF(0, 6));

  // Per axis: the lines of its segments dashed across the view, the segments, their handles and
  // the vanishing point (a ring, or an arrow from the principal point toward an infinite one).
  const CameraHandles& handles = geometry_.handles();
  const CameraPoints& points = geometry_.points();
  for (int axis = 0; axis < CAMERA_AXIS_COUNT; ++axis) {
    const QColor colour = axisColour(axis);
    for (const ControlSegment& s : handles.segments[axis]) {
      QLineF across;
      if (lineAcross(view(s.ends[0]), view(s.ends[1]), area, across)) {
        painter.setPen(QPen(axisColour(axis, FAINT_ALPHA), 1.0, Qt::DashLine));
        painter.drawLine(across);
      }
      painter.setPen(QPen(colour, 2.0));
      painter.drawLine(view(s.ends[0]), view(s.ends[1]));
    }
    for (const ControlSegment& s : handles.segments[axis]) {
      for (const ImagePoint& end : s.ends) {
        const QPointF at = view(end);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(colour);
        painter.drawRect(QRectF(at.x() - HANDLE_HALF, at.y() - HANDLE_HALF, 2 * HANDLE_HALF,
                                2 * HANDLE_HALF));
      }
    }
    painter.setBrush(Qt::NoBrush);
    const VanishingPoint& p = points.points[axis];
    painter.setPen(QPen(colour, 2.0));
    if (points.infinite[axis] == 0) {
      const QPointF at = view({p.x, p.y});
      painter.drawEllipse(at, POINT_RADIUS, POINT_RADIUS);
      painter.drawPoint(at);
    } else {
      // The direction is stored with y up.
      // Dotted, so that it is not taken for a control segment.
      const QPointF tip = centre + QPointF(p.x, -p.y) * INFINITE_ARROW;
      painter.setPen(QPen(colour, 2.0, Qt::DotLine));
      painter.drawLine(centre, tip);
      painter.setPen(QPen(colour, 2.0));
      painter.drawEllipse(tip, 3.0, 3.0);
    }
  }

  if (grabbed_ >= 0) drawLoupe(painter, geometry_.handle(grabbed_));
}

void CameraView::drawLoupe(QPainter& painter, ImagePoint at) const {
  // In the corner away from the handle.
  const ImagePoint v = mapping_.toView(at);
  const int x = v.x < width() / 2.0 ? width() - LOUPE_SIZE - 8 : 8;
  const int y = v.y < height() / 2.0 ? height() - LOUPE_SIZE - 8 : 8;
  const QRect box(x, y, LOUPE_SIZE, LOUPE_SIZE);
  painter.save();
  painter.setClipRect(box);
  painter.fillRect(box, Qt::black);
  painter.translate(box.center().x() + 0.5, box.center().y() + 0.5);
  painter.scale(LOUPE_ZOOM, LOUPE_ZOOM);
  painter.translate(-at.x, -at.y);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPointF(0, 0), picture_);
  // The segment being dragged, thin, so its fit on the edge can be judged pixel by pixel.
  const ControlSegment& s =
      geometry_.handles().segments[handleAxis(grabbed_)][handleSegment(grabbed_)];
  painter.setPen(QPen(axisColour(handleAxis(grabbed_)), 1.5 / LOUPE_ZOOM));
  painter.drawLine(toQt(s.ends[0]), toQt(s.ends[1]));
  painter.restore();
  painter.setPen(QPen(Qt::white, 1.0));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.drawLine(box.center().x() - 10, box.center().y(), box.center().x() + 10, box.center().y());
  painter.drawLine(box.center().x(), box.center().y() - 10, box.center().x(), box.center().y() + 10);
}

void CameraView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (event->button() == Qt::LeftButton && grabbed_ < 0) {
    const ImagePoint image = mapping_.toImage(fromQt(at));
    grabbed_ = geometry_.pickHandle(image, PICK_RADIUS / mapping_.scale);
    if (grabbed_ >= 0) geometry_.beginEdit();
    update();
  } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    panning_ = true;
    panFrom_ = at;
  }
}

void CameraView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (grabbed_ >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
    geometry_.moveHandle(grabbed_, mapping_.toImage(fromQt(at)));
    update();
    if (onChange_) onChange_();
  } else if (panning_) {
    mapping_.offsetX += at.x() - panFrom_.x();
    mapping_.offsetY += at.y() - panFrom_.y();
    panFrom_ = at;
    userZoomed_ = true;
    update();
  }
}

void CameraView::endDrag() {
  if (grabbed_ < 0) return;
  geometry_.endEdit();
  grabbed_ = -1;
  update();
  if (onChange_) onChange_();
}

void CameraView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) endDrag();
  if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) panning_ = false;
}

bool CameraView::event(QEvent* event) {
  // The mouse grab ends with the window's activation or the view's visibility: so does a drag,
  // as one undo step.
  if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
    endDrag();
    panning_ = false;
  }
  return QWidget::event(event);
}

void CameraView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / double(WHEEL_NOTCH);
  if (notches != 0.0) zoomAbout(std::pow(WHEEL_STEP, notches), event->position());
  event->accept();
}

}  // namespace vorn
