// Screen grabs through the X server: every window of the program is created with backing store,
// so the server holds its pixels whether or not another window covers it, and the window's
// pixels are read from the server as the display shows them.
#include "testing/screen_grab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace vorn::testing {

namespace {

constexpr int SETTLE_MILLISECONDS = 30;
constexpr int MAX_ATTEMPTS = 40;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Gives each native window backing store as soon as it exists, before it is first shown.
class BackingStoreForEveryWindow : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
      auto* window = qobject_cast<QWindow*>(object);
      xcb_connection_t* x = connection();
      if (window != nullptr && x != nullptr) {
        const std::uint32_t value = XCB_BACKING_STORE_WHEN_MAPPED;
        xcb_change_window_attributes(x, xcb_window_t(window->winId()), XCB_CW_BACKING_STORE,
                                     &value);
        xcb_flush(x);
      }
    }
    return false;
  }
};

// The window's pixels in `area` (window coordinates) as the server holds them.
QImage windowPixels(xcb_connection_t* x, xcb_window_t window, const QRect& area) {
  const std::unique_ptr<xcb_get_image_reply_t, FreeReply> reply(xcb_get_image_reply(
      x,
      xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(area.x()),
                    std::int16_t(area.y()), std::uint16_t(area.width()),
                    std::uint16_t(area.height()), ~0u),
      nullptr));
  // A display of 24 bits keeps 32 bits a pixel, blue in the lowest byte: Qt's RGB32.
  if (!reply || reply->depth != 24) return {};
  const int length = xcb_get_image_data_length(reply.get());
  if (length != area.width() * area.height() * 4) return {};
  QImage image(area.size(), QImage::Format_RGB32);
  const std::uint8_t* data = xcb_get_image_data(reply.get());
  for (int y = 0; y < area.height(); ++y) {
    std::memcpy(image.scanLine(y), data + std::size_t(y) * area.width() * 4,
                std::size_t(area.width()) * 4);
  }
  return image;
}

}  // namespace

void keepWindowContents() {
  static BackingStoreForEveryWindow* filter = [] {
    auto* installed = new BackingStoreForEveryWindow;
    QCoreApplication::instance()->installEventFilter(installed);
    return installed;
  }();
  (void)filter;
}

QImage grabOnScreen(QWidget* widget) {
  QWidget* window = widget->window();
  xcb_connection_t* x = connection();
  if (x == nullptr) return {};
  const qreal ratio = widget->devicePixelRatioF();
  QImage previous;
  for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
    // Whatever the program still has to paint is painted first.
    QTest::qWait(SETTLE_MILLISECONDS);
    const QPoint inWindow = widget->mapTo(window, QPoint(0, 0));
    QImage image = windowPixels(x, xcb_window_t(window->winId()),
                                QRect(inWindow * ratio, widget->size() * ratio));
    // Two grabs alike: nothing more is being painted.
    if (!image.isNull() && image == previous) return image;
    previous = std::move(image);
  }
  return previous;
}

}  // namespace vorn::testing
