// The scene preview: lazy mipmapped textures, the five quads drawn from the camera with back
// faces culled, the objects' cut-outs after them with an alpha test and both faces, the
// optional white frame, and the mouse forwarded to the camera.
#include "view/scene_preview.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <optional>

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/status.h"
#include "scene/foreground_object.h"
#include "view/gl_format.h"
#include "view/rgb_source.h"

namespace vorn {

namespace {

constexpr int PREVIEW_DEPTH_BITS = 24;

// An object's texel is drawn where its alpha is above this; its transparent ones (alpha 0,
// outside the outline) leave what lies behind.
constexpr float OBJECT_ALPHA_THRESHOLD = 0.5f;

// The texture coordinates of a quad's corners: bottom left, bottom right, top right, top left,
// row 0 of the texture along the bottom edge.
constexpr float QUAD_TEX_COORDS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::array<float, 3> cameraPoint(const ObjectCamera& camera, const Vec3& boxPoint) {
  const Vec3 p = toCameraFrame(camera, boxPoint);
  return {float(p[0]), float(p[1]), float(p[2])};
}

// Uploads a 24-bit or 32-bit picture as a mipmapped texture; 0 when it cannot be.
GLuint uploadTexture(const Image& picture) {
  std::optional<Image> rgb;
  const Image* image = picture.bytesPerPixel == 4 ? &picture : rgb24Source(picture, rgb);
  if (image == nullptr) return 0;
  const GLenum format = image->bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  setClampedTextureParameters(GL_LINEAR_MIPMAP_NEAREST);
  if (gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), GLint(image->width), GLint(image->height),
                        format, GL_UNSIGNED_BYTE, image->pixels.get()) != 0) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

// Corner indices of a polygon, or false when the record holds one outside the eight corners.
bool polygonCorners(const TipSceneRecord& scene, int polygon, const float* (&corners)[4]) {
  for (int k = 0; k < 4; ++k) {
    const int v = scene.polygons[polygon][k];
    if (v < 0 || v > 7) return false;
    corners[k] = scene.sceneVertices[v];
  }
  return true;
}

}  // namespace

ScenePreview::ScenePreview(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(legacyGlFormat(PREVIEW_DEPTH_BITS));
}

ScenePreview::~ScenePreview() {
  // The context dies in the base destructor, after this object: release now and stop listening.
  QObject::disconnect(contextGone_);
  releaseGl();
}

void ScenePreview::setScene(const TipScene* scene) {
  if (scene != scene_) releaseTextures();
  scene_ = scene;
  update();
}

void ScenePreview::setSceneShown(bool shown) {
  sceneShown_ = shown;
  update();
}

void ScenePreview::setOptions(const PreviewOptions& options) {
  options_ = options;
  update();
}

void ScenePreview::resetCamera() {
  camera_.reset();
  update();
}

void ScenePreview::resetWholeCamera() {
  camera_.resetWhole();
  update();
}

void ScenePreview::setCameraState(const CameraState& state) {
  camera_.setState(state);
  update();
}

void ScenePreview::releaseGl() {
  releaseTextures();
  ready_ = false;
}

unsigned ScenePreview::objectTextureName(std::size_t object) const {
  return object < objectTextures_.size() ? objectTextures_[object].name : 0u;
}

void ScenePreview::releaseTextures() {
  // The next drawing uploads the scene's textures as they are now.
  update();
  bool any = false;
  for (const unsigned name : textures_) any = any || name != 0;
  for (const ObjectTexture& texture : objectTextures_) any = any || texture.name != 0;
  if (any && ready_) {
    makeCurrent();
    for (unsigned& name : textures_) {
      if (name != 0) glDeleteTextures(1, &name);
    }
    for (ObjectTexture& texture : objectTextures_) {
      if (texture.name != 0) glDeleteTextures(1, &texture.name);
    }
    doneCurrent();
  }
  // Without a context the names died with it.
  textures_.fill(0);
  objectTextures_.clear();
}

void ScenePreview::initializeGL() {
  // A new context (first show or re-parenting): names of an earlier one mean nothing here.
  QObject::disconnect(contextGone_);
  textures_.fill(0);
  objectTextures_.clear();
  contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                         [this] { releaseGl(); });
  glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
  glEnable(GL_DEPTH_TEST);
  // OpenGL's defaults: back faces culled, counter-clockwise is the front.
  glEnable(GL_CULL_FACE);
  ready_ = true;
  setProjection();
}

void ScenePreview::setProjection() {
  const qreal ratio = devicePixelRatioF();
  const int w = int(width() * ratio + 0.5), h = int(height() * ratio + 0.5);
  glViewport(0, 0, w, viewportHeight(h));
  const float focal = scene_ != nullptr ? scene_->focalLength : 1.0f;
  const Frustum f = previewFrustum(w, h, focal);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ScenePreview::uploadMissingTextures() {
  // Texture rows are packed without padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    const Image* image = scene_->textures[p].get();
    if (image == nullptr || image->empty() || textures_[p] != 0) continue;
    textures_[p] = uploadTexture(*image);
  }
  const auto& cutOuts = scene_->objectTextures;
  for (std::size_t i = cutOuts.size(); i < objectTextures_.size(); ++i) {
    if (objectTextures_[i].name != 0) glDeleteTextures(1, &objectTextures_[i].name);
  }
  objectTextures_.resize(cutOuts.size());
  for (std::size_t i = 0; i < cutOuts.size(); ++i) {
    ObjectTexture& texture = objectTextures_[i];
    const Image* image = cutOuts[i].get();
    if (texture.image == image && (texture.name != 0 || image == nullptr)) continue;
    if (texture.name != 0) glDeleteTextures(1, &texture.name);
    texture = {image, image != nullptr && !image->empty() ? uploadTexture(*image) : 0u};
  }
}

std::vector<ScenePreview::DrawnObject> ScenePreview::drawnObjects() const {
  std::vector<DrawnObject> drawn;
  // Cut-outs of other outlines than the scene's (drawn since the last texture run) are not used.
  if (scene_->objectTextures.size() != scene_->objects.size()) return drawn;
  const ObjectCamera camera = objectCamera(scene_->record());
  // A drawing answers an object that cannot be placed by leaving it out: the status of the
  // program's last operation stays as it was.
  const StatusCode pending = peekStatus();
  const std::string detail = statusDetail();
  for (std::size_t i = 0; i < scene_->objects.size(); ++i) {
    const unsigned name = objectTextureName(i);
    if (name == 0) continue;
    ForegroundObject placed;
    if (!placeObject(camera, scene_->objects[i].points, placed)) {
      takeStatus();
      if (pending != STATUS_OK) {
        setStatus(pending);
        setStatusDetail(detail);
      }
      continue;
    }
    DrawnObject object{};
    for (int k = 0; k < 4; ++k) object.corners[k] = cameraPoint(camera, placed.corners[k]);
    for (const Vec3& p : placed.points) object.outline.push_back(cameraPoint(camera, p));
    object.texture = name;
    drawn.push_back(std::move(object));
  }
  return drawn;
}

void ScenePreview::drawObjects(const std::vector<DrawnObject>& objects) {
  if (objects.empty()) return;
  // Cut-outs are seen from both sides as the camera flies around them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, OBJECT_ALPHA_THRESHOLD);
  for (const DrawnObject& object : objects) {
    glBindTexture(GL_TEXTURE_2D, object.texture);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      glTexCoord2fv(QUAD_TEX_COORDS[k]);
      glVertex3fv(object.corners[k].data());
    }
    glEnd();
  }
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}

void ScenePreview::frameObjects(const std::vector<DrawnObject>& objects) {
  for (const DrawnObject& object : objects) {
    glBegin(GL_LINE_LOOP);
    for (const auto& p : object.outline) glVertex3fv(p.data());
    glEnd();
  }
}

void ScenePreview::drawQuads() {
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    const float* corners[4];
    if (scene_->textures[p] == nullptr || textures_[p] == 0) continue;
    if (!polygonCorners(*scene_, p, corners)) continue;
    glBindTexture(GL_TEXTURE_2D, textures_[p]);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      glTexCoord2fv(QUAD_TEX_COORDS[k]);
      glVertex3fv(corners[k]);
    }
    glEnd();
  }
}

void ScenePreview::paintGL() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!sceneShown_ || scene_ == nullptr) return;
  uploadMissingTextures();
  setProjection();
  camera_.updateViewMatrix(scene_->rotation, options_.alignToScene);
  glLoadMatrixf(camera_.modelViewMatrix().data());

  glEnable(GL_TEXTURE_2D);
  drawQuads();
  const std::vector<DrawnObject> objects = drawnObjects();
  drawObjects(objects);
  if (options_.displaySceneFrame) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawQuads();
    frameObjects(objects);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
}

void ScenePreview::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) camera_.pressButton(MouseButton::Left, at.x(), at.y(), true);
  if (event->button() == Qt::RightButton) {
    camera_.pressButton(MouseButton::Right, at.x(), at.y(), true);
  }
}

void ScenePreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) camera_.releaseButton(MouseButton::Left);
  if (event->button() == Qt::RightButton) camera_.releaseButton(MouseButton::Right);
}

void ScenePreview::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  if (camera_.moveMouse(at.x(), at.y(), ctrl, sceneShown_, options_.invertMouseY)) update();
}

bool ScenePreview::event(QEvent* event) {
  // The mouse grab ends with the window's activation or the widget's visibility.
  if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
    camera_.loseCapture();
  }
  return QOpenGLWidget::event(event);
}

}  // namespace vorn
