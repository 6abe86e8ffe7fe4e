// The option dialogs' edit field. A validator tests each change of the text by the user against
// the field's rules; Qt takes back a change the validator refuses, cursor included.
#include "app/option_edit.h"

#include <QFocusEvent>
#include <QValidator>

#include "app/ids.h"
#include "app/number_text.h"

namespace vorn {

namespace {

class RuleValidator : public QValidator {
 public:
  RuleValidator(OptionEdit* edit, const bool& settingText)
      : QValidator(edit), edit_(edit), settingText_(settingText) {}

  State validate(QString& input, int&) const override {
    // Text set by the program is never refused, so that the next user change is tested
    // against it rather than against an older text.
    if (settingText_) return Acceptable;
    return edit_->acceptsChange(input) ? Acceptable : Invalid;
  }

 private:
  OptionEdit* edit_;
  const bool& settingText_;
};

}  // namespace

OptionEdit::OptionEdit(int id, int maxLength, bool digitsOnly, QWidget* parent)
    : QLineEdit(parent), maxLength_(maxLength), digitsOnly_(digitsOnly) {
  withId(this, id);
  setValidator(new RuleValidator(this, settingText_));
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

bool OptionEdit::acceptsChange(const QString& text) const {
  if (text == accepted_) return true;
  // Typing may not make the text longer than the limit, but may shorten a longer text.
  const bool kept = !(text.size() > maxLength_ && text.size() >= accepted_.size()) &&
                    !(digitsOnly_ && !isDigitsText(text.toStdString())) && (!rule_ || rule_(text));
  if (!kept) refused_ = true;
  return kept;
}

// After a change was taken back, nothing is left to undo: setting the text again clears the
// history; the cursor and the selection stay as Qt put them back.
bool OptionEdit::event(QEvent* event) {
  const bool handled = QLineEdit::event(event);
  if (refused_) {
    refused_ = false;
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = int(selectedText().size());
    setFieldText(text().toStdString());
    if (length == 0) {
      setCursorPosition(cursor);
    } else if (cursor == start) {
      setSelection(start + length, -length);
    } else {
      setSelection(start, length);
    }
  }
  return handled;
}

void OptionEdit::setFieldText(const std::string& text) {
  settingText_ = true;
  setText(QString::fromStdString(text));
  settingText_ = false;
}

double OptionEdit::number(int chars) const { return leadingNumber(text().left(chars).toStdString()); }

int OptionEdit::integer(int chars) const { return leadingInteger(text().left(chars).toStdString()); }

// A context menu takes the focus for a moment without the user leaving the field. A window
// that is closing (its dialog ended, or is being destroyed) takes the focus from the field
// too, when its values are already stored or dropped: that is no leaving either.
void OptionEdit::focusInEvent(QFocusEvent* event) {
  if (event->reason() != Qt::PopupFocusReason) beforeEditing_ = text();
  QLineEdit::focusInEvent(event);
}

void OptionEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason && !window()->isHidden() && onLeave_) onLeave_();
}

}  // namespace vorn
