// Every option dialog on a small screen: it opens within the screen, OK and Cancel in sight
// as the screen shows them, and every control can be scrolled to.
#include "app/dialog_parts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "app/ids.h"
#include "app/intermediate_results_options.h"
#include "app/tip_options.h"
#include "app/vanishing_point_options.h"
#include "core/settings.h"
#include "testing/screen_grab.h"

namespace vorn {
namespace {

// A 1366 x 768 screen with a panel of 32 pixels.
constexpr QSize SMALL_SCREEN(1366, 768);
constexpr QSize SMALL_SCREEN_FREE(1366, 736);
constexpr QSize LARGE_SCREEN_FREE(1920, 1050);

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
};

const DialogCase DIALOGS[] = {
    {"vanishing points", [] { return std::make_unique<VanishingPointOptionsDialog>(); }},
    {"tour into the picture", [] { return std::make_unique<TipOptionsDialog>(); }},
    {"intermediate results", [] { return std::make_unique<IntermediateResultsDialog>(); }},
};

QScrollArea* scroller(QDialog& dialog) { return dialog.findChild<QScrollArea*>(); }

TEST(OptionDialogs, EachFitsASmallScreenWithOkAndCancelInSight) {
  setSettings(Settings{});
  for (const DialogCase& c : DIALOGS) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QDialog> dialog = c.make();
    sizeDialogForScreen(dialog.get(), SMALL_SCREEN_FREE);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The dialog could be made that small, and with its frame it is within the screen.
    EXPECT_LE(dialog->width() + WINDOW_FRAME_ALLOWANCE.width(), SMALL_SCREEN.width());
    EXPECT_LE(dialog->height() + WINDOW_FRAME_ALLOWANCE.height(), SMALL_SCREEN_FREE.height());

    for (int id : {IDC_OK, IDC_CANCEL}) {
      auto* button = findById<QAbstractButton>(dialog.get(), id);
      ASSERT_NE(button, nullptr) << id;
      const QRect at(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(dialog->rect().contains(at)) << id;
      // The screen shows the whole button as it draws itself.
      EXPECT_EQ(testing::grabOnScreen(button), button->grab().toImage().convertToFormat(
                                                   QImage::Format_RGB32))
          << id;
    }

    // Every control can be brought into view.
    QScrollArea* area = scroller(*dialog);
    ASSERT_NE(area, nullptr);
    for (QWidget* control : area->widget()->findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(control) == nullptr &&
          qobject_cast<QAbstractButton*>(control) == nullptr &&
          qobject_cast<QSlider*>(control) == nullptr &&
          qobject_cast<QComboBox*>(control) == nullptr) {
        continue;
      }
      if (!control->isVisibleTo(dialog.get())) continue;
      // Scrolled so that the control comes as near the view's top-left corner as it can.
      const QPoint inBody = control->mapTo(area->widget(), QPoint(0, 0));
      area->horizontalScrollBar()->setValue(inBody.x());
      area->verticalScrollBar()->setValue(inBody.y());
      QCoreApplication::processEvents();
      const QRect inViewport(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(area->viewport()->rect().contains(inViewport))
          << control->objectName().toStdString();
    }
  }
}

TEST(OptionDialogs, OnALargeScreenNothingScrolls) {
  for (const DialogCase& c : DIALOGS) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QDialog> dialog = c.make();
    sizeDialogForScreen(dialog.get(), LARGE_SCREEN_FREE);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_FALSE(scroller(*dialog)->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroller(*dialog)->horizontalScrollBar()->isVisible());
  }
}

}  // namespace
}  // namespace vorn
