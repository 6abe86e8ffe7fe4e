// The edit field of the option dialogs: a limit on what typing may add, digits only where asked,
// an undo rule that takes back any change whose new text fails a test, and an action on leave.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>

namespace vorn {

class OptionEdit : public QLineEdit {
 public:
  // maxLength limits what typing may add; text the program sets may be longer.
  OptionEdit(int id, int maxLength, bool digitsOnly, QWidget* parent = nullptr);

  // The test every change of the text by the user must pass besides the limit and the digits;
  // a change that fails is taken back, leaving the text as it was.
  void setRule(std::function<bool(const QString& text)> rule) { rule_ = std::move(rule); }
  // Called when the field loses the keyboard focus.
  void setOnLeave(std::function<void()> onLeave) { onLeave_ = std::move(onLeave); }

  // Sets the text as the program does: no test, no limit, undo history cleared.
  void setFieldText(const std::string& text);
  // The text as it was when the field last got the keyboard focus, before the user's editing.
  const QString& textBeforeEditing() const { return beforeEditing_; }

  // The value of the first `chars` characters of the text, read as the leading number.
  double number(int chars) const;
  int integer(int chars) const;

  // Whether a user change from the accepted text to `text` is kept; a refusal is remembered
  // so that the undo history can be cleared once the event that made it is handled.
  bool acceptsChange(const QString& text) const;

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int maxLength_;
  bool digitsOnly_;
  bool settingText_ = false;
  mutable bool refused_ = false;
  QString accepted_;       // the text after the last accepted change
  QString beforeEditing_;  // the text when the focus came in
  std::function<bool(const QString&)> rule_;
  std::function<void()> onLeave_;
};

}  // namespace vorn
