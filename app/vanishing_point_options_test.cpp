/*
 * Drives the options dialog through its real controls with mouse, keyboard and slider actions,
 * then checks what the controls show and what the settings hold. The settings are shared by the
 * whole process, so the fixture puts the defaults back around each test. The dialog reads them
 * while it is constructed, so a test stores its starting values first and calls open() afterwards.
 * Edits stay in the controls until OK, which can be reached in two ways: a click takes the focus
 * from the field and so clamps it, while Enter stores the text as it stands.
 */
#include "app/vanishing_point_options.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLocale>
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

// Holds the dialog under test and shortcuts that find its controls by their ids.
class VanishingPointOptions : public ::testing::Test {
 protected:
  // Settings outlive a test, so the defaults are restored before it as well as after it; the
  // expected numbers below rely on that start.
  void SetUp() override { setSettings(Settings{}); }
  void TearDown() override { setSettings(Settings{}); }

  // Opens the dialog on the current settings, shown and active.
  void open() {
    // A second call replaces the dialog: the new one is built from the current settings, then the
    // old one is destroyed without OK. Pointers to controls of the old dialog are invalid from
    // here on.
    dialog = std::make_unique<VanishingPointOptionsDialog>();
    // A failed ASSERT leaves open() alone, not the calling test.
    ASSERT_TRUE(testing::showActive(dialog.get()));
  }
  template <class T = QLineEdit>
  T* control(int id) {
    // The type has to match the control, as a lookup of the wrong class finds nothing. A miss is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    T* widget = findById<T>(dialog.get(), id);
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  QLineEdit* field(int id) { return control<QLineEdit>(id); }
  QString text(int id) { return field(id)->text(); }
  int position(int id) { return control<QSlider>(id)->value(); }
  QCheckBox* box(int id) { return control<QCheckBox>(id); }
  // Looked up as a plain QWidget, so one helper serves fields, boxes and sliders.
  bool enabled(int id) { return control<QWidget>(id)->isEnabled(); }
  // OK clicked with the mouse: the button takes the focus first, so the field is left.
  void clickOk() { QTest::mouseClick(control<QPushButton>(IDC_OK), Qt::LeftButton); }
  void clickCancel() { QTest::mouseClick(control<QPushButton>(IDC_CANCEL), Qt::LeftButton); }

  // Owned by the fixture and empty until open() is called.
  std::unique_ptr<VanishingPointOptionsDialog> dialog;
};

TEST_F(VanishingPointOptions, OpensOnTheDefaults) {
  open();
  EXPECT_EQ(dialog->windowTitle(), "Vanishing points detection options");
  auto* filter = control<QComboBox>(IDC_EDGE_FILTER);
  ASSERT_EQ(filter->count(), 3);
  EXPECT_EQ(filter->itemText(0), "Zero-crossing pixels of the Deriche laplacian");
  EXPECT_EQ(filter->itemText(1), "Zero-crossing pixels of the simple laplacian");
  EXPECT_EQ(filter->itemText(2), "Maxima detection of gradients");
  EXPECT_EQ(filter->currentIndex(), 1);
  EXPECT_EQ(text(IDC_DERICHE_ALPHA), "1.0");
  // The alpha belongs to the Deriche filter, entry 0, and entry 1 is selected here.
  EXPECT_FALSE(enabled(IDC_DERICHE_ALPHA));
  EXPECT_FALSE(box(IDC_HYSTERESIS)->isChecked());
  EXPECT_TRUE(enabled(IDC_HYSTERESIS));
  EXPECT_FALSE(box(IDC_CHECK_NEIGHBOURS)->isChecked());
  EXPECT_TRUE(enabled(IDC_CHECK_NEIGHBOURS));
  EXPECT_EQ(text(IDC_LOW_LEVEL), "5.0");
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));  // simple thresholding without neighbours
  EXPECT_EQ(text(IDC_HIGH_LEVEL), "20.0");
  EXPECT_EQ(text(IDC_ANGLE_RESOLUTION), "256");
  // The field is disabled because the box that takes the resolution from the image width is
  // checked; it still shows a number.
  EXPECT_FALSE(enabled(IDC_ANGLE_RESOLUTION));
  EXPECT_TRUE(box(IDC_ANGLE_FROM_WIDTH)->isChecked());
  EXPECT_EQ(text(IDC_POLAR_HOUGH_THRESHOLD), "0.20");
  // The slider counts hundredths, so 0.20 is position 20.
  EXPECT_EQ(position(IDC_POLAR_HOUGH_SLIDER), 20);
  EXPECT_EQ(text(IDC_AZIMUTH_CELLS), "800");
  EXPECT_EQ(text(IDC_ELEVATION_CELLS), "600");
  EXPECT_FALSE(box(IDC_USE_LINE_CONTRIBUTIONS)->isChecked());
  EXPECT_EQ(text(IDC_FILTER_WINDOW_SIZE), "5");
  EXPECT_TRUE(field(IDC_FILTER_WINDOW_SIZE)->isReadOnly());
  // The window size is twice the position plus one, which keeps it odd: position 2 gives 5.
  EXPECT_EQ(position(IDC_FILTER_WINDOW_SLIDER), 2);
  EXPECT_EQ(text(IDC_MAX_DISTANCE), "0.040");
  EXPECT_EQ(position(IDC_MAX_DISTANCE_SLIDER), 39);  // 0.04f is just under 0.04
  EXPECT_TRUE(box(IDC_REFINED_DETECTION)->isChecked());
  EXPECT_EQ(box(IDC_REFINED_DETECTION)->text(),
            "Refined detection (line segments, orthogonal frame)");
  EXPECT_EQ(text(IDC_INFINITE_ANGLE), "1.525");
  EXPECT_EQ(position(IDC_INFINITE_ANGLE_SLIDER), 74);  // 1.525f - 1.45 is just under 0.075
  EXPECT_EQ(text(IDC_MAX_ANGLE), "6");
  EXPECT_EQ(position(IDC_MAX_ANGLE_SLIDER), 6);
  // Positions 0, 1 and 2 stand for Normal, Fast and Very Fast.
  EXPECT_EQ(position(IDC_COMPUTING_SPEED), 1);
  EXPECT_EQ(text(IDC_COMPUTING_SPEED_NAME), "Fast");
}

TEST_F(VanishingPointOptions, SlidersHaveTheirRangesAndSteps) {
  open();
  // The page step is what Page Up and Page Down move by, the line step what an arrow key moves by.
  const struct {
    int id, minimum, maximum, page, line;
  } sliders[] = {{IDC_POLAR_HOUGH_SLIDER, 0, 100, 10, 1}, {IDC_FILTER_WINDOW_SLIDER, 1, 7, 1, 1},
                 {IDC_MAX_DISTANCE_SLIDER, 0, 1000, 100, 5},
                 {IDC_INFINITE_ANGLE_SLIDER, 0, 120, 10, 1}, {IDC_MAX_ANGLE_SLIDER, 1, 89, 10, 1},
                 {IDC_COMPUTING_SPEED, 0, 2, 1, 1}};
  for (const auto& s : sliders) {
    SCOPED_TRACE(s.id);
    auto* slider = control<QSlider>(s.id);
    EXPECT_EQ(slider->minimum(), s.minimum);
    EXPECT_EQ(slider->maximum(), s.maximum);
    EXPECT_EQ(slider->pageStep(), s.page);
    EXPECT_EQ(slider->singleStep(), s.line);
  }
}

// The fields and sliders hold their settings to the bounds of the settings table: leaving a
// field clamps it into the range, the sliders end at the range's ends, and the largest number a
// field takes, stored with Enter before it is clamped, is the largest a project may hold.
TEST_F(VanishingPointOptions, FieldsAndSlidersKeepTheSettingsTableBounds) {
  // Ties a field to the rule that bounds it. A rule has two sets of bounds: range, which leaving
  // the field enforces, and stored, which is wider where a number typed and confirmed with Enter
  // may exceed the range.
  struct Field {
    int id;
    const SettingRule& rule;
    // Digits shown behind the point; 0 means the field holds an integer.
    int decimals;
  };
  // Builds the expected text from the rule's number, so a changed bound in the table needs no
  // change here.
  const auto format = [](const Field& f, double value) {
    return QString::fromStdString(f.decimals == 0 ? formatInteger(int(value))
                                                  : formatFixed(float(value), f.decimals));
  };
  // The largest number of the field, and one digit more than it takes.
  const auto nines = [](const Field& f) {
    // The added 9 makes the text one digit too long, and the field drops it. With a stored high of
    // 99, "999" is typed and a field of two characters keeps "99".
    return QString::number(f.rule.stored.high, 'f', 0) + "9";
  };
  const Field clamped[] = {
      {IDC_POLAR_HOUGH_THRESHOLD, settingRule("polarHoughThreshold"), 2},
      {IDC_AZIMUTH_CELLS, settingRule("azimuthCells"), 0},
      {IDC_ELEVATION_CELLS, settingRule("elevationCells"), 0},
      {IDC_MAX_DISTANCE, settingRule("maxDistanceFromFiniteVp"), 3},
      {IDC_INFINITE_ANGLE, settingRule("infiniteVpAngle"), 3},
      {IDC_MAX_ANGLE, settingRule("maxAngleFromInfiniteVp"), 0},
  };
  open();
  for (const Field& f : clamped) {
    SCOPED_TRACE(f.rule.name);
    // Zero lies below the low end of all six ranges, the smallest of which is 0.005.
    typeOver(field(f.id), "0");
    leave(field(f.id));
    EXPECT_EQ(text(f.id), format(f, f.rule.range.low));
    // The field accepts the large number while it is typed; it is brought down to the high end
    // when the focus leaves.
    typeOver(field(f.id), nines(f));
    leave(field(f.id));
    EXPECT_EQ(text(f.id), format(f, f.rule.range.high));
  }

  // The low level is not in this list because it could not take such a number: a keystroke that
  // brings it up to the high level, 20 by default, is taken back.
  const Field typed[] = {
      {IDC_DERICHE_ALPHA, settingRule("dericheAlpha"), 1},
      {IDC_HIGH_LEVEL, settingRule("highLevel"), 1},
      {IDC_ANGLE_RESOLUTION, settingRule("angleResolution"), 0},
      {IDC_POLAR_HOUGH_THRESHOLD, settingRule("polarHoughThreshold"), 2},
      {IDC_AZIMUTH_CELLS, settingRule("azimuthCells"), 0},
      {IDC_ELEVATION_CELLS, settingRule("elevationCells"), 0},
      {IDC_MAX_DISTANCE, settingRule("maxDistanceFromFiniteVp"), 3},
      {IDC_INFINITE_ANGLE, settingRule("infiniteVpAngle"), 3},
      {IDC_MAX_ANGLE, settingRule("maxAngleFromInfiniteVp"), 0},
  };
  for (const Field& f : typed) {
    SCOPED_TRACE(f.rule.name);
    // The previous pass stored its huge number with Enter, so the defaults have to return before
    // the next dialog is opened.
    setSettings(Settings{});
    setEdgeFilter(EdgeFilter::DERICHE_LAPLACIAN);  // the alpha field enabled
    setAngleResolution(256);                         // the resolution field enabled
    open();
    typeOver(field(f.id), nines(f));
    // Enter ends the dialog while the focus is still in the field, so the clamping seen in the
    // first loop does not happen.
    QTest::keyClick(field(f.id), Qt::Key_Return);
    EXPECT_EQ(settingValue(currentSettings(), f.rule), f.rule.stored.high);
  }

  // For these three the ends of the slider give exactly the ends of the range, with no clamping in
  // between.
  const std::pair<int, const SettingRule&> sliders[] = {
      {IDC_FILTER_WINDOW_SLIDER, settingRule("filterWindowSize")},
      {IDC_MAX_ANGLE_SLIDER, settingRule("maxAngleFromInfiniteVp")},
      {IDC_COMPUTING_SPEED, settingRule("computingSpeed")},
  };
  for (const auto& [id, rule] : sliders) {
    SCOPED_TRACE(rule.name);
    for (const bool lowEnd : {true, false}) {
      // The defaults put the sliders at 2, 6 and 1, strictly between their ends, so setValue below
      // is a real move in both passes.
      setSettings(Settings{});
      open();
      auto* slider = control<QSlider>(id);
      slider->setValue(lowEnd ? slider->minimum() : slider->maximum());
      clickOk();
      // For the window size the positions 1 and 7 become 3 and 15.
      EXPECT_EQ(settingValue(currentSettings(), rule),
                lowEnd ? rule.range.low : rule.range.high);
    }
  }
}

TEST_F(VanishingPointOptions, MovingASliderWritesItsValue) {
  open();
  // Triggers the same step a key press would, so the page and line steps take part and not just
  // the position.
  const auto move = [&](int id, QAbstractSlider::SliderAction action) {
    control<QSlider>(id)->triggerAction(action);
  };
  // The position counts thousandths above 1.45: 120 gives 1.45 + 0.120 = 1.570.
  control<QSlider>(IDC_INFINITE_ANGLE_SLIDER)->setValue(120);
  EXPECT_EQ(text(IDC_INFINITE_ANGLE), "1.570");
  control<QSlider>(IDC_INFINITE_ANGLE_SLIDER)->setValue(0);
  EXPECT_EQ(text(IDC_INFINITE_ANGLE), "1.450");
  // One page step is 10, from 20 to 30, which is 0.30.
  move(IDC_POLAR_HOUGH_SLIDER, QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(text(IDC_POLAR_HOUGH_THRESHOLD), "0.30");
  control<QSlider>(IDC_POLAR_HOUGH_SLIDER)->setValue(0);
  EXPECT_EQ(text(IDC_POLAR_HOUGH_THRESHOLD), "0.01");  // position 0 stands for the minimum
  // Position 100 would be 1.00, so the maximum of 0.99 is written instead.
  control<QSlider>(IDC_POLAR_HOUGH_SLIDER)->setValue(100);
  EXPECT_EQ(text(IDC_POLAR_HOUGH_THRESHOLD), "0.99");
  // The slider starts at 39, not 40, so a step of 5 leads to 44 and the text becomes 0.044.
  move(IDC_MAX_DISTANCE_SLIDER, QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(text(IDC_MAX_DISTANCE), "0.044");
  control<QSlider>(IDC_MAX_DISTANCE_SLIDER)->setValue(1000);
  EXPECT_EQ(text(IDC_MAX_DISTANCE), "0.995");
  control<QSlider>(IDC_FILTER_WINDOW_SLIDER)->setValue(7);
  EXPECT_EQ(text(IDC_FILTER_WINDOW_SIZE), "15");
  // A page step of 10 from the default of 6.
  move(IDC_MAX_ANGLE_SLIDER, QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(text(IDC_MAX_ANGLE), "16");
  QTest::keyClick(control<QSlider>(IDC_COMPUTING_SPEED), Qt::Key_Right);
  EXPECT_EQ(text(IDC_COMPUTING_SPEED_NAME), "Very Fast");
  control<QSlider>(IDC_COMPUTING_SPEED)->setValue(0);
  EXPECT_EQ(text(IDC_COMPUTING_SPEED_NAME), "Normal");

  clickOk();
  // OK stores the numbers the sliders wrote into the fields, including those pulled in at an end:
  // 0.99 and not 1.00 for position 100.
  EXPECT_EQ(infiniteVpAngle(), 1.45f);
  EXPECT_EQ(polarHoughThreshold(), 0.99f);
  EXPECT_EQ(maxDistanceFromFiniteVp(), 0.995f);
  EXPECT_EQ(filterWindowSize(), 15);
  EXPECT_EQ(maxAngleFromInfiniteVp(), 16);
  EXPECT_EQ(computingSpeed(), ComputingSpeed::NORMAL);
}

TEST_F(VanishingPointOptions, LeavingAFieldClampsReformatsAndMovesItsSlider) {
  open();
  // Each row gives the text typed, the text after leaving and the slider position that goes with
  // it. The position comes from the number before it is rounded for display: .375 shows as 0.38
  // but sits at 37. A number clamped to an end puts the slider at its own end, so 0.99 from "1.5"
  // is position 100. The minus in "-9" counts, since a plain 9 would have ended at 1.570. For
  // "1.5x" the number in front of the letter is used, and 1.500 - 1.45 gives position 50.
  const struct {
    int field, slider;
    const char* typed;
    const char* shown;
    int position;
  } cases[] = {
      {IDC_POLAR_HOUGH_THRESHOLD, IDC_POLAR_HOUGH_SLIDER, "1.5", "0.99", 100},
      {IDC_POLAR_HOUGH_THRESHOLD, IDC_POLAR_HOUGH_SLIDER, "0.001", "0.01", 0},  // typed "0.00"
      {IDC_POLAR_HOUGH_THRESHOLD, IDC_POLAR_HOUGH_SLIDER, ".375", "0.38", 37},
      {IDC_POLAR_HOUGH_THRESHOLD, IDC_POLAR_HOUGH_SLIDER, "abc", "0.01", 0},
      {IDC_MAX_DISTANCE, IDC_MAX_DISTANCE_SLIDER, "2", "0.995", 1000},
      {IDC_MAX_DISTANCE, IDC_MAX_DISTANCE_SLIDER, "0.1", "0.100", 100},
      {IDC_MAX_DISTANCE, IDC_MAX_DISTANCE_SLIDER, "0", "0.005", 0},
      {IDC_INFINITE_ANGLE, IDC_INFINITE_ANGLE_SLIDER, "1.57", "1.570", 120},
      {IDC_INFINITE_ANGLE, IDC_INFINITE_ANGLE_SLIDER, "-9", "1.450", 0},
      {IDC_INFINITE_ANGLE, IDC_INFINITE_ANGLE_SLIDER, "1.5x", "1.500", 50},
      {IDC_MAX_ANGLE, IDC_MAX_ANGLE_SLIDER, "0", "1", 1},
      {IDC_MAX_ANGLE, IDC_MAX_ANGLE_SLIDER, "95", "89", 89},  // two digits at most: "95"
      {IDC_MAX_ANGLE, IDC_MAX_ANGLE_SLIDER, "42", "42", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The rows share one dialog, so typing replaces what the row before left in the field.
    typeOver(field(c.field), QString::fromLatin1(c.typed));
    leave(field(c.field));
    // Clamping happens on losing the focus, so this confirms that the field really was left.
    EXPECT_FALSE(field(c.field)->hasFocus());
    EXPECT_EQ(text(c.field), c.shown);
    EXPECT_EQ(position(c.slider), c.position);
  }
}

TEST_F(VanishingPointOptions, LeavingNumberFieldsRewritesThem) {
  open();
  // The Deriche filter enables the alpha field and hysteresis enables the low level; a disabled
  // field would take no keys.
  control<QComboBox>(IDC_EDGE_FILTER)->setCurrentIndex(0);
  box(IDC_HYSTERESIS)->click();
  // Fields with a decimal are written again with one digit, and an empty alpha becomes 0.0 because
  // it has no lower clamp on leaving. The cell counts are rewritten only when they are out of
  // range: "2" and "" become 4, while "0012" reads as 12, is in range and keeps its zeros.
  const struct {
    int id;
    const char* typed;
    const char* shown;
  } cases[] = {
      {IDC_DERICHE_ALPHA, "0.75", "0.8"}, {IDC_DERICHE_ALPHA, "", "0.0"},
      {IDC_LOW_LEVEL, "3.14", "3.1"},     {IDC_HIGH_LEVEL, "07", "7.0"},
      {IDC_AZIMUTH_CELLS, "2", "4"},      {IDC_AZIMUTH_CELLS, "", "4"},
      {IDC_ELEVATION_CELLS, "3", "4"},    {IDC_ELEVATION_CELLS, "0012", "0012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    typeOver(field(c.id), QString::fromLatin1(c.typed));
    leave(field(c.id));
    EXPECT_EQ(text(c.id), c.shown);
  }
}

TEST_F(VanishingPointOptions, KeystrokesThatBreakAFieldsRuleAreTakenBack) {
  open();
  // Makes the alpha field editable.
  control<QComboBox>(IDC_EDGE_FILTER)->setCurrentIndex(0);
  QLineEdit* alpha = field(IDC_DERICHE_ALPHA);
  typeOver(alpha, "1.5.2");  // the second point is taken back
  EXPECT_EQ(alpha->text(), "1.52");
  QTest::keyClicks(alpha, ".");
  QTest::keyClick(alpha, Qt::Key_Z, Qt::ControlModifier);  // the refusal left nothing to undo
  EXPECT_EQ(alpha->text(), "1.52");
  typeOver(alpha, "12x3456789");  // letters refused, six characters at most
  EXPECT_EQ(alpha->text(), "123456");

  // Enables the low level, and from here on ties the high level to it.
  box(IDC_HYSTERESIS)->click();
  QLineEdit* low = field(IDC_LOW_LEVEL);
  low->setFocus();
  // Puts the cursor behind the last character with nothing selected, so each Backspace removes one
  // character of "5.0".
  low->end(false);
  QTest::keyClick(low, Qt::Key_Backspace);  // "5."
  QTest::keyClick(low, Qt::Key_Backspace);  // "5"
  QTest::keyClick(low, Qt::Key_Backspace);  // "" is 0, not above 0: taken back
  EXPECT_EQ(low->text(), "5");
  // Taking a keystroke back restores the cursor too, here behind the 5.
  EXPECT_EQ(low->cursorPosition(), 1);
  typeOver(low, "25");  // "2" is below the high level 20, "25" is not
  EXPECT_EQ(low->text(), "2");
  // The low level has to stay above 0 as well as below the high level.
  typeOver(low, "0");
  EXPECT_EQ(low->text(), "2");

  // The high level must stay above the low level while hysteresis is checked, above 0 else.
  QLineEdit* high = field(IDC_HIGH_LEVEL);
  // The low level is 2 by now, so "1" is refused and the old text returns whole; "3" is above 2
  // and stays.
  typeOver(high, "1");
  EXPECT_EQ(high->text(), "20.0");
  typeOver(high, "3");
  EXPECT_EQ(high->text(), "3");
  // With hysteresis off the low level no longer bounds the high one, so "1" is accepted although
  // the low level still reads 2.
  box(IDC_HYSTERESIS)->click();
  typeOver(high, "1");
  EXPECT_EQ(high->text(), "1");
  typeOver(high, "0");
  EXPECT_EQ(high->text(), "1");

  // Digits-only fields take digits only, up to their length.
  QLineEdit* cells = field(IDC_AZIMUTH_CELLS);
  // The letter, the point and the minus are dropped, and the 5 is one digit too many for a field
  // of four.
  typeOver(cells, "1a2.3-45");
  EXPECT_EQ(cells->text(), "1234");
  QLineEdit* angle = field(IDC_MAX_ANGLE);
  typeOver(angle, "123");
  EXPECT_EQ(angle->text(), "12");
}

TEST_F(VanishingPointOptions, AngleResolutionZeroMeansTheImageWidth) {
  setAngleResolution(300);
  open();
  QLineEdit* angle = field(IDC_ANGLE_RESOLUTION);
  EXPECT_EQ(angle->text(), "300");
  EXPECT_TRUE(angle->isEnabled());
  EXPECT_FALSE(box(IDC_ANGLE_FROM_WIDTH)->isChecked());
  // Leaving the field with exactly "0" acts like checking the box: the field is disabled and shows
  // its former number again.
  typeOver(angle, "0");
  leave(angle);
  EXPECT_EQ(angle->text(), "300");  // the text it had before
  EXPECT_FALSE(angle->isEnabled());
  EXPECT_TRUE(box(IDC_ANGLE_FROM_WIDTH)->isChecked());
  // Unchecking the box gives the field back and checking it disables the field again.
  box(IDC_ANGLE_FROM_WIDTH)->click();
  EXPECT_TRUE(angle->isEnabled());
  box(IDC_ANGLE_FROM_WIDTH)->click();
  EXPECT_FALSE(angle->isEnabled());
  clickOk();
  // The checked box decides: 0 is stored although the field shows 300.
  EXPECT_EQ(angleResolution(), 0);

  // "00" is not the text "0": it stays, and is stored as the integer it reads as.
  setAngleResolution(300);
  open();
  // The whole text is compared with "0", so a leading zero alone does not switch to the image
  // width.
  typeOver(field(IDC_ANGLE_RESOLUTION), "0512");
  leave(field(IDC_ANGLE_RESOLUTION));
  EXPECT_EQ(text(IDC_ANGLE_RESOLUTION), "0512");
  clickOk();
  EXPECT_EQ(angleResolution(), 512);
}

TEST_F(VanishingPointOptions, ThresholdingControlsEnableEachOther) {
  open();
  // The states below follow three rules. The neighbours box is enabled unless the gradients filter
  // is chosen. The hysteresis box is disabled while neighbours are checked, except with the
  // gradients filter, which ignores them. The low level is enabled when hysteresis is checked, or
  // when neighbours are checked and the filter uses them.
  auto* filter = control<QComboBox>(IDC_EDGE_FILTER);
  filter->setCurrentIndex(0);
  EXPECT_TRUE(enabled(IDC_DERICHE_ALPHA));
  EXPECT_TRUE(enabled(IDC_HYSTERESIS));
  EXPECT_TRUE(enabled(IDC_CHECK_NEIGHBOURS));
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));

  box(IDC_CHECK_NEIGHBOURS)->click();  // checking neighbours needs the low level, not 1014
  EXPECT_FALSE(enabled(IDC_HYSTERESIS));
  EXPECT_TRUE(enabled(IDC_LOW_LEVEL));
  box(IDC_CHECK_NEIGHBOURS)->click();
  EXPECT_TRUE(enabled(IDC_HYSTERESIS));
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));
  box(IDC_HYSTERESIS)->click();
  EXPECT_TRUE(enabled(IDC_LOW_LEVEL));
  box(IDC_HYSTERESIS)->click();
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));

  // Checked before the filter changes, to show that the box keeps its mark while it is disabled.
  box(IDC_CHECK_NEIGHBOURS)->click();
  filter->setCurrentIndex(2);  // gradients: no neighbours, hysteresis decides the low level
  EXPECT_FALSE(enabled(IDC_DERICHE_ALPHA));
  EXPECT_TRUE(enabled(IDC_HYSTERESIS));
  EXPECT_FALSE(enabled(IDC_CHECK_NEIGHBOURS));
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));
  box(IDC_HYSTERESIS)->click();
  EXPECT_TRUE(enabled(IDC_LOW_LEVEL));
  // Both boxes are checked now; going back to a laplacian puts the neighbours in charge again.
  filter->setCurrentIndex(1);
  EXPECT_FALSE(enabled(IDC_HYSTERESIS));  // neighbours still checked
  EXPECT_TRUE(enabled(IDC_CHECK_NEIGHBOURS));
  EXPECT_TRUE(enabled(IDC_LOW_LEVEL));

  // A check box disabled by the gradients filter still counts on OK.
  filter->setCurrentIndex(2);
  clickOk();
  EXPECT_EQ(edgeFilter(), EdgeFilter::FREI_CHEN);
  EXPECT_TRUE(checkNeighbours());
  EXPECT_EQ(thresholdMode(), ThresholdMode::HYSTERESIS);
}

TEST_F(VanishingPointOptions, OpeningFollowsTheStoredThresholding) {
  // Both ways of thresholding are stored at once, so the dialog must open with hysteresis checked
  // and yet disabled, by the same rules that apply after a click.
  setEdgeFilter(EdgeFilter::DERICHE_LAPLACIAN);
  setThresholdMode(ThresholdMode::HYSTERESIS);
  setCheckNeighbours(true);
  open();
  EXPECT_TRUE(enabled(IDC_DERICHE_ALPHA));
  EXPECT_TRUE(box(IDC_HYSTERESIS)->isChecked());
  EXPECT_FALSE(enabled(IDC_HYSTERESIS));
  EXPECT_TRUE(box(IDC_CHECK_NEIGHBOURS)->isChecked());
  EXPECT_TRUE(enabled(IDC_LOW_LEVEL));

  // The new values reach the controls through the second open(); the dialog already on screen is
  // not updated.
  setEdgeFilter(EdgeFilter::FREI_CHEN);
  setThresholdMode(ThresholdMode::SIMPLE);
  setCheckNeighbours(false);
  open();
  EXPECT_FALSE(enabled(IDC_CHECK_NEIGHBOURS));
  EXPECT_TRUE(enabled(IDC_HYSTERESIS));
  EXPECT_FALSE(enabled(IDC_LOW_LEVEL));
}

TEST_F(VanishingPointOptions, OkStoresEveryFieldAsItStands) {
  open();
  control<QComboBox>(IDC_EDGE_FILTER)->setCurrentIndex(0);
  typeOver(field(IDC_DERICHE_ALPHA), "0.35");
  // Hysteresis has to be clicked first, because checking the neighbours disables its box.
  box(IDC_HYSTERESIS)->click();
  box(IDC_CHECK_NEIGHBOURS)->click();
  // Typing over "20.0" would pass through "3", below the low level; the user changes the "2".
  QLineEdit* high = field(IDC_HIGH_LEVEL);
  // Home and Shift+Right select the leading "2", so "3" turns 20.0 into 30.0 without passing
  // through a smaller number.
  high->setFocus();
  QTest::keyClick(high, Qt::Key_Home);
  QTest::keyClick(high, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClicks(high, "3");
  EXPECT_EQ(high->text(), "30.0");
  typeOver(field(IDC_LOW_LEVEL), "12.5");
  // Unchecked so that the field is enabled and its 720 is stored instead of 0.
  box(IDC_ANGLE_FROM_WIDTH)->click();
  typeOver(field(IDC_ANGLE_RESOLUTION), "720");
  typeOver(field(IDC_POLAR_HOUGH_THRESHOLD), ".25");
  typeOver(field(IDC_AZIMUTH_CELLS), "1000");
  typeOver(field(IDC_ELEVATION_CELLS), "750");
  box(IDC_USE_LINE_CONTRIBUTIONS)->click();
  box(IDC_REFINED_DETECTION)->click();
  control<QSlider>(IDC_FILTER_WINDOW_SLIDER)->setValue(3);
  typeOver(field(IDC_MAX_DISTANCE), "0.05");
  typeOver(field(IDC_INFINITE_ANGLE), "1.55");
  typeOver(field(IDC_MAX_ANGLE), "9");
  control<QSlider>(IDC_COMPUTING_SPEED)->setValue(2);
  // The last field is still being edited: pressing Enter stores it without clamping.
  typeOver(field(IDC_MAX_DISTANCE), "0.9999");
  EXPECT_EQ(text(IDC_MAX_DISTANCE), "0.999");
  QTest::keyClick(field(IDC_MAX_DISTANCE), Qt::Key_Return);

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(edgeFilter(), EdgeFilter::DERICHE_LAPLACIAN);
  EXPECT_EQ(dericheAlpha(), 0.3f);  // 0.35f is just under 0.35: left as "0.3"
  EXPECT_EQ(thresholdMode(), ThresholdMode::HYSTERESIS);
  EXPECT_TRUE(checkNeighbours());
  EXPECT_EQ(lowLevel(), 12.5f);
  EXPECT_EQ(highLevel(), 30.0f);
  EXPECT_EQ(angleResolution(), 720);
  EXPECT_EQ(polarHoughThreshold(), 0.25f);
  EXPECT_EQ(azimuthCells(), 1000);
  EXPECT_EQ(elevationCells(), 750);
  EXPECT_TRUE(useLineContributions());
  EXPECT_FALSE(refinedDetection());
  EXPECT_EQ(filterWindowSize(), 7);
  // Leaving the field would have made this 0.995.
  EXPECT_EQ(maxDistanceFromFiniteVp(), 0.999f);
  EXPECT_EQ(infiniteVpAngle(), 1.55f);
  EXPECT_EQ(maxAngleFromInfiniteVp(), 9);
  EXPECT_EQ(computingSpeed(), ComputingSpeed::VERY_FAST);
  EXPECT_EQ(fieldOfView(), Settings{}.fieldOfView);  // not this dialog's
}

TEST_F(VanishingPointOptions, EnterInAnUnclampedFieldStoresItAsTypedClickingOkClampsIt) {
  open();
  typeOver(field(IDC_AZIMUTH_CELLS), "2");
  // The focus stays in the field, so the 2 is stored although leaving would raise it to the
  // minimum of 4.
  QTest::keyClick(field(IDC_AZIMUTH_CELLS), Qt::Key_Return);
  EXPECT_EQ(azimuthCells(), 2);

  open();
  typeOver(field(IDC_AZIMUTH_CELLS), "2");
  // The click moves the focus to the button first; the field is clamped to 4 before OK reads it.
  clickOk();
  EXPECT_EQ(azimuthCells(), 4);
}

TEST_F(VanishingPointOptions, CancelStoresNothing) {
  open();
  // The values entered here differ from the defaults checked below, so a setting stored by mistake
  // would show.
  control<QComboBox>(IDC_EDGE_FILTER)->setCurrentIndex(2);
  box(IDC_HYSTERESIS)->click();
  typeOver(field(IDC_HIGH_LEVEL), "99");
  control<QSlider>(IDC_COMPUTING_SPEED)->setValue(0);
  typeOver(field(IDC_AZIMUTH_CELLS), "9");
  box(IDC_REFINED_DETECTION)->click();
  clickCancel();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(edgeFilter(), EdgeFilter::SIMPLE_LAPLACIAN);
  EXPECT_EQ(thresholdMode(), ThresholdMode::SIMPLE);
  EXPECT_EQ(highLevel(), 20.0f);
  EXPECT_EQ(computingSpeed(), ComputingSpeed::FAST);
  EXPECT_EQ(azimuthCells(), 800);
  EXPECT_TRUE(refinedDetection());
}

TEST_F(VanishingPointOptions, RefinedDetectionBoxSitsInItsGroupAndStoresOnOk) {
  // Starts from the opposite of the default, so the click has to turn the setting on.
  setRefinedDetection(false);
  open();
  QCheckBox* refined = box(IDC_REFINED_DETECTION);
  EXPECT_FALSE(refined->isChecked());
  // The cast gives null when the box sits directly in the dialog or in another kind of widget,
  // hence the ASSERT before the title is read.
  auto* group = qobject_cast<QGroupBox*>(refined->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Vanishing point detection");
  refined->click();
  EXPECT_FALSE(refinedDetection());  // stored only on OK
  clickOk();
  EXPECT_TRUE(refinedDetection());
}

TEST_F(VanishingPointOptions, NumbersUseADecimalPointWhateverTheLocale) {
  const QLocale before;
  // German writes a decimal comma. It is set before open() so that the fields are both filled and
  // read back under it.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  open();
  EXPECT_EQ(text(IDC_POLAR_HOUGH_THRESHOLD), "0.20");
  typeOver(field(IDC_MAX_DISTANCE), "0.5");
  leave(field(IDC_MAX_DISTANCE));
  EXPECT_EQ(text(IDC_MAX_DISTANCE), "0.500");
  clickOk();
  // The default locale belongs to the process, so it is restored before the test ends.
  QLocale::setDefault(before);
  EXPECT_EQ(maxDistanceFromFiniteVp(), 0.5f);
}

TEST_F(VanishingPointOptions, ModalRunAnswersOneForOkAndZeroForCancel) {
  // The action has to be arranged beforehand, since showVanishingPointOptions does not return
  // until the dialog has closed.
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_OK)->click(); });
  EXPECT_EQ(showVanishingPointOptions(nullptr), 1);
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_CANCEL)->click(); });
  EXPECT_EQ(showVanishingPointOptions(nullptr), 0);
  // QDialog treats closing the window as a rejection, so the answer equals that of Cancel.
  testing::whenModalOpens([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(showVanishingPointOptions(nullptr), 0);
}

}  // namespace
}  // namespace vorn
