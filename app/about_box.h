// The about boxes: 121 "About VORN rador" of the main window and 106 "About VORN rador image
// viewer" of the image viewers, each with icon 126, a centred text and an OK button.
#pragma once

#include <QDialog>
#include <memory>

namespace vorn {

enum class AboutBox { Application, ImageViewer };

// The box, built but not shown (tests look inside it); its object name is its number. The
// caller destroys it before its owner goes.
std::unique_ptr<QDialog> makeAboutBox(AboutBox which, QWidget* owner);
// Shows the box modally over owner until OK or the close box ends it.
void showAboutBox(AboutBox which, QWidget* owner);

}  // namespace vorn
