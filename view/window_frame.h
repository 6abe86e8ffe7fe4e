// The room a window manager's caption and borders take around a window: a window sized to its
// screen's free area leaves this much of it for them.
#pragma once

#include <QSize>

namespace vorn {

constexpr QSize WINDOW_FRAME_ALLOWANCE(16, 48);

}  // namespace vorn
