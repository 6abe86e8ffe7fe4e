// The shared pieces of the option dialogs.
#include "app/dialog_parts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/ids.h"

namespace vorn {

QSlider* makeSlider(int id, int minimum, int maximum, int pageStep, int lineStep) {
  auto* slider = withId(new QSlider(Qt::Horizontal), id);
  slider->setRange(minimum, maximum);
  slider->setPageStep(pageStep);
  slider->setSingleStep(lineStep);
  return slider;
}

void placeSlider(QSlider* slider, int position) {
  const QSignalBlocker quiet(slider);
  slider->setValue(position);
}

QLineEdit* makeReadOnlyField(int id) {
  auto* field = withId(new QLineEdit, id);
  field->setReadOnly(true);
  return field;
}

QLabel* makeNote(const char* text) {
  auto* note = new QLabel(QString::fromLatin1(text));
  note->setWordWrap(true);
  // A fixed width with the height its lines need there: grid rows do not grow by themselves
  // for a wrapped text made narrower than it would like.
  const int width = note->fontMetrics().averageCharWidth() * 56;
  note->setFixedWidth(width);
  note->setMinimumHeight(note->heightForWidth(width));
  return note;
}

QWidget* makeOkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = withId(buttons->addButton(QDialogButtonBox::Ok), IDC_OK);
  withId(buttons->addButton(QDialogButtonBox::Cancel), IDC_CANCEL);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

float clampValue(float value, double low, double high) {
  if (value < low) return float(low);
  if (value > high) return float(high);
  return value;
}

}  // namespace vorn
