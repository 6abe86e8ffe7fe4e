// Dialog 114 "Intermediate results windows": one check box per kind of intermediate picture,
// stored as the intermediateResults bit set only on OK.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorn {

class IntermediateResultsDialog : public QDialog {
 public:
  explicit IntermediateResultsDialog(QWidget* owner = nullptr);
  // OK: the bits of the checked boxes only, result 1.
  void accept() override;

 private:
  std::vector<std::pair<QCheckBox*, std::uint32_t>> boxes_;
};

// Runs the dialog modally over owner: 1 for OK, 0 for Cancel or the close box.
int showIntermediateResultsOptions(QWidget* owner);

}  // namespace vorn
