// Dialog 114: eleven check boxes in five groups, Select all and Select none, and the bit set
// made of the checked boxes on OK.
#include "app/intermediate_results_options.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialogs.h"
#include "app/ids.h"
#include "core/settings.h"

namespace vorn {

namespace {

// One row of the dialog: the control id, its label, the title of the group box it stands in, and
// the bit it contributes to the stored set.
struct ResultBox {
  int id;
  const char* text;
  const char* group;
  std::uint32_t bit;
};

// Row order is screen order. Rows of one group must stay next to each other: the constructor opens
// a new group box whenever the group name differs from that of the row before, so a stray row
// would produce a second box with the same title.
constexpr ResultBox RESULT_BOXES[] = {
    {IDC_SHOW_ORIGINAL, "Original image", "Source image", SHOW_ORIGINAL},
    {IDC_SHOW_GRAYSCALE, "Grayscale version", "Source image", SHOW_GRAYSCALE},
    {IDC_SHOW_LAPLACIAN_EDGES, "After laplacian filtering and zeros detection", "Edge detection",
     SHOW_LAPLACIAN_EDGES},
    {IDC_SHOW_GRADIENTS, "After Frei-Chen filtering (gradients)", "Edge detection",
     SHOW_GRADIENTS},
    {IDC_SHOW_THRESHOLDED_EDGES, "Thresholded edges", "Edge detection", SHOW_THRESHOLDED_EDGES},
    {IDC_SHOW_POLAR_HOUGH, "Polar Hough transform", "Main lines detection", SHOW_POLAR_HOUGH},
    {IDC_SHOW_HIGH_PASS, "After high-pass filtering of the Hough transform",
     "Main lines detection", SHOW_HIGH_PASS},
    {IDC_SHOW_MAIN_LINES, "Image main lines", "Main lines detection", SHOW_MAIN_LINES},
    {IDC_SHOW_HEMISPHERE, "Gaussian hemisphere Hough transform", "Vanishing point detection",
     SHOW_HEMISPHERE},
    {IDC_SHOW_VANISHING_POINTS, "Detected vanishing points", "Vanishing point detection",
     SHOW_VANISHING_POINTS},
    {IDC_SHOW_TEXTURES, "Textures", "Tour Into the Picture", SHOW_TEXTURES},
};

}  // namespace

// Builds the groups from RESULT_BOXES in one pass, with the check marks taken from the stored
// setting. From then on the setting is left alone until accept().
IntermediateResultsDialog::IntermediateResultsDialog(QWidget* owner) : QDialog(owner) {
  withId(this, IDD_INTERMEDIATE_RESULTS);
  setWindowTitle(QStringLiteral("Intermediate results windows"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(makeNote("Image viewers can be activated to see the intermediate results of "
                             "the processing. Displayed images can be saved to obtain result "
                             "samples."));
  QVBoxLayout* groupLayout = nullptr;
  const char* currentGroup = nullptr;
  const std::uint32_t bits = intermediateResults();
  for (const ResultBox& entry : RESULT_BOXES) {
    // Compares the characters, because equal string literals are not guaranteed to share one
    // address. The null test covers the first row, which has no group before it.
    if (currentGroup == nullptr || QLatin1String(currentGroup) != QLatin1String(entry.group)) {
      currentGroup = entry.group;
      auto* group = new QGroupBox(QString::fromLatin1(entry.group));
      groupLayout = new QVBoxLayout(group);
      layout->addWidget(group);
    }
    auto* box = withId(new QCheckBox(QString::fromLatin1(entry.text)), entry.id);
    box->setChecked((bits & entry.bit) != 0);
    groupLayout->addWidget(box);
    // Plain pointers: the group box owns the check box through its layout, and both live as long
    // as the dialog.
    boxes_.emplace_back(box, entry.bit);
  }

  auto* selectAll = withId(new QPushButton(QStringLiteral("Select all")), IDC_SELECT_ALL);
  auto* selectNone = withId(new QPushButton(QStringLiteral("Select none")), IDC_SELECT_NONE);
  // Push buttons in a QDialog are auto-default unless told otherwise. Without this, Enter could
  // press a selection button instead of OK.
  selectAll->setAutoDefault(false);
  selectNone->setAutoDefault(false);
  auto* selection = new QHBoxLayout;
  selection->addWidget(selectAll);
  selection->addWidget(selectNone);
  selection->addStretch();
  layout->addLayout(selection);
  layout->addWidget(makeOkCancel(this));
  const auto checkAll = [this](bool checked) {
    for (auto& [box, bit] : boxes_) box->setChecked(checked);
  };
  connect(selectAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
  connect(selectNone, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
  fitDialogToScreen(this);
}

// Starts from zero instead of the old setting, so a stored bit without a check box is dropped.
// With the original and Laplacian boxes checked the result is 0x1 | 0x4 = 0x5.
void IntermediateResultsDialog::accept() {
  std::uint32_t bits = 0;
  for (const auto& [box, bit] : boxes_) {
    if (box->isChecked()) bits |= bit;
  }
  setIntermediateResults(bits);
  QDialog::accept();
}

int showIntermediateResultsOptions(QWidget* owner) {
  IntermediateResultsDialog dialog(owner);
  return execOverOwner(dialog) == QDialog::Accepted ? 1 : 0;
}

}  // namespace vorn
