// The distance field: the typing rule enforced around every user edit, and the "%.1f" settling
// when the focus leaves.
#include "view/distance_field.h"

#include <QFocusEvent>

#include "view/distance_text.h"

namespace vorn {

DistanceField::DistanceField(QWidget* parent) : QLineEdit(parent) {
  // No maxLength: it would also cut the shown value of a long distance; the typing limit is kept
  // by guardEdit instead.
}

void DistanceField::showDistance(float value) {
  setText(QString::fromStdString(formatDistance(value)));
}

float DistanceField::settle() {
  const SettledDistance settled = settleDistance(text().toStdString());
  setText(QString::fromStdString(settled.text));
  return settled.value;
}

template <class Edit>
void DistanceField::guardEdit(Edit&& edit) {
  const QString before = text();
  const int cursor = cursorPosition();
  const int selectionStart = this->selectionStart();
  const int selectionLength = selectedText().size();
  edit();
  const QString after = text();
  if (after == before) return;
  const bool tooLong = after.size() > DISTANCE_FIELD_LENGTH && after.size() > before.size();
  if (tooLong || !isDistanceText(after.toStdString())) {
    setText(before);  // also empties the undo history
    // The field is as it was, its selection too: the next key still types over it.
    if (selectionLength > 0 && cursor == selectionStart) {
      setSelection(selectionStart + selectionLength, -selectionLength);  // cursor at its start
    } else if (selectionLength > 0) {
      setSelection(selectionStart, selectionLength);
    } else {
      setCursorPosition(cursor);
    }
  }
}

void DistanceField::keyPressEvent(QKeyEvent* event) {
  guardEdit([&] { QLineEdit::keyPressEvent(event); });
}

void DistanceField::inputMethodEvent(QInputMethodEvent* event) {
  guardEdit([&] { QLineEdit::inputMethodEvent(event); });
}

void DistanceField::dropEvent(QDropEvent* event) {
  guardEdit([&] { QLineEdit::dropEvent(event); });
}

void DistanceField::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the X selection.
  guardEdit([&] { QLineEdit::mouseReleaseEvent(event); });
}

void DistanceField::contextMenuEvent(QContextMenuEvent* event) {
  // The menu's Paste, Undo and Delete run inside this call.
  guardEdit([&] { QLineEdit::contextMenuEvent(event); });
}

void DistanceField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A context menu borrows the focus without the field being left.
  if (event->reason() == Qt::PopupFocusReason) return;
  const float value = settle();
  if (onLeave_) onLeave_(value);
}

}  // namespace vorn
