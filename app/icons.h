// The application's icons: the large icon 126 and the small icon 127, a box seen from inside
// as the scenes of the program are, drawn at start instead of loaded from resources.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vorn {

// Icon 126, 32 x 32 pixels.
QPixmap largeIcon();
// Icon 127, 16 x 16 pixels.
QPixmap smallIcon();
// Both sizes, for a window's icon.
QIcon applicationIcon();

}  // namespace vorn
