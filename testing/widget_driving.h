// Helpers for GUI tests that drive widgets as a user does: a window shown and active (so that
// focus moves deliver their events), typing over a field's text, leaving a field with Tab.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace vorn::testing {

// Shows the window and makes it Qt's active window, so that focus changes inside it deliver
// their events. The X input focus is not asked for: test processes running side by side on one
// display would take it from each other, and a window that loses it loses its focus widget.
inline bool showActive(QWidget* window) {
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return false;
  QApplication::setActiveWindow(window);
  return QApplication::activeWindow() == window;
}

// Gives the field the focus, selects its text and types over it key by key (an empty text
// deletes the selection).
inline void typeOver(QLineEdit* field, const QString& text) {
  field->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(field, Qt::Key_Backspace);
  } else {
    QTest::keyClicks(field, text);
  }
}

// Leaves the field with the Tab key, which moves the focus to the next control.
inline void leave(QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }

}  // namespace vorn::testing
