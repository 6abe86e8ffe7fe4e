// The filter lists of the application's file choosers: images to open, projects, scene files,
// and the formats an image viewer saves in with the extension each one appends.
#pragma once

#include <QString>
#include <vector>

#include "app/dialogs.h"

namespace vorn {

// "Open Image": the 26 image filters, "All Files (*.*)" first.
const std::vector<FileFilter>& imageOpenFilters();
// "Open VORN Rador Project" and "Save VORN Rador Project As...".
const std::vector<FileFilter>& projectFilters();
// "Save VORN File As...".
const std::vector<FileFilter>& sceneFileFilters();
// "Save Image As": the 12 save filters of the image viewers.
const std::vector<FileFilter>& imageSaveFilters();
// The extension a save filter (1-based) appends to a name typed without one; empty for
// filter 1, "All Files (*.*)", which appends nothing.
QString imageSaveExtension(int filter);

}  // namespace vorn
