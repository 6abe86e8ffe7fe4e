// What the screen shows of a widget, as a user looking at the display would see it: the event
// loop run until the picture stops changing, then the X server's pixels of the widget's window.
// Unlike rendering the widget afresh, this shows only what the program has actually painted.
#pragma once

#include <QImage>

class QWidget;

namespace vorn::testing {

// The pixels the display holds for the widget (in device pixels). Other test programs share the
// display and their windows may lie over this one: the server keeps each window's contents
// (keepWindowContents), so what the window shows is read even where it is covered.
QImage grabOnScreen(QWidget* widget);

// Asks the X server to keep the contents of every window this program creates from now on
// (backing store), so that a window another one covers still shows its own pixels. Installed by
// the GUI tests' main() before any window exists.
void keepWindowContents();

}  // namespace vorn::testing
