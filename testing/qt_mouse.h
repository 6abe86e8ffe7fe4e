// Mouse events sent straight to a widget by the GUI tests, with the button that changed and
// the buttons held, in the widget's own coordinates.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vorn::testing {

inline void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// Press at `from`, move to each point of `path` and release there, with one button.
inline void dragMouse(QWidget& widget, Qt::MouseButton button, QPoint from,
                      std::initializer_list<QPoint> path,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendMouse(widget, QEvent::MouseButtonPress, from, button, button, modifiers);
  QPoint at = from;
  for (const QPoint& to : path) {
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    at = to;
  }
  sendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

}  // namespace vorn::testing
