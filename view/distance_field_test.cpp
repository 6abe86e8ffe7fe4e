// Tests of the distance fields: the typing rule (digits with one point, no sign, eight
// characters), the "%.1f" settling on leaving, and the C decimal point in any locale.
#include "view/distance_field.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "testing/temp_dir.h"
#include "view/distance_text.h"

namespace vorn {
namespace {

TEST(DistanceText, DigitsWithAtMostOnePoint) {
  for (const char* good : {"", "12", "12.5", ".5", "5.", "00012345"}) {
    EXPECT_TRUE(isDistanceText(good)) << good;
  }
  for (const char* bad : {"1.2.", "-1", "+1", "1e5", " 1", "1,5", ".."}) {
    EXPECT_FALSE(isDistanceText(bad)) << bad;
  }
}

TEST(DistanceText, SettlingKeepsOneDecimal) {
  struct Case {
    const char* typed;
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"7.26", "7.3", 7.3f}, {"12.5", "12.5", 12.5f}, {"", "0.0", 0.0f},
      {".", "0.0", 0.0f},    {"5.", "5.0", 5.0f},     {".04", "0.0", 0.0f},
      {"7.25", "7.2", 7.2f},  // 7.25 is exact in binary: printf rounds the tie to even
      {"-5.0", "-5.0", -5.0f}, {" +3.5x", "3.5", 3.5f}, {"abc", "0.0", 0.0f},
      {"123456789.96", "123456790.0", 123456790.0f},
  };
  for (const Case& c : cases) {
    const SettledDistance settled = settleDistance(c.typed);
    EXPECT_EQ(settled.text, c.text) << c.typed;
    EXPECT_EQ(settled.value, c.value) << c.typed;
  }
}

// Builds a German locale (decimal comma) into a temporary folder; false when that cannot be done.
bool useCommaLocale(const std::filesystem::path& folder) {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", folder.c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

TEST(DistanceText, DecimalPointWhateverTheLocale) {
  testing::TempDir folder;
  if (!useCommaLocale(folder.path())) GTEST_SKIP() << "no decimal-comma locale available";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is in force
  EXPECT_EQ(formatDistance(7.26), "7.3");
  EXPECT_EQ(settleDistance("12.75").value, 12.8f);
  EXPECT_EQ(leadingDecimalNumber("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, "C");
}

// A field in a shown window. The focus leaves it through the event a focus change sends, so that
// other windows on the same display cannot take the activation away in the middle of a test.
struct DistanceFieldTest : ::testing::Test {
  QWidget window;
  DistanceField* field = new DistanceField(&window);
  float left = -1.0f;
  int leaves = 0;

  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    field->setLeaveHandler([this](float value) {
      left = value;
      ++leaves;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->clear();
  }
  void leave(Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &out);
  }
};

TEST_F(DistanceFieldTest, TypedValueIsStoredOnLeaving) {
  QTest::keyClicks(field, "12.5");
  EXPECT_EQ(field->text(), "12.5");
  EXPECT_EQ(leaves, 0);
  leave();
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(left, 12.5f);
  EXPECT_EQ(field->text(), "12.5");
  // A context menu borrows the focus without leaving the field.
  leave(Qt::PopupFocusReason);
  EXPECT_EQ(leaves, 1);
}

TEST_F(DistanceFieldTest, ASecondPointIsTakenBackAndEmptiesTheUndoHistory) {
  QTest::keyClicks(field, "1.2.3");
  EXPECT_EQ(field->text(), "1.23");
  QTest::keyClicks(field, ".");
  EXPECT_EQ(field->text(), "1.23");
  EXPECT_FALSE(field->isUndoAvailable());
}

TEST_F(DistanceFieldTest, NoSignOrLetterCanBeTyped) {
  QTest::keyClicks(field, "-4");
  EXPECT_EQ(field->text(), "4");
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClicks(field, "+x");
  EXPECT_EQ(field->text(), "4");
  // The cursor stays where the refused key was typed.
  QTest::keyClicks(field, "3");
  EXPECT_EQ(field->text(), "34");
}

// A refused key leaves the selection as it was, so what is typed next replaces it: "-5" typed
// over a selected "7.3" shows 5, not 7.35.
TEST_F(DistanceFieldTest, ARefusedKeyKeepsTheSelectionToTypeOver) {
  field->setFocus(Qt::MouseFocusReason);
  field->showDistance(7.3f);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, "-5");
  EXPECT_EQ(field->text(), "5");
  // Selected backwards (the cursor at its start) and part of the text.
  field->showDistance(12.5f);
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClicks(field, "+9");
  EXPECT_EQ(field->text(), "129");
  field->showDistance(3.0f);
  field->setSelection(3, -3);
  QTest::keyClicks(field, "x");
  EXPECT_EQ(field->selectedText(), "3.0");
  EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(DistanceFieldTest, AtMostEightCharactersCanBeTyped) {
  QTest::keyClicks(field, "123456789");
  EXPECT_EQ(field->text(), "12345678");
}

TEST_F(DistanceFieldTest, LeavingRoundsToOneDecimalAndEmptyStoresZero) {
  QTest::keyClicks(field, "7.26");
  leave();
  EXPECT_EQ(left, 7.3f);
  EXPECT_EQ(field->text(), "7.3");
  field->clear();
  leave(Qt::MouseFocusReason);
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(field->text(), "0.0");
}

TEST_F(DistanceFieldTest, ALongOrNegativeShownValueSurvivesLeaving) {
  // 123456789 is 123456792 in single precision: eleven characters, more than can be typed.
  field->showDistance(123456789.0f);
  EXPECT_EQ(field->text(), "123456792.0");
  leave();
  EXPECT_EQ(left, 123456792.0f);
  field->showDistance(-5.0f);
  leave();
  EXPECT_EQ(left, -5.0f);
  EXPECT_EQ(field->text(), "-5.0");
}

}  // namespace
}  // namespace vorn
