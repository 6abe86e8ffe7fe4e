// Dialog 117 "Tour Into the Picture options": the field of view for calibration and the largest
// texture side, stored through the setters only on OK.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QSlider>

#include "app/option_edit.h"

namespace vorn {

class TipOptionsDialog : public QDialog {
 public:
  explicit TipOptionsDialog(QWidget* owner = nullptr);
  // OK: fieldOfView from 1054, maxTextureSize 2 to the power of slider 1059, result 1.
  void accept() override;

 private:
  OptionEdit* fieldOfView_ = nullptr;
  QLineEdit* textureSize_ = nullptr;
  QSlider* textureSlider_ = nullptr;
};

// Runs the dialog modally over owner: 1 for OK, 0 for Cancel or the close box.
int showTipOptions(QWidget* owner);

}  // namespace vorn
