// What the screen shows of a widget, as a user looking at the display would see it: the
// widget's window raised above every other window of the display, the event loop run until the
// picture stops changing, then the display's pixels under the widget. Unlike rendering the
// widget afresh, this shows only what the program has actually painted.
#pragma once

#include <QImage>

class QWidget;

namespace vorn::testing {

// The pixels of the display under the widget (in device pixels). Other test programs may share
// the display: the grab is taken again until no other window covers the widget's window.
QImage grabOnScreen(QWidget* widget);

}  // namespace vorn::testing
