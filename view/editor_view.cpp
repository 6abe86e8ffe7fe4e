// The editor's view: the photograph scaled to powers of two and drawn at 80 % in an
// orthographic frame, then the box and its handles in the calibrated perspective, then the
// objects' outlines over the photograph.
#include "view/editor_view.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <optional>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/box.h"
#include "view/gl_format.h"
#include "view/object_editing.h"
#include "view/rgb_source.h"

namespace vorn {

namespace {

// The editor draws no depth.
constexpr int EDITOR_DEPTH_BITS = 0;
// Multiplies the texture's colours when the quad is drawn, so a channel value of 200 shows as 160.
constexpr float PHOTOGRAPH_DIMMING = 0.8f;
constexpr float HANDLE_SIZE = 8.0f;

// The objects' outlines: closed ones yellow, the selected one cyan, the one being drawn green.
struct LineColour {
  float r, g, b;
};
constexpr LineColour OBJECT_COLOUR = {1.0f, 1.0f, 0.0f};
constexpr LineColour SELECTED_OBJECT_COLOUR = {0.0f, 1.0f, 1.0f};
constexpr LineColour DRAWING_COLOUR = {0.0f, 1.0f, 0.0f};
constexpr float OBJECT_LINE_WIDTH = 2.0f;
constexpr float OBJECT_HANDLE_SIZE = 6.0f;

// The orthographic frame in which the photograph's quad spans -1..1 both ways.
void loadPhotographFrame(const EditorViewGeometry& view) {
  const OrthoExtent extent = photographExtent(view);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(extent.left, extent.right, extent.bottom, extent.top);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// A photograph point in the frame of the photograph's quad (-1..1 both ways, y up).
void photographVertex(const EditorViewGeometry& view, const PixelPoint& p) {
  // In a 640 x 480 image the point (416, 144) becomes (0.3, 0.4); the frame's extent then restores
  // the aspect ratio.
  glVertex2d(2.0 * p.x / view.imageWidth - 1.0, 1.0 - 2.0 * p.y / view.imageHeight);
}

// An outline as a line (closed or not) with a handle at each point.
void drawOutline(const EditorViewGeometry& view, const std::vector<PixelPoint>& points,
                 bool closed, const LineColour& colour) {
  // An empty list draws nothing, and a single point shows only its handle, because a line strip
  // needs two points.
  glColor3f(colour.r, colour.g, colour.b);
  glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
  for (const PixelPoint& p : points) photographVertex(view, p);
  glEnd();
  glBegin(GL_POINTS);
  for (const PixelPoint& p : points) photographVertex(view, p);
  glEnd();
}

// Gives 1024 for 600, 512 for 512, and 1 for zero or less, so the texture sides are at least 1.
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

EditorView::EditorView(TipSceneRecord& workingCopy, const Image& photograph, QWidget* parent)
    : QOpenGLWidget(parent), scene_(workingCopy), photograph_(photograph) {
  // The format must be set before Qt creates the widget's context; later it would have no effect.
  setFormat(legacyGlFormat(EDITOR_DEPTH_BITS));
}

EditorView::~EditorView() {
  // The context dies in the base destructor, after this object: release now and stop listening.
  QObject::disconnect(contextGone_);
  releaseGl();
}

// Built afresh on each call, so painting and mouse handling agree after a resize, a zoom or a
// changed focal length. Width and height are Qt's logical pixels, the unit of the mouse positions.
EditorViewGeometry EditorView::viewGeometry() const {
  EditorViewGeometry view;
  view.width = width();
  view.height = height();
  view.zoomFactor = zoomFactor_;
  view.focalLength = scene_.focalLength;
  // The record's size of the processed image; the photograph's own when the record has none.
  const bool recorded = scene_.imageWidth > 0 && scene_.imageHeight > 0;
  view.imageWidth = recorded ? scene_.imageWidth : int(photograph_.width);
  view.imageHeight = recorded ? scene_.imageHeight : int(photograph_.height);
  return view;
}

// Runs from the destructor and when the context is about to go, so it makes the context current
// itself. Clearing both members turns a second call into a no-op and keeps paintGL from drawing
// until initializeGL has run again.
void EditorView::releaseGl() {
  if (texture_ != 0 && ready_) {
    makeCurrent();
    glDeleteTextures(1, &texture_);
    doneCurrent();
  }
  texture_ = 0;
  ready_ = false;
}

// Expects a current context. The image is stretched to the power-of-two sizes covering the widget
// as it is now, ignoring its aspect ratio; paintGL's quad undoes the distortion. A later resize
// only stretches this texture. Each failure leaves texture_ at 0.
bool EditorView::loadPhotograph() {
  if (photograph_.empty() || photograph_.width == 0 || photograph_.height == 0) return false;
  std::optional<Image> rgb;
  const Image* source = rgb24Source(photograph_, rgb);
  if (source == nullptr) return false;
  const int w = powerOfTwoAtLeast(width()), h = powerOfTwoAtLeast(height());
  std::vector<GLubyte> scaled(std::size_t(w) * h * 3);
  // Rows are packed both ways.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With the default alignment of 4, a 641-pixel RGB row would be read as 1924 bytes instead of
  // 1923, and narrow output rows would be padded past the size reserved in `scaled`.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (gluScaleImage(GL_RGB, GLint(source->width), GLint(source->height), GL_UNSIGNED_BYTE,
                    source->pixels.get(), w, h, GL_UNSIGNED_BYTE, scaled.data()) != 0) {
    return false;
  }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  setClampedTextureParameters(GL_LINEAR);
  // Empties the queue of earlier errors, so that the check after the upload reports the upload
  // alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, scaled.data());
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture_);
    texture_ = 0;
    return false;
  }
  return true;
}

// Qt calls this again for each new context. The old texture name means nothing there, so it is
// forgotten rather than deleted, and the listener moves to the new context.
void EditorView::initializeGL() {
  QObject::disconnect(contextGone_);
  texture_ = 0;
  contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                         [this] { releaseGl(); });
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glDisable(GL_DEPTH_TEST);
  ready_ = loadPhotograph();
}

// With no depth test, drawing order alone decides what lies on top: photograph, box, corner
// handles, outlines.
void EditorView::paintGL() {
  if (!ready_) return;
  const EditorViewGeometry view = viewGeometry();
  const qreal ratio = devicePixelRatioF();
  // The viewport is in device pixels, rounded to nearest: 401 logical pixels at ratio 1.5 give
  // 602.
  glViewport(0, 0, int(width() * ratio + 0.5), viewportHeight(int(height() * ratio + 0.5)));

  // The photograph, dimmed, in its own aspect ratio.
  loadPhotographFrame(view);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3f(PHOTOGRAPH_DIMMING, PHOTOGRAPH_DIMMING, PHOTOGRAPH_DIMMING);
  glBegin(GL_QUADS);
  // Texture row 0 is the top of the photograph, so t runs from 1 at the quad's lower edge to 0 at
  // its upper edge.
  glTexCoord2f(0, 1);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glEnd();

  // The box where the calibrated camera sees it.
  const Frustum f = editorFrustum(view);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(1.0f, 1.0f, 1.0f);
  // Dragging changes only the distances, so the vertices are rebuilt here before use. pickCorner
  // reads the same vertices, which keeps picking in step with the last painted box.
  buildBox(scene_);
  for (const auto& polygon : scene_.polygons) {
    glBegin(GL_QUADS);
    for (const int v : polygon) glVertex3fv(scene_.sceneVertices[v]);
    glEnd();
  }
  glColor3f(1.0f, 0.0f, 0.0f);
  glPointSize(HANDLE_SIZE);
  glBegin(GL_POINTS);
  for (const int v : scene_.polygons[POLYGON_BACKGROUND]) glVertex3fv(scene_.sceneVertices[v]);
  glEnd();
  drawObjects(view);
}

// The outlines are stored in photograph pixels, so the box's perspective is replaced by the
// photograph's frame again.
void EditorView::drawObjects(const EditorViewGeometry& view) const {
  if (objects_ == nullptr) return;
  loadPhotographFrame(view);
  glLineWidth(OBJECT_LINE_WIDTH);
  glPointSize(OBJECT_HANDLE_SIZE);
  const auto& objects = objects_->objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const bool selected = int(i) == objects_->selected();
    drawOutline(view, objects[i].points, true, selected ? SELECTED_OBJECT_COLOUR : OBJECT_COLOUR);
  }
  drawOutline(view, objects_->drawing(), false, DRAWING_COLOUR);
  // paintGL sets its point size but no line width, so without this the next frame's box would get
  // thick lines.
  glLineWidth(1.0f);
}

// Forgetting the grabbed corner keeps a drag begun before the switch from continuing after it.
void EditorView::setObjectsMode(bool on) {
  objectsMode_ = on;
  grabbedCorner_ = -1;
  update();
}

// The callback runs first, while update() only schedules the repaint, so whatever it changes is
// already in the next frame.
void EditorView::refresh() {
  if (onRefresh_) onRefresh_();
  update();
}

// While an outline is being drawn, existing points are not picked, so a click close to one can
// still add a point.
void EditorView::pressInObjectsMode(QPointF at) {
  left_ = captured_ = true;
  const ObjectPointRef point =
      objects_->drawing().empty() ? objects_->pick(viewGeometry(), at.x(), at.y())
                                  : ObjectPointRef{};
  if (point.valid()) {
    objects_->hold(point);
  } else {
    objects_->addPoint(viewToPhotograph(viewGeometry(), at.x(), at.y()));
  }
  update();
}

void EditorView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (objectsMode_ && objects_ != nullptr) {
    if (event->button() == Qt::LeftButton) pressInObjectsMode(event->position());
    return;
  }
  if (event->button() == Qt::LeftButton) {
    left_ = captured_ = true;
    grabbedCorner_ = pickCorner(viewGeometry(), scene_, at.x(), at.y());
    if (grabbedCorner_ >= 0) {
      // The corner jumps to the cursor at the press itself, by up to the grab radius of 10 pixels.
      moveCorner(viewGeometry(), scene_, grabbedCorner_, at.x(), at.y());
      refresh();
    }
  } else if (event->button() == Qt::RightButton) {
    right_ = captured_ = true;
  }
}

// The capture lasts until both buttons are up, so releasing one leaves the other's drag running.
void EditorView::releaseButton(bool left) {
  (left ? left_ : right_) = false;
  if (!left_ && !right_) captured_ = false;
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click's first click added the last point: the second closes the outline.
  if (objectsMode_ && objects_ != nullptr && event->button() == Qt::LeftButton &&
      !objects_->drawing().empty()) {
    // Recorded as a press, so the release that follows finds the button state it expects.
    left_ = captured_ = true;
    if (onClose_) onClose_();
    update();
    return;
  }
  // Qt delivers the second press of a quick pair only as a double click; without forwarding, that
  // grab or point would be lost.
  mousePressEvent(event);
}

// In Objects mode each left release goes to release(), and when it returns false its message is
// passed on. The button flags are cleared in either mode.
void EditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (objectsMode_ && objects_ != nullptr && event->button() == Qt::LeftButton) {
    std::string message;
    if (!objects_->release(message) && onMessage_) onMessage_(message);
    update();
  }
  if (event->button() == Qt::LeftButton) releaseButton(true);
  if (event->button() == Qt::RightButton) releaseButton(false);
}

// Without a capture moves are ignored, even if a button is still held after the window lost its
// activation.
void EditorView::mouseMoveEvent(QMouseEvent* event) {
  if (!captured_) return;
  const QPoint at = event->position().toPoint();
  const Qt::MouseButtons buttons = event->buttons();
  if (objectsMode_ && objects_ != nullptr) {
    if (buttons.testFlag(Qt::LeftButton) && objects_->held().valid()) {
      objects_->moveHeld(viewToPhotograph(viewGeometry(), event->position().x(),
                                          event->position().y()));
      update();
    }
    return;
  }
  // The right button or Ctrl pauses the drag without dropping the corner; once let go, the next
  // move brings the corner to the cursor.
  if (buttons.testFlag(Qt::LeftButton) && !buttons.testFlag(Qt::RightButton) &&
      !event->modifiers().testFlag(Qt::ControlModifier) && grabbedCorner_ >= 0) {
    moveCorner(viewGeometry(), scene_, grabbedCorner_, at.x(), at.y());
  }
  if (left_ || right_) refresh();
}

// Clears the button state because the matching release may never arrive, and ends the hold on an
// object point as a release would. The base class still has to receive the event.
bool EditorView::event(QEvent* event) {
  // The mouse grab ends with the window's activation or the widget's visibility.
  if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
    left_ = right_ = captured_ = false;
    std::string message;
    if (objects_ != nullptr && !objects_->release(message) && onMessage_) onMessage_(message);
  }
  return QOpenGLWidget::event(event);
}

}  // namespace vorn
