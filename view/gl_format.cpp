// The OpenGL views' surface format and texture parameters.
#include "view/gl_format.h"

#include <GL/gl.h>

namespace vorn {

QSurfaceFormat legacyGlFormat(int depthBits) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // glBegin/glEnd, the matrix stacks and GLU need the compatibility profile.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(depthBits);
  format.setStencilBufferSize(0);
  format.setSamples(0);
  return format;
}

void setClampedTextureParameters(int minificationFilter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minificationFilter);
}

}  // namespace vorn
