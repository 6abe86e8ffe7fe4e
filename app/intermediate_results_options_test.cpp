/*
 * Drives the dialog through its real buttons and compares the stored bit set before and after.
 * Most cases follow one path: store a value, construct a dialog that reads it, click, then read
 * the setting back. The setting is global to the process, so the fixture resets it after each
 * test.
 */
#include "app/intermediate_results_options.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "app/ids.h"
#include "core/settings.h"
#include "testing/modal.h"

namespace vorn {
namespace {

// The bits are written as numbers, not as the SHOW_ names, so that a changed constant fails here.
constexpr std::pair<int, std::uint32_t> BOXES[] = {
    {IDC_SHOW_ORIGINAL, 0x1},           {IDC_SHOW_GRAYSCALE, 0x2},
    {IDC_SHOW_LAPLACIAN_EDGES, 0x4},    {IDC_SHOW_GRADIENTS, 0x8},
    {IDC_SHOW_THRESHOLDED_EDGES, 0x10}, {IDC_SHOW_POLAR_HOUGH, 0x20},
    {IDC_SHOW_HIGH_PASS, 0x40},         {IDC_SHOW_MAIN_LINES, 0x80},
    {IDC_SHOW_HEMISPHERE, 0x100},       {IDC_SHOW_VANISHING_POINTS, 0x200},
    {IDC_SHOW_TEXTURES, 0x400},
};

class IntermediateResults : public ::testing::Test {
 protected:
  void TearDown() override { setIntermediateResults(0); }
  QCheckBox* box(IntermediateResultsDialog& dialog, int id) {
    return findById<QCheckBox>(&dialog, id);
  }
  void click(IntermediateResultsDialog& dialog, int id) {
    QTest::mouseClick(findById<QPushButton>(&dialog, id), Qt::LeftButton);
  }
};

TEST_F(IntermediateResults, EachBoxShowsItsBit) {
  for (const auto& [id, bit] : BOXES) {
    SCOPED_TRACE(id);
    // Must precede the dialog, which reads the setting once, in its constructor.
    setIntermediateResults(bit);
    IntermediateResultsDialog dialog;
    for (const auto& [other, otherBit] : BOXES) EXPECT_EQ(box(dialog, other)->isChecked(), other == id);
    // OK with that box alone gives its bit back.
    click(dialog, IDC_OK);
    EXPECT_EQ(intermediateResults(), bit);
  }
  IntermediateResultsDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Intermediate results windows");
  EXPECT_EQ(box(dialog, IDC_SHOW_GRADIENTS)->text(), "After Frei-Chen filtering (gradients)");
  EXPECT_EQ(qobject_cast<QGroupBox*>(box(dialog, IDC_SHOW_TEXTURES)->parentWidget())->title(),
            "Tour Into the Picture");
}

TEST_F(IntermediateResults, SelectAllAndSelectNone) {
  setIntermediateResults(0);
  IntermediateResultsDialog all;
  click(all, IDC_SELECT_ALL);
  click(all, IDC_OK);
  EXPECT_EQ(intermediateResults(), SHOW_ALL);

  // Opens with every box checked, because the first dialog has just stored SHOW_ALL; Select none
  // therefore has something to clear.
  IntermediateResultsDialog none;
  click(none, IDC_SELECT_NONE);
  box(none, IDC_SHOW_HEMISPHERE)->click();
  click(none, IDC_OK);
  EXPECT_EQ(intermediateResults(), 0x100u);
}

TEST_F(IntermediateResults, OkKeepsOnlyTheBitsOfTheBoxes) {
  // The eleven boxes cover 0x7FF. Of this value 0x1 and 0x4 lie inside that range and 0xFFFFF800
  // outside, which leaves 0x5.
  setIntermediateResults(0xFFFFF805);
  IntermediateResultsDialog dialog;
  click(dialog, IDC_OK);
  EXPECT_EQ(intermediateResults(), 0x5u);
}

TEST_F(IntermediateResults, CancelStoresNothing) {
  setIntermediateResults(0x21);
  IntermediateResultsDialog dialog;
  click(dialog, IDC_SELECT_ALL);
  click(dialog, IDC_CANCEL);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(intermediateResults(), 0x21u);
  // Registered before the call, since showIntermediateResultsOptions does not return until its
  // dialog is closed.
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_OK)->click(); });
  EXPECT_EQ(showIntermediateResultsOptions(nullptr), 1);
  testing::whenModalOpens([](QWidget* modal) { findById<QPushButton>(modal, IDC_CANCEL)->click(); });
  EXPECT_EQ(showIntermediateResultsOptions(nullptr), 0);
}

}  // namespace
}  // namespace vorn
