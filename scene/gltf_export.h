// Export of the scene as a binary glTF 2.0 file (".glb"): the textured rectangles of the box with
// their textures as embedded JPEG images, the foreground objects as cut-outs standing in it, and
// a camera node that sees the box as the photograph.
#pragma once

#include "core/tip_scene.h"

namespace vorn {

// Writes the scene to `path` as GLB. Only polygons that have a texture become meshes; the
// positions are the box corners (box frame: x right, y up, z toward the viewer), so the file is
// right-handed and y-up in units of the scene distances. The camera node sits at the origin
// with the orientation of the calibrated camera, the vertical field of view `detectedFov` and
// the photograph's aspect ratio; its extras carry the focal length and the image size.
// Each object with a cut-out texture becomes a mesh and node of its own ("Object 1", ... after
// the walls): the rectangle holding its outline where placeSceneObjects stands it, its RGBA
// cut-out as an embedded PNG, a material with alphaMode "MASK" (the default cutoff 0.5) seen
// from both sides. Objects without a cut-out (before a texture run) are left out.
//
// False with status 5 when the scene cannot be exported (null path, image side below 4,
// background distance <= 0, focal length <= 0, field of view outside 0..180, a rotation that
// is not one, non-finite numbers, corner indices outside 0..7, an object with a cut-out that
// cannot be placed through the scene's camera or a cut-out that is not RGBA), checked before
// any file is touched; false with status 11 when a texture cannot be encoded or the file
// cannot be written. The file is written beside the target and renamed over it when complete, so a
// failure leaves the previous file as it was and no stray file behind.
[[nodiscard]] bool writeGltf(const char* path, const TipScene& scene);

}  // namespace vorn
