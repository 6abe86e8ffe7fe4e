// The image viewer windows and the module's list of them: creation with a client area of the
// image's size, painting of its picture, the menu commands, and destruction at exit.
#include "app/image_viewer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "app/about_box.h"
#include "app/dialog_parts.h"
#include "app/dialogs.h"
#include "app/display_copy.h"
#include "app/file_filters.h"
#include "app/icons.h"
#include "app/ids.h"

namespace vorn {

namespace {

constexpr int INITIAL_SAVE_FILTER = 3;

std::vector<ImageViewer*> viewers;
QString sharedSaveName;
int sharedSaveFilter = INITIAL_SAVE_FILTER;

// Draws the viewer's picture one to one from the top-left corner; it covers the whole area, so no
// background is painted first.
class ImageArea : public QWidget {
 public:
  ImageArea(const QImage& display, QWidget* parent) : QWidget(parent), display_(display) {
    setFixedSize(display.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, display_);
  }

 private:
  const QImage& display_;
};

QAction* addCommand(QMenu* menu, const char* text, int id, QKeySequence key = {}) {
  QAction* action = withId(menu->addAction(QString::fromLatin1(text)), id);
  action->setShortcut(key);
  return action;
}

}  // namespace

ImageViewer::ImageViewer(Image image, QImage picture, const QString& caption)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      image_(std::move(image)),
      display_(std::move(picture)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setWindowIcon(applicationIcon());

  withId(menuBar(), IDR_VIEWER_MENU);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* save = addCommand(file, "&Save image", IDM_VIEWER_SAVE_IMAGE, Qt::CTRL | Qt::Key_S);
  file->addSeparator();
  QAction* close = addCommand(file, "&Close", IDM_VIEWER_CLOSE, Qt::CTRL | Qt::Key_Q);
  QAction* about = withId(menuBar()->addAction(QStringLiteral("&About")), IDM_VIEWER_ABOUT);
  connect(save, &QAction::triggered, this, [this] { saveImage(); });
  connect(close, &QAction::triggered, this, &QWidget::close);
  connect(about, &QAction::triggered, this,
          [this] { showAboutBox(AboutBox::ImageViewer, this); });
  auto* escape = new QAction(this);
  escape->setShortcut(Qt::Key_Escape);
  addAction(escape);
  connect(escape, &QAction::triggered, this, &QWidget::close);

  area_ = new ImageArea(display_, this);
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidget(area_);
  setCentralWidget(scroller);
  // The window is the client area plus the menu bar; the menu bar folds its items behind an
  // extension button rather than widen a window narrower than itself. An image larger than the
  // screen is shown in a client area that fits it, with scroll bars.
  const auto menuHeightAt = [this](int width) {
    const int height = menuBar()->heightForWidth(width);
    return height > 0 ? height : menuBar()->sizeHint().height();
  };
  int menuHeight = menuHeightAt(display_.width());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize room = screen != nullptr ? screen->availableGeometry().size() -
                                             WINDOW_FRAME_ALLOWANCE - QSize(0, menuHeight)
                                       : display_.size();
  const QSize client =
      fitScrolled(display_.size(), room, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  if (client.width() < display_.width()) menuHeight = menuHeightAt(client.width());
  setFixedSize(client.width(), menuHeight + client.height());
  viewers.push_back(this);
}

ImageViewer::~ImageViewer() {
  viewers.erase(std::remove(viewers.begin(), viewers.end(), this), viewers.end());
}

void ImageViewer::saveImage() {
  const FileChoice choice = chooseFile(this, {QStringLiteral("Save Image As"), imageSaveFilters(),
                                              sharedSaveFilter, sharedSaveName,
                                              FileChooserMode::Save});
  if (!choice.accepted) return;
  if (choice.filter >= 1) sharedSaveFilter = choice.filter;
  QString name = choice.path;
  if (lacksExtension(name)) {
    const QString extension = imageSaveExtension(sharedSaveFilter);
    if (extension.isEmpty()) {
      sharedSaveName = name;
      showError(this, QStringLiteral("The filename must have an extension."));
      return;
    }
    // "hall." becomes "hall.jpg", not "hall..jpg".
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    name += extension;
  }
  sharedSaveName = name;
  if (!image_.saveImage(localPath(name).c_str())) showStatusError(this, name);
}

bool openImageViewer(const Image& image, const char* caption) {
  // The picture is made over the viewer's own copy, which moves into the viewer with its buffer.
  Image copy = image;
  QImage picture = makeViewerPicture(copy);
  if (picture.isNull()) return false;
  // The viewers left when the message loop ends are destroyed then, while Qt still runs.
  static const bool closedAtExit = [] {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { closeAllImageViewers(); });
    return true;
  }();
  (void)closedAtExit;
  auto* viewer = new ImageViewer(std::move(copy), std::move(picture), QString::fromUtf8(caption));
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

const std::vector<ImageViewer*>& imageViewers() { return viewers; }

void closeAllImageViewers() {
  while (!viewers.empty()) delete viewers.back();
}

QString imageSaveName() { return sharedSaveName; }

int imageSaveFilter() { return sharedSaveFilter; }

void resetImageSaveChooser() {
  sharedSaveName.clear();
  sharedSaveFilter = INITIAL_SAVE_FILTER;
}

}  // namespace vorn
