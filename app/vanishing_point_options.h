// Dialog 109 "Vanishing points detection options": edits the edge, line and vanishing point
// settings, keeps typed values valid, and stores them through the setters only on OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

#include "app/option_edit.h"

namespace vorn {

class VanishingPointOptionsDialog : public QDialog {
 public:
  // Loads the current settings into the controls.
  explicit VanishingPointOptionsDialog(QWidget* owner = nullptr);

  // OK: every setting from its control, in order, then the dialog ends with 1.
  void accept() override;

 private:
  void buildEdgeDetection(QGridLayout* grid);
  void buildMainLines(QGridLayout* grid);
  void buildVanishingPoints(QGridLayout* grid);
  void buildPerformance(QGridLayout* grid);
  void load();
  void filterChosen(int entry);
  void leaveAngleResolution();

  QComboBox* filter_ = nullptr;
  OptionEdit* dericheAlpha_ = nullptr;
  QCheckBox* hysteresis_ = nullptr;
  QCheckBox* neighbours_ = nullptr;
  OptionEdit* lowLevel_ = nullptr;
  OptionEdit* highLevel_ = nullptr;
  OptionEdit* angleResolution_ = nullptr;
  QCheckBox* fromWidth_ = nullptr;
  OptionEdit* houghThreshold_ = nullptr;
  QSlider* houghSlider_ = nullptr;
  OptionEdit* azimuthCells_ = nullptr;
  OptionEdit* elevationCells_ = nullptr;
  QCheckBox* contributions_ = nullptr;
  QLineEdit* windowSize_ = nullptr;
  QSlider* windowSlider_ = nullptr;
  OptionEdit* maxDistance_ = nullptr;
  QSlider* distanceSlider_ = nullptr;
  OptionEdit* infiniteAngle_ = nullptr;
  QSlider* infiniteSlider_ = nullptr;
  OptionEdit* maxAngle_ = nullptr;
  QSlider* maxAngleSlider_ = nullptr;
  QCheckBox* refined_ = nullptr;
  QSlider* speed_ = nullptr;
  QLineEdit* speedName_ = nullptr;
};

// Runs the dialog modally over owner: 1 when it ended with OK, 0 with Cancel or the close box.
int showVanishingPointOptions(QWidget* owner);

}  // namespace vorn
