/*
 * Checks the pictures made for viewers and the viewer windows themselves. The first tests call
 * makeDisplayCopy and makeViewerPicture on small synthetic images and compare exact pixel values;
 * the later ones open real windows and drive them by menu command, key and screen grab. The list
 * of viewers and the save chooser's name and filter are shared by the whole module, so a fixture
 * resets them around each window test. Choosers and message boxes are scripted: a test queues its
 * answer, triggers the command, then inspects what was recorded. A viewer closed by the user is
 * deleted later, so settle has to run before the list is checked.
 */
#include "app/image_viewer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/dialog_parts.h"
#include "app/display_copy.h"
#include "app/ids.h"
#include "core/atomic_file.h"
#include "core/callbacks.h"
#include "core/status.h"
#include "testing/image_fixtures.h"
#include "testing/modal.h"
#include "testing/screen_grab.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_dir.h"
#include "testing/widget_driving.h"

namespace vorn {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;

// Multiplying by 0x010203 gives the three channels different values, so swapped channels or
// shifted pixels show up as mismatches. Pixel (1, 0) gives 37 * 0x010203 = 0x254A6F. The mask
// leaves bits 24 to 31 at 0, as the display copy has them for RGB images.
std::uint32_t pixelColour(std::uint32_t x, std::uint32_t y) { return (x * 37 + y * 11) * 0x010203u & 0xFFFFFF; }

// A one-byte image of `bits` bits whose pixels are the given indices, with a palette of
// `entries` entries (4 bytes each when withAlpha) where entry i is (i, 2i, 3i, 255 - i).
Image paletteImage(std::uint8_t bits, std::vector<std::uint8_t> indices, bool withAlpha) {
  // The image is a single row, one pixel wide for each index given.
  Image image(std::uint32_t(indices.size()), 1, bits);
  for (std::size_t x = 0; x < indices.size(); ++x) image.rows[0][x] = indices[x];
  // The number of entries follows from the bit depth, not from the indices, so a caller can pass
  // indices past the palette: a 4-bit image has 16 entries, and index 200 has none.
  const std::uint32_t entries = image.paletteEntries();
  const std::uint32_t size = withAlpha ? 4 : 3;
  image.paletteHasAlpha = withAlpha;
  image.palette.reset(new std::uint8_t[entries * size]);
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::uint8_t* entry = image.palette.get() + i * size;
    // The products wrap at 256: entry 255 holds 255, 510 - 256 = 254 and 765 - 512 = 253.
    entry[0] = std::uint8_t(i), entry[1] = std::uint8_t(2 * i), entry[2] = std::uint8_t(3 * i);
    if (withAlpha) entry[3] = std::uint8_t(255 - i);
  }
  return image;
}

// Reads the stored 32-bit word, alpha included. QImage::pixel would not do, because it reports
// every Format_RGB32 pixel as opaque. Valid only for images with 32-bit pixels.
QRgb rawPixel(const QImage& image, int x, int y) {
  return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// The colour a picture puts on the screen, where alpha is never drawn.
QRgb shownColour(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Pictures of every layout a viewer draws: gray levels, a one-bit map, palettes of 3- and
// 4-byte entries with stray indices, RGB rows of a width that is no multiple of 4, RGBA.
std::vector<std::pair<const char*, Image>> everyLayout() {
  std::vector<std::pair<const char*, Image>> images;
  images.emplace_back("gray", testing::makeGrayImage(13, 7, [](std::uint32_t x, std::uint32_t y) {
                        return std::uint8_t(x * 19 + y * 7);
                      }));
  Image binary(9, 3, 1);
  // Even a one-bit image stores one byte per pixel, so 9 x 3 pixels are 27 bytes. Columns 0, 3 and
  // 6 of each row get index 1.
  for (std::uint32_t i = 0; i < 27; ++i) binary.pixels[i] = std::uint8_t(i % 3 == 0);
  images.emplace_back("one bit", std::move(binary));
  images.emplace_back("palette", paletteImage(8, {0, 1, 85, 255, 3}, false));
  // Indices 16 and 200 lie past the 16 entries of a 4-bit palette and have to come out black in
  // both kinds of picture.
  images.emplace_back("palette with alpha", paletteImage(4, {15, 16, 200, 1}, true));
  images.emplace_back("rgb", testing::makeRgbImage(7, 5, pixelColour));
  Image rgba(3, 2, 32);
  // Covers the 3 * 2 * 4 bytes of the image. Alpha takes different values from pixel to pixel, so
  // a picture that let alpha affect the colours would be noticed.
  for (std::uint32_t i = 0; i < 24; ++i) rgba.pixels[i] = std::uint8_t(37 * i);
  images.emplace_back("rgba", std::move(rgba));
  return images;
}

// The viewer's picture shows the display copy's colours, over the image's own bytes for one-
// and three-byte pixels (no second copy of a picture is held).
TEST(ViewerPicture, ShowsTheDisplayCopysColoursOverTheImagesBytes) {
  for (const auto& [name, image] : everyLayout()) {
    SCOPED_TRACE(name);
    const QImage copy = makeDisplayCopy(image);
    const QImage picture = makeViewerPicture(image);
    ASSERT_EQ(picture.size(), copy.size());
    for (int y = 0; y < copy.height(); ++y) {
      for (int x = 0; x < copy.width(); ++x)
        EXPECT_EQ(shownColour(picture, x, y), shownColour(copy, x, y)) << x << "," << y;
    }
    // Equal addresses prove that no second buffer was made. Four-byte pixels are left out because
    // their picture is a converted copy. constBits is needed here, since bits() could detach the
    // QImage and return a new buffer.
    if (image.bytesPerPixel != 4) {
      EXPECT_EQ(picture.constBits(), image.pixels.get());
    }
  }
  // Drops any status left by the calls above, so that the one read below belongs to the refused
  // image.
  takeStatus();
  EXPECT_TRUE(makeViewerPicture(Image(3, 3, 16)).isNull());
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);
}

TEST(DisplayCopy, RgbPixelsHaveAlphaZeroAndDrawOpaque) {
  const Image image = testing::makeRgbImage(5, 4, pixelColour);
  const QImage copy = makeDisplayCopy(image);
  // The format is asserted first because rawPixel reads the rows as 32-bit words.
  ASSERT_EQ(copy.format(), QImage::Format_RGB32);
  ASSERT_EQ(copy.size(), QSize(5, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(rawPixel(copy, x, y), pixelColour(x, y));
  }
}

TEST(DisplayCopy, RgbaPixelsKeepTheirAlpha) {
  Image image(2, 1, 32);
  // Bytes are in the order red, green, blue, alpha. 10, 20, 30, 0 becomes 0x000A141E, and 200,
  // 100, 50, 128 becomes 0x80C86432: alpha is kept in the word although it is never drawn.
  const std::uint8_t pixels[] = {10, 20, 30, 0, 200, 100, 50, 128};
  std::memcpy(image.pixels.get(), pixels, sizeof pixels);
  const QImage copy = makeDisplayCopy(image);
  EXPECT_EQ(rawPixel(copy, 0, 0), 0x000A141Eu);
  EXPECT_EQ(rawPixel(copy, 1, 0), 0x80C86432u);
}

TEST(DisplayCopy, PaletteImagesGoThroughThePaletteAndNeverPastIt) {
  // 3-byte entries: alpha 0.
  const QImage rgb = makeDisplayCopy(paletteImage(8, {0, 1, 85, 255}, false));
  EXPECT_EQ(rawPixel(rgb, 0, 0), 0x00000000u);
  EXPECT_EQ(rawPixel(rgb, 1, 0), 0x00010203u);
  // Entry 85 is (85, 170, 255), the bytes 55, AA and FF.
  EXPECT_EQ(rawPixel(rgb, 2, 0), 0x0055AAFFu);
  EXPECT_EQ(rawPixel(rgb, 3, 0), 0x00FFFEFDu);
  // 4-byte entries: their alpha goes to bits 24 to 31.
  const QImage rgba = makeDisplayCopy(paletteImage(8, {1, 85}, true));
  // The alpha of entry 1 is 255 - 1 = 254, hence FE in the top byte.
  EXPECT_EQ(rawPixel(rgba, 0, 0), 0xFE010203u);
  EXPECT_EQ(rawPixel(rgba, 1, 0), 0xAA55AAFFu);
  // A 4-bit image has 16 entries: an index beyond them shows black.
  const QImage stray = makeDisplayCopy(paletteImage(4, {15, 16, 200}, true));
  // Index 15 is the last valid one: alpha 240, then 15, 30 and 45. Index 16, the next pixel,
  // already gives 0 in all four bytes.
  EXPECT_EQ(rawPixel(stray, 0, 0), 0xF00F1E2Du);
  EXPECT_EQ(rawPixel(stray, 1, 0), 0u);
  EXPECT_EQ(rawPixel(stray, 2, 0), 0u);
  // A gray image with the gray ramp.
  const QImage gray = makeDisplayCopy(
      testing::makeGrayImage(3, 1, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x * 100); }));
  EXPECT_EQ(rawPixel(gray, 2, 0), 0x00C8C8C8u);
}

TEST(DisplayCopy, UnsupportedLayoutsAreRefusedWithStatus6) {
  takeStatus();
  const Image twoBytes(3, 3, 16);
  EXPECT_TRUE(makeDisplayCopy(twoBytes).isNull());
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);
  const Image empty(0, 3, 24);
  // Cleared after the empty image is built, so a status set while building it cannot pass for the
  // one expected from makeDisplayCopy.
  takeStatus();
  EXPECT_TRUE(makeDisplayCopy(empty).isNull());
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);
  Image noPalette(2, 1, 8);
  // A missing palette is not a reason to refuse the image: it counts as having no entries, so
  // index 7 is past the end and draws black.
  noPalette.palette.reset();
  noPalette.rows[0][0] = noPalette.rows[0][1] = 7;
  const QImage black = makeDisplayCopy(noPalette);
  EXPECT_EQ(rawPixel(black, 0, 0), 0u);
}

// Gives each window test an empty viewer list, the chooser's starting state and scripted dialogs.
// Its helpers hide the lookup of the newest viewer, of commands by number and of files in the
// test's folder.
class ImageViewers : public ::testing::Test {
 protected:
  // An earlier test may have left viewers open or a name and filter chosen, since both are module
  // state. The status is taken last, so that nothing from the clean-up remains in it.
  void SetUp() override {
    closeAllImageViewers();
    resetImageSaveChooser();
    takeStatus();
  }
  // The save chooser moves the working directory to the folders of the test.
  void TearDown() override {
    closeAllImageViewers();
    QDir::setCurrent(workingDirectory);
  }

  // The constructor appends each viewer to the list, so the newest is at the back. Gives nullptr
  // when the image is refused.
  static ImageViewer* open(const Image& image, const char* caption = "Image 1 : original") {
    if (!openImageViewer(image, caption)) return nullptr;
    return imageViewers().back();
  }
  static QAction* command(ImageViewer* viewer, int id) {
    return findById<QAction>(viewer, id);
  }
  // Lets closed viewers finish their destruction.
  static void settle() {
    // Closing a viewer only schedules its deletion, because it has WA_DeleteOnClose. processEvents
    // does not carry out deferred deletions by itself, so they are sent explicitly, for all
    // objects, before the remaining events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  static QString file(const TempDir& dir, const char* name) {
    return QString::fromStdString(dir.file(name));
  }

  ScriptedDialogs dialogs;
  // Read when the fixture is constructed, before a test can move the working directory.
  const QString workingDirectory = QDir::currentPath();
};

TEST_F(ImageViewers, ClientAreaIsExactlyTheImageSize) {
  // The 1 pixel wide image is far narrower than the menu's items; the window has to keep the
  // image's width all the same.
  for (const QSize size : {QSize(640, 480), QSize(4, 4), QSize(1, 300)}) {
    SCOPED_TRACE(size.width());
    ImageViewer* viewer = open(Image(std::uint32_t(size.width()), std::uint32_t(size.height()), 24));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    EXPECT_EQ(viewer->imageArea()->size(), size);
    // Read from the exposed window, when the layout has given the menu bar its final height.
    const int menuHeight = viewer->menuBar()->height();
    EXPECT_EQ(viewer->imageArea()->mapTo(viewer, QPoint(0, 0)), QPoint(0, menuHeight));
    EXPECT_EQ(viewer->size(), QSize(size.width(), menuHeight + size.height()));
    EXPECT_EQ(viewer->minimumSize(), viewer->maximumSize());  // no resizing
    EXPECT_FALSE(viewer->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->parentWidget(), nullptr);
  }
}

// A picture larger than the screen opens in a window that fits the screen, scrolled; what the
// screen shows is the picture's top-left corner, one to one.
TEST_F(ImageViewers, ALargerPictureThanTheScreenIsScrolled) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    QSize image;
    bool across, down;
  };
  // The flags say which scroll bars have to appear. The first case needs a screen narrower than
  // 4096 pixels; the other two are derived from the screen's own size.
  const Case cases[] = {{{4096, 64}, true, false},
                        {{200, screen.height() + 500}, false, true},
                        {{screen.width() * 2, screen.height() * 2}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image.width());
    const Image image = testing::makeRgbImage(std::uint32_t(c.image.width()),
                                              std::uint32_t(c.image.height()), pixelColour);
    ImageViewer* viewer = open(image);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    // frameGeometry includes the title bar and borders, so this also checks that enough room was
    // set aside for the window frame.
    EXPECT_TRUE(screen.contains(viewer->frameGeometry())) << viewer->frameGeometry().width();
    EXPECT_EQ(viewer->imageArea()->size(), c.image);
    auto* scroller = qobject_cast<QScrollArea*>(viewer->centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->horizontalScrollBar()->isVisible(), c.across);
    EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), c.down);
    // Nothing of the picture is hidden for want of a scroll bar.
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(),
              std::max(0, c.image.width() - scroller->viewport()->width()));
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(),
              std::max(0, c.image.height() - scroller->viewport()->height()));
    const QImage shown = testing::grabOnScreen(scroller->viewport());
    // The view starts unscrolled, so a point in the viewport is the same point in the image. The
    // last point lies in the rightmost visible column, where a scaled picture would be off the
    // most.
    for (const QPoint at : {QPoint(0, 0), QPoint(37, 21), QPoint(shown.width() - 1, 5)}) {
      EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, pixelColour(at.x(), at.y())) << at.x();
    }
    // Closed and destroyed before the next case, so that no earlier window can cover the one being
    // grabbed.
    viewer->close();
    settle();
  }
  // The sizes themselves: the picture when it fits, else the room with the bars it needs.
  EXPECT_EQ(fitScrolled({640, 480}, {1000, 700}, 15), QSize(640, 480));
  // The image fits, though not with a 15 pixel bar added: room for bars is taken only when one is
  // needed.
  EXPECT_EQ(fitScrolled({990, 690}, {1000, 700}, 15), QSize(990, 690));
  // The width is cut to 1000, and the horizontal bar this calls for adds 15 to the height: 100 +
  // 15 = 115.
  EXPECT_EQ(fitScrolled({2000, 100}, {1000, 700}, 15), QSize(1000, 115));
  // The height alone would fit, but 690 + 15 = 705 is more than 700. The horizontal bar thus makes
  // a vertical one necessary, and both sides take the whole room.
  EXPECT_EQ(fitScrolled({2000, 690}, {1000, 700}, 15), QSize(1000, 700));
  EXPECT_EQ(fitScrolled({100, 2000}, {1000, 700}, 15), QSize(115, 700));
}

TEST_F(ImageViewers, DrawsTheDisplayCopyOpaqueOneToOne) {
  Image rgba(3, 2, 32);
  for (std::uint32_t i = 0; i < 6; ++i) {
    std::uint8_t* p = rgba.pixels.get() + 4 * i;
    // Alpha 0 would make the pixels vanish if it were honoured. The colours stay within a byte:
    // for i = 5, red is 200 and blue is 105.
    p[0] = std::uint8_t(40 * i), p[1] = 200, p[2] = std::uint8_t(255 - 30 * i), p[3] = 0;
  }
  for (const Image* image : {&rgba}) {
    ImageViewer* viewer = open(*image);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    const QImage shown = viewer->imageArea()->grab().toImage();
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(shown.pixel(i % 3, i / 3) & 0xFFFFFF, QRgb(40 * i << 16 | 200 << 8 | (255 - 30 * i)));
  }
  const Image rgb = testing::makeRgbImage(7, 5, pixelColour);
  ImageViewer* viewer = open(rgb);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  const QImage shown = viewer->imageArea()->grab().toImage();
  for (int y = 0; y < 5; ++y) {
    // The grabbed picture reports opaque pixels, hence the FF on top. Rows of 7 * 3 = 21 bytes
    // also show that the row length is passed on correctly, since a wrong one would skew every row
    // after the first.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(shown.pixel(x, y), 0xFF000000u | pixelColour(x, y));
  }
}

// What the screen shows of a viewer of each layout is the display copy's colours.
TEST_F(ImageViewers, TheScreenShowsTheDisplayCopysColours) {
  for (const auto& [name, image] : everyLayout()) {
    SCOPED_TRACE(name);
    ImageViewer* viewer = open(image);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    // Taken from the screen rather than with grab(), which renders the widget off screen, so this
    // covers what the user really sees.
    const QImage shown = testing::grabOnScreen(viewer->imageArea());
    const QImage copy = makeDisplayCopy(image);
    ASSERT_EQ(shown.size(), copy.size());
    for (int y = 0; y < copy.height(); ++y) {
      for (int x = 0; x < copy.width(); ++x)
        EXPECT_EQ(shownColour(shown, x, y), shownColour(copy, x, y)) << x << "," << y;
    }
    viewer->close();
    settle();
  }
}

TEST_F(ImageViewers, CaptionMenuAndKeys) {
  ImageViewer* viewer = open(Image(8, 8, 24), "Image 2 : Thresholded edges");
  EXPECT_EQ(viewer->windowTitle(), "Image 2 : Thresholded edges");
  EXPECT_EQ(viewer->menuBar()->objectName(), "101");
  const QList<QAction*> bar = viewer->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[0]->text(), "&File");
  EXPECT_EQ(bar[1]->text(), "&About");
  // About is an action placed directly on the bar, not a menu, so its number is found on the bar's
  // own entry.
  EXPECT_EQ(bar[1], command(viewer, IDM_VIEWER_ABOUT));
  const QList<QAction*> file = bar[0]->menu()->actions();
  ASSERT_EQ(file.size(), 3);
  EXPECT_EQ(file[0], command(viewer, IDM_VIEWER_SAVE_IMAGE));
  EXPECT_EQ(file[0]->text(), "&Save image");
  EXPECT_EQ(file[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_TRUE(file[1]->isSeparator());
  EXPECT_EQ(file[2], command(viewer, IDM_VIEWER_CLOSE));
  EXPECT_EQ(file[2]->text(), "&Close");
  EXPECT_EQ(file[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
}

TEST_F(ImageViewers, KeysActOnTheViewerThatHasTheFocus) {
  // A separate top-level window that has to stay open while the keys close the viewers.
  QWidget mainWindow;
  mainWindow.show();
  ImageViewer* first = open(Image(8, 8, 24));
  ImageViewer* second = open(Image(9, 9, 24));
  ASSERT_TRUE(testing::showActive(first));
  // Shortcuts go to the active window, so the viewer meant to receive the keys is activated last.
  ASSERT_TRUE(testing::showActive(second));
  QTest::keyClick(second, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.choosers.size(), 1u);  // the save chooser, cancelled
  EXPECT_EQ(dialogs.choosers[0].owner, second);

  QTest::keyClick(second, Qt::Key_Escape);
  settle();
  // Escape closed only the second viewer, and the first is still the same object.
  ASSERT_EQ(imageViewers(), std::vector<ImageViewer*>{first});
  EXPECT_TRUE(mainWindow.isVisible());

  ASSERT_TRUE(testing::showActive(first));
  QTest::keyClick(first, Qt::Key_Q, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(imageViewers().empty());
  EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(ImageViewers, UnsupportedImageOpensNothing) {
  // An unchanged count of top-level widgets shows that the image was refused before a window was
  // created, not hidden afterwards.
  const auto before = QApplication::topLevelWidgets().size();
  EXPECT_FALSE(openImageViewer(Image(4, 4, 16), "Image 1 : original"));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_OPERATION);
  EXPECT_TRUE(imageViewers().empty());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(ImageViewers, SaveNamesAndFilters) {
  TempDir dir;
  const Image image = testing::makeRgbImage(6, 4, pixelColour);
  ImageViewer* viewer = open(image);
  QAction* save = command(viewer, IDM_VIEWER_SAVE_IMAGE);
  namespace fs = std::filesystem;

  // At program start: no name offered, the Jpeg filter selected.
  dialogs.choose(file(dir, "hall"), 3);
  save->trigger();
  ASSERT_EQ(dialogs.choosers.size(), 1u);
  // This reference into the recorded choosers is used up before the next save records another one.
  const FileChooserRequest& first = dialogs.choosers[0].request;
  EXPECT_EQ(dialogs.choosers[0].owner, viewer);
  EXPECT_EQ(first.title, "Save Image As");
  EXPECT_EQ(first.mode, FileChooserMode::Save);
  EXPECT_EQ(first.filters.size(), 12u);
  EXPECT_EQ(first.initialFilter, 3);
  EXPECT_TRUE(first.initialName.isEmpty());
  EXPECT_TRUE(fs::exists(dir.file("hall.jpg")));
  EXPECT_FALSE(fs::exists(dir.file("hall")));

  // The next save offers that name and filter again; "All Files" refuses a bare name.
  dialogs.choose(file(dir, "plain"), 1);
  // Filter 1 has no extension to add, so the save stops with a message, but the bare name and the
  // filter are already remembered.
  save->trigger();
  EXPECT_EQ(dialogs.choosers[1].request.initialName, file(dir, "hall.jpg"));
  EXPECT_EQ(dialogs.choosers[1].request.initialFilter, 3);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].box.text, "The filename must have an extension.");
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  EXPECT_EQ(dialogs.messages[0].owner, viewer);
  EXPECT_FALSE(fs::exists(dir.file("plain")));

  // "All Files" with an extension writes the format the extension names.
  dialogs.choose(file(dir, "hall.png"), 1);
  save->trigger();
  // The filter is 1 because the refused save stored it before it looked at the extension.
  EXPECT_EQ(dialogs.choosers[2].request.initialFilter, 1);
  // A PNG file starts with one non-letter byte followed by "PNG", so the comparison skips the
  // first byte.
  EXPECT_EQ(testing::readFileBytes(dir.file("hall.png")).substr(1, 3), "PNG");
  Image reloaded(1, 1, 24);
  ASSERT_TRUE(reloaded.loadImage(dir.file("hall.png").c_str()));
  // PNG is lossless, so the pixels have to come back byte for byte. The reloaded image takes its
  // size from the file, not from the 1 x 1 it was built with.
  EXPECT_EQ(std::memcmp(reloaded.pixels.get(), image.pixels.get(), image.pixelBytes()), 0);

  // A name ending with a dot gets the filter's extension in place of the dot.
  dialogs.choose(file(dir, "dotted."), 4);
  save->trigger();
  EXPECT_TRUE(fs::exists(dir.file("dotted.bmp")));
  EXPECT_EQ(imageSaveFilter(), 4);

  // Cancel does nothing; a failed save shows the status message over the viewer.
  dialogs.cancelChooser();
  // A cancelled chooser returns before the shared name or filter is touched.
  save->trigger();
  dialogs.choose(file(dir, "no/such/folder.png"), 8);
  save->trigger();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].box.text,
            "Error when writing a file\n" + file(dir, "no/such/folder.png"));
  EXPECT_EQ(dialogs.messages[1].owner, viewer);
  // Showing the error message has used up the status, so a later operation does not inherit this
  // failure.
  EXPECT_EQ(peekStatus(), STATUS_OK);
}

TEST_F(ImageViewers, ASaveThatFailsOnTheWayKeepsTheFileThatWasThere) {
  TempDir dir;
  const std::string path = dir.file("hall.png");
  testing::writeFileBytes(path, "the user's picture");
  ImageViewer* viewer = open(testing::makeRgbImage(6, 4, pixelColour));
  dialogs.choose(file(dir, "hall.png"), 8);
  // The limit lets 20 bytes through, so the failure comes after writing has begun rather than on
  // opening the file.
  setWriteFailureAfterBytes(20);  // the disk fills up inside the new file
  command(viewer, IDM_VIEWER_SAVE_IMAGE)->trigger();
  // Lifted at once, ahead of the assertions, because an assertion that fails leaves the test and
  // would keep the limit in force for the tests after it.
  setWriteFailureAfterBytes(-1);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].box.text, "Error when writing a file\n" + file(dir, "hall.png"));
  EXPECT_EQ(testing::readFileBytes(path), "the user's picture");
  // Exactly one directory entry means that the broken attempt left no partial file beside the old
  // picture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ImageViewers, NameAndFilterAreSharedByAllViewers) {
  TempDir dir;
  ImageViewer* first = open(testing::makeRgbImage(2, 2, pixelColour));
  ImageViewer* second = open(testing::makeRgbImage(3, 3, pixelColour));
  // Filter 10 is the Targa row, so "shared" becomes "shared.tga", and the other viewer has to be
  // offered that completed name.
  dialogs.choose(file(dir, "shared"), 10);
  command(first, IDM_VIEWER_SAVE_IMAGE)->trigger();
  dialogs.cancelChooser();
  command(second, IDM_VIEWER_SAVE_IMAGE)->trigger();
  EXPECT_EQ(dialogs.choosers[1].request.initialName, file(dir, "shared.tga"));
  EXPECT_EQ(dialogs.choosers[1].request.initialFilter, 10);
}

TEST_F(ImageViewers, ClosingOneViewerLeavesTheOthersWithTheirOwnImages) {
  TempDir dir;
  // Each image differs in width and colour: image 3 is 3 pixels wide and 0x333333, so a viewer
  // showing another one's buffer is noticed.
  for (std::uint32_t i = 1; i <= 3; ++i) {
    // Each image lives only for the call, as the pipeline's pictures do.
    const Image image = testing::makeRgbImage(i, 2, [i](std::uint32_t, std::uint32_t) { return 0x111111u * i; });
    ASSERT_TRUE(openImageViewer(image, "Image"));
  }
  // Both pointers are taken before the middle viewer closes, because its removal from the list
  // shifts the positions after it.
  ImageViewer* first = imageViewers()[0];
  ImageViewer* third = imageViewers()[2];
  command(imageViewers()[1], IDM_VIEWER_CLOSE)->trigger();
  settle();
  ASSERT_EQ(imageViewers(), (std::vector<ImageViewer*>{first, third}));
  EXPECT_EQ(shownColour(first->picture(), 0, 0), 0x111111u);
  // Pixel (2, 1) is the last of the 3 x 2 image, so the whole buffer has to have survived.
  EXPECT_EQ(shownColour(third->picture(), 2, 1), 0x333333u);
  for (ImageViewer* viewer : {first, third}) {
    dialogs.choose(file(dir, viewer == first ? "first.png" : "third.png"), 8);
    command(viewer, IDM_VIEWER_SAVE_IMAGE)->trigger();
  }
  Image reloaded(1, 1, 24);
  ASSERT_TRUE(reloaded.loadImage(dir.file("first.png").c_str()));
  EXPECT_EQ(reloaded.width, 1u);
  EXPECT_EQ(reloaded.pixels[0], 0x11);
  ASSERT_TRUE(reloaded.loadImage(dir.file("third.png").c_str()));
  EXPECT_EQ(reloaded.width, 3u);
  EXPECT_EQ(reloaded.pixels[0], 0x33);
}

TEST_F(ImageViewers, TwoViewersOfOneImageOutliveTheCallersImage) {
  TempDir dir;
  // Connects viewers to showImage through the callback, so the images arrive by that route rather
  // than by a direct call.
  setShowImageCallback([](const Image& image, const char* caption) {
    return openImageViewer(image, caption);
  });
  {
    // Held by pointer so that the image is destroyed at the end of the block, before either viewer
    // is examined.
    auto image = std::make_unique<Image>(testing::makeRgbImage(5, 5, pixelColour));
    EXPECT_TRUE(showImage(*image, "Image 1 : Original"));
    EXPECT_TRUE(showImage(*image, "Image 1 : Original"));
  }
  // The callback is global and is removed so that showImage opens no viewers in later tests.
  setShowImageCallback({});
  ASSERT_EQ(imageViewers().size(), 2u);
  ImageViewer* kept = imageViewers()[1];
  imageViewers()[0]->close();
  settle();
  ASSERT_EQ(imageViewers(), std::vector<ImageViewer*>{kept});
  EXPECT_EQ(shownColour(kept->picture(), 4, 4), pixelColour(4, 4));
  dialogs.choose(file(dir, "kept.png"), 8);
  command(kept, IDM_VIEWER_SAVE_IMAGE)->trigger();
  Image reloaded(1, 1, 24);
  ASSERT_TRUE(reloaded.loadImage(dir.file("kept.png").c_str()));
  // Pixel 4 of a 3-byte row starts at byte 4 * 3 = 12, which is red, the colour's bits 16 to 23.
  EXPECT_EQ(reloaded.rows[4][12], std::uint8_t(pixelColour(4, 4) >> 16));
}

TEST_F(ImageViewers, AboutBoxOpensOverTheViewer) {
  ImageViewer* viewer = open(Image(8, 8, 24));
  QString title, text;
  QWidget* owner = nullptr;
  // Has to be arranged before the trigger, which does not return until the modal box closes. The
  // handler copies what it needs into locals and then clicks OK, without which the test would
  // hang.
  testing::whenModalOpens([&](QWidget* modal) {
    title = modal->windowTitle();
    owner = modal->parentWidget();
    text = modal->findChild<QLabel*>(QStringLiteral("text"))->text();
    EXPECT_NE(findById<QLabel>(modal, IDI_LARGE_ICON), nullptr);
    findById<QAbstractButton>(modal, IDC_OK)->click();
  });
  command(viewer, IDM_VIEWER_ABOUT)->trigger();
  EXPECT_EQ(title, "About VORN rador image viewer");
  EXPECT_EQ(owner, viewer);
  EXPECT_TRUE(text.startsWith("VORN rador Image Viewer\n"));
  EXPECT_TRUE(text.endsWith("\nJuly 2004"));
}

TEST_F(ImageViewers, CloseAllDestroysEveryViewer) {
  for (int i = 0; i < 3; ++i) open(Image(4, 4, 24));
  // A QPointer turns null when its object is destroyed. No settle is needed here, since
  // closeAllImageViewers deletes the viewers directly.
  QPointer<ImageViewer> watched = imageViewers()[1];
  closeAllImageViewers();
  EXPECT_TRUE(imageViewers().empty());
  EXPECT_TRUE(watched.isNull());
}

TEST_F(ImageViewers, ViewersLeftWhenTheMessageLoopEndsAreDestroyed) {
  QPointer<ImageViewer> watched = open(Image(4, 4, 24));
  open(Image(5, 5, 24));
  // Queued for the first turn of the loop, so exec starts, quits at once and emits aboutToQuit,
  // which destroys the viewers. That connection is made once, when the first viewer of the process
  // opens, and serves all later ones.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(imageViewers().empty());
  EXPECT_TRUE(watched.isNull());
}

}  // namespace
}  // namespace vorn
