// Helpers for GUI tests that must act on a modal window while the code under test waits in it:
// the action runs from the event loop as soon as the window is the active modal one.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vorn::testing {

// Runs `act` on the first modal widget that opens (checked every few milliseconds, for at most
// `attempts` checks), so a test can answer a box that `exec()` is about to show.
inline void whenModalOpens(std::function<void(QWidget*)> act, int attempts = 500) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), attempts]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && --attempts > 0) return;
    timer->stop();
    timer->deleteLater();
    if (modal != nullptr) act(modal);
  });
  timer->start();
}

}  // namespace vorn::testing
