// Screen grabs through the X server: the stacking order of the display's top-level windows tells
// whether another one covers the window, the root window's pixels are what the display shows.
#include "testing/screen_grab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace vorn::testing {

namespace {

constexpr int SETTLE_MILLISECONDS = 30;
constexpr int MAX_ATTEMPTS = 40;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// True when a viewable top-level window above `window` in the stacking order overlaps `area`
// (root coordinates).
bool covered(xcb_connection_t* x, xcb_window_t root, xcb_window_t window, const QRect& area) {
  const Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  bool above = false;  // children come bottom first
  for (int i = 0; i < count; ++i) {
    if (children[i] == window) {
      above = true;
      continue;
    }
    if (!above) continue;
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        x, xcb_get_window_attributes(x, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
      continue;
    }
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr));
    if (!geometry) continue;
    const QRect other(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    if (other.intersects(area)) return true;
  }
  return false;
}

}  // namespace

QImage grabOnScreen(QWidget* widget) {
  QWidget* window = widget->window();
  QScreen* screen = window->screen();
  xcb_connection_t* x = connection();
  const xcb_window_t windowId = xcb_window_t(window->winId());
  const qreal ratio = widget->devicePixelRatioF();
  // One screen: the display's first root window.
  const xcb_window_t root = x != nullptr ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root : 0;
  QImage previous;
  for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
    window->raise();
    QTest::qWait(SETTLE_MILLISECONDS);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QRect area(origin * ratio, widget->size() * ratio);
    if (x != nullptr && covered(x, root, windowId, area)) {
      previous = QImage();
      continue;
    }
    const QPoint inWindow = widget->mapTo(window, QPoint(0, 0));
    QImage image = screen->grabWindow(window->winId(), inWindow.x(), inWindow.y(), widget->width(),
                                      widget->height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    if (x != nullptr && covered(x, root, windowId, area)) {
      previous = QImage();
      continue;
    }
    // Two grabs alike: nothing more is being painted.
    if (!previous.isNull() && image == previous) return image;
    previous = std::move(image);
  }
  return previous;
}

}  // namespace vorn::testing
