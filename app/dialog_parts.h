// Pieces the option dialogs share: sliders that only the user's moves report, read-only
// fields, explanatory notes, the OK and Cancel buttons, and clamping of typed values.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "view/window_frame.h"

namespace vorn {

// A horizontal slider with its range, page step (clicks beside the knob, Page Up/Down) and
// line step (arrow keys).
QSlider* makeSlider(int id, int minimum, int maximum, int pageStep, int lineStep);
// Moves the slider as the program does, without reporting it as a move by the user.
void placeSlider(QSlider* slider, int position);
// A field that only shows what the program writes into it.
QLineEdit* makeReadOnlyField(int id);
// An explanatory text beside a control, wrapped to its width.
QLabel* makeNote(const char* text);
// The OK (1, default) and Cancel (2) buttons, ending the dialog with accept and reject, in a
// row for the bottom of the dialog.
QWidget* makeOkCancel(QDialog* dialog);

// The value held within low..high; the bounds are compared as the double constants they are.
float clampValue(float value, double low, double high);

// The size of a scrolled view of `content` in `room`: the content's size when it fits, else the
// room, with the scroll bars (scrollBarExtent thick) it then needs.
QSize fitScrolled(QSize content, QSize room, int scrollBarExtent);

// Makes a dialog fit small screens: everything above its last layout item (the OK and Cancel
// row) goes into a scroll area, and the dialog opens at its natural size cut to what its screen
// leaves, so OK and Cancel always stay in sight. Called once, at the end of building the dialog.
void fitDialogToScreen(QDialog* dialog);
// Gives the fitted dialog the size it opens at on a screen with this free area.
void sizeDialogForScreen(QDialog* dialog, QSize available);

}  // namespace vorn
