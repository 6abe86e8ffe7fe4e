// The three optional hooks through which the pipeline reaches the application shell, and the
// pipeline's three calls through them.
#pragma once

#include <functional>

#include "core/image.h"
#include "core/tip_scene.h"

namespace vorn {

// Shows a picture with its caption; the callee copies what it keeps (the caller destroys the
// image right after the call). Returns success.
using ShowImageCallback = std::function<bool(const Image& image, const char* caption)>;
// Reports a percentage, normally 0 to 100.
using ProgressCallback = std::function<void(float percent)>;
// Lets the user edit the box of the scene over the processed image; finite + infinite = 3.
using EditPolygonsCallback =
    std::function<bool(TipScene& scene, Image& image, int finiteCount, int infiniteCount)>;

// Installers; an empty function uninstalls.
void setShowImageCallback(ShowImageCallback callback);
void setProgressCallback(ProgressCallback callback);
void setEditPolygonsCallback(EditPolygonsCallback callback);

// With no callback installed: success, nothing done; otherwise the callback's answer.
bool showImage(const Image& image, const char* caption);
// With no callback installed nothing happens.
void reportProgress(float percent);
// With a callback: calls it and reports true whatever it answered. Without one: status 6, false.
[[nodiscard]] bool editPolygons(TipScene& scene, Image& image, int finiteCount, int infiniteCount);

}  // namespace vorn
