/*
 * Checks the about box in two ways: built without being shown, where its parts are looked up by
 * object name, and run modally, where a handler presses OK.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/ids.h"
#include "testing/modal.h"

namespace vorn {
namespace {

TEST(AboutBox, ApplicationBoxHasItsCaptionIconTextAndOk) {
  const auto box = makeAboutBox(AboutBox::Application, nullptr);
  EXPECT_EQ(box->objectName(), "121");
  EXPECT_EQ(box->windowTitle(), "About VORN rador");
  const QLabel* icon = findById<QLabel>(box.get(), IDI_LARGE_ICON);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
  const QLabel* text = box->findChild<QLabel*>(QStringLiteral("text"));
  ASSERT_NE(text, nullptr);
  const QStringList lines = text->text().split('\n');
  EXPECT_EQ(lines.first(), "VORN rador");
  EXPECT_EQ(lines.last(), "July 2004");
  // Qt::AlignCenter combines a horizontal and a vertical flag, so the horizontal one is tested by
  // itself.
  EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
  const auto* ok = findById<QPushButton>(box.get(), IDC_OK);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
}

TEST(AboutBox, OkEndsIt) {
  QWidget owner;
  QString title;
  // Registered before the box is shown, because showAboutBox does not return until the handler has
  // pressed OK.
  testing::whenModalOpens([&](QWidget* modal) {
    title = modal->windowTitle();
    EXPECT_EQ(modal->parentWidget(), &owner);
    findById<QPushButton>(modal, IDC_OK)->click();
  });
  showAboutBox(AboutBox::Application, &owner);
  EXPECT_EQ(title, "About VORN rador");
}

}  // namespace
}  // namespace vorn
