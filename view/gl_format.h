// What the two OpenGL views set up alike: a double-buffered RGBA compatibility context with 32
// colour bits (with or without depth), and textures clamped at their edges.
#pragma once

#include <QSurfaceFormat>

namespace vorn {

QSurfaceFormat legacyGlFormat(int depthBits);

// Parameters of the bound 2D texture: both wraps clamped to the edge, linear magnification and
// the given minification filter.
void setClampedTextureParameters(int minificationFilter);

}  // namespace vorn
