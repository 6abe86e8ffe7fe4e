/*
 * Drives the options dialog through its real widgets and checks what it shows and what reaches the
 * global settings. A fixture resets those settings around each test, builds the dialog and looks
 * its controls up by id. The cases cover loading, clamping on leaving, the slider's powers of two,
 * storing with OK or Enter against discarding with Cancel, agreement with the settings table, and
 * the result of the modal run.
 */
#include "app/tip_options.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/ids.h"
#include "app/number_text.h"
#include "core/settings.h"
#include "core/settings_table.h"
#include "testing/modal.h"
#include "testing/widget_driving.h"

namespace vorn {
namespace {

using testing::leave;
using testing::typeOver;

class TipOptions : public ::testing::Test {
 protected:
  // Settings are global to the process, so they are reset before and after each test to keep a
  // stored value from leaking into the next.
  void SetUp() override { setSettings(Settings{}); }
  void TearDown() override { setSettings(Settings{}); }
  void open() {
    // May be called again within a test: the new dialog loads the settings as they are then,
    // replaces the old one, and the control pointers below are looked up afresh because the old
    // ones dangle.
    dialog = std::make_unique<TipOptionsDialog>();
    ASSERT_TRUE(testing::showActive(dialog.get()));
    fov = findById<QLineEdit>(dialog.get(), IDC_FIELD_OF_VIEW);
    size = findById<QLineEdit>(dialog.get(), IDC_MAX_TEXTURE_SIZE);
    slider = findById<QSlider>(dialog.get(), IDC_MAX_TEXTURE_SLIDER);
    ASSERT_TRUE(fov && size && slider);
  }
  void click(int id) { QTest::mouseClick(findById<QPushButton>(dialog.get(), id), Qt::LeftButton); }

  std::unique_ptr<TipOptionsDialog> dialog;
  QLineEdit* fov = nullptr;
  QLineEdit* size = nullptr;
  QSlider* slider = nullptr;
};

TEST_F(TipOptions, OpensOnTheSettings) {
  open();
  EXPECT_EQ(dialog->windowTitle(), "Tour Into the Picture options");
  EXPECT_EQ(fov->text(), "48.0");
  EXPECT_EQ(size->text(), "1024");
  EXPECT_TRUE(size->isReadOnly());
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(slider->minimum(), 6);
  EXPECT_EQ(slider->maximum(), 12);
  EXPECT_EQ(slider->pageStep(), 1);

  // A size that is not a power of two stands at its logarithm rounded down.
  setMaxTextureSize(1000);
  open();
  EXPECT_EQ(size->text(), "1000");
  EXPECT_EQ(slider->value(), 9);
}

TEST_F(TipOptions, FieldOfViewIsClampedWhenLeft) {
  open();
  // 60.25 is exact in binary, a tie that is shown as 60.2. Of 123456 the leading five characters
  // are read, and 12345 is clamped to 179.
  const std::pair<const char*, const char*> cases[] = {
      {"200", "179.0"}, {"0.5", "1.0"}, {"60.25", "60.2"}, {"", "1.0"}, {"x", "1.0"}, {"123456", "179.0"}};
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    typeOver(fov, typed);
    leave(fov);
    EXPECT_EQ(fov->text(), shown);
  }
}

TEST_F(TipOptions, SliderChoosesThePowerOfTwo) {
  open();
  slider->setValue(6);
  EXPECT_EQ(size->text(), "64");
  // One page step moves from position 6 to 7, hence 128.
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(size->text(), "128");
  slider->setValue(12);
  EXPECT_EQ(size->text(), "4096");
  typeOver(fov, "35.5");
  click(IDC_OK);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(maxTextureSize(), 4096);
  EXPECT_EQ(fieldOfView(), 35.5f);
}

TEST_F(TipOptions, EnterStoresTheFieldUnclampedCancelStoresNothing) {
  open();
  typeOver(fov, "500");
  // Enter accepts while the field still has the focus, so the clamp on leaving has not run and 500
  // is stored whole.
  QTest::keyClick(fov, Qt::Key_Return);
  EXPECT_EQ(fieldOfView(), 500.0f);

  // The first half stored 500, so the defaults must come back before Cancel can be checked against
  // 48 and 1024.
  setSettings(Settings{});
  open();
  typeOver(fov, "90");
  slider->setValue(7);
  click(IDC_CANCEL);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(fieldOfView(), 48.0f);
  EXPECT_EQ(maxTextureSize(), 1024);
}

// The field and the slider hold their settings to the bounds of the settings table; the
// largest number the field takes, stored with Enter, is the largest a project may hold.
TEST_F(TipOptions, FieldAndSliderKeepTheSettingsTableBounds) {
  constexpr const SettingRule& view = settingRule("fieldOfView");
  constexpr const SettingRule& texture = settingRule("maxTextureSize");
  open();
  typeOver(fov, "0");
  leave(fov);
  EXPECT_EQ(fov->text().toStdString(), formatFixed(float(view.range.low), 1));
  const QString largest = QString::number(view.stored.high, 'f', 0);
  typeOver(fov, largest);
  leave(fov);
  EXPECT_EQ(fov->text().toStdString(), formatFixed(float(view.range.high), 1));
  // The extra 9 must fall beyond the characters read, leaving the largest storable number.
  typeOver(fov, largest + "9");
  QTest::keyClick(fov, Qt::Key_Return);
  EXPECT_EQ(fieldOfView(), view.stored.high);

  for (const bool lowEnd : {true, false}) {
    open();
    slider->setValue(lowEnd ? slider->minimum() : slider->maximum());
    click(IDC_OK);
    EXPECT_EQ(maxTextureSize(), lowEnd ? texture.range.low : texture.range.high);
  }
}

TEST_F(TipOptions, ModalRunAnswersOneForOkAndZeroForCancel) {
  // The click is arranged first because showTipOptions blocks until the dialog closes.
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_OK)->click(); });
  EXPECT_EQ(showTipOptions(nullptr), 1);
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_CANCEL)->click(); });
  EXPECT_EQ(showTipOptions(nullptr), 0);
}

}  // namespace
}  // namespace vorn
