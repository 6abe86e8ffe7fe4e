// Dialog 109: its controls, their loading from the settings, the enabling rules between the
// thresholding controls, the typing and leaving rules of its fields, its slider mappings, OK.
#include "app/vanishing_point_options.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/dialog_parts.h"
#include "app/dialogs.h"
#include "app/ids.h"
#include "app/number_text.h"
#include "core/settings.h"
#include "core/settings_table.h"

namespace vorn {

namespace {

// Characters of each field that OK and leaving read.
constexpr int LEVEL_CHARS = 7;  // 1009, 1016, 1017
// The counts below serve both the leaving rules and accept(), so a field's text is read to the
// same length in both places.
constexpr int ANGLE_RESOLUTION_CHARS = 4;
constexpr int HOUGH_CHARS = 4;
constexpr int CELLS_CHARS = 5;
constexpr int DISTANCE_CHARS = 5;
constexpr int INFINITE_ANGLE_CHARS = 5;
constexpr int MAX_ANGLE_CHARS = 2;

// The bounds the fields and sliders keep their settings within.
constexpr SettingBounds LEVEL = settingRule("lowLevel").range;
constexpr SettingBounds HOUGH = settingRule("polarHoughThreshold").range;
constexpr SettingBounds AZIMUTH_CELLS = settingRule("azimuthCells").range;
constexpr SettingBounds ELEVATION_CELLS = settingRule("elevationCells").range;
constexpr SettingBounds WINDOW = settingRule("filterWindowSize").range;
constexpr SettingBounds DISTANCE = settingRule("maxDistanceFromFiniteVp").range;
constexpr SettingBounds INFINITE_ANGLE = settingRule("infiniteVpAngle").range;
constexpr SettingBounds MAX_ANGLE = settingRule("maxAngleFromInfiniteVp").range;
constexpr SettingBounds SPEED = settingRule("computingSpeed").range;
// The typing rules of both level fields test against LEVEL, which is taken from lowLevel alone.
// The build stops here if highLevel ever gets a different lower bound, since its field would then
// be checked against the wrong one.
static_assert(settingRule("highLevel").range.lowOpen == LEVEL.lowOpen &&
              settingRule("highLevel").range.low == LEVEL.low);

const char* const SPEED_NAMES[] = {"Normal", "Fast", "Very Fast"};

// Slider positions: a value is multiplied as the double it promotes to, then floored, so a
// single-precision value just under a whole position gives the position below (0.04 gives 39).
int houghPosition(float value) {
  // Values at or beyond a bound go straight to the end positions, so rounding cannot leave the
  // handle one step short of the end. In between, 0.25 gives 25.
  if (value <= HOUGH.low) return 0;
  if (value >= HOUGH.high) return 100;
  return int(std::floor(value * 100.0));
}
float houghValue(int position) {
  // The clamp matters at the ends: position 0 gives HOUGH.low even where that bound lies above 0.
  return clampValue(float(position * 0.01), HOUGH.low, HOUGH.high);
}

int distancePosition(float value) {
  // Same scheme as houghPosition with steps of a thousandth: 0.25 gives 250, and distanceValue
  // turns 250 back into 0.25.
  if (value <= DISTANCE.low) return 0;
  if (value >= DISTANCE.high) return 1000;
  return int(std::floor(value * 1000.0));
}
float distanceValue(int position) {
  return clampValue(float(position * 0.001), DISTANCE.low, DISTANCE.high);
}

int infinitePosition(float value) {
  // Positions count thousandths above the lower bound, not from zero, so the bound is subtracted
  // first. Clamping before the subtraction keeps the result from going negative for a stored angle
  // below the range.
  return int(std::floor(
      (clampValue(value, INFINITE_ANGLE.low, INFINITE_ANGLE.high) - INFINITE_ANGLE.low) *
      1000.0));
}
float infiniteValue(int position) {
  // Adds the lower bound back: position 0 is the bound itself and position 50 is 0.05 radians
  // above it. The clamp holds the top positions to the upper bound if the slider reaches further
  // than the range.
  return clampValue(float(INFINITE_ANGLE.low + position * 0.001), INFINITE_ANGLE.low,
                    INFINITE_ANGLE.high);
}

// The window slider's positions: size = 2 x position + 1.
constexpr int windowPosition(double size) { return int(size) / 2; }

const char* speedName(ComputingSpeed speed) {
  const int position = halvings(speed);
  return position >= SPEED.low && position <= SPEED.high ? SPEED_NAMES[position] : "";
}

QLabel* label(const char* text) { return new QLabel(QString::fromLatin1(text)); }

QCheckBox* checkBox(int id, const char* text) {
  return withId(new QCheckBox(QString::fromLatin1(text)), id);
}

// One row of a group: its label, its field, a slider or check box beside it, its note.
void addRow(QGridLayout* grid, int row, const char* text, QWidget* field, QWidget* beside,
            const char* note) {
  grid->addWidget(label(text), row, 0);
  grid->addWidget(field, row, 1);
  // A null widget or note leaves its cell empty; the columns of the other rows stay aligned
  // because the column numbers are fixed.
  if (beside != nullptr) grid->addWidget(beside, row, 2);
  if (note != nullptr) grid->addWidget(makeNote(note), row, 3);
}

// A decimal field with its slider: leaving the field clamps its value, writes it back with its
// decimals and moves the slider; a move of the slider writes the value it stands for.
void tieToSlider(OptionEdit* field, int chars, double low, double high, int decimals,
                 QSlider* slider, int (*position)(float), float (*value)(int)) {
  // The captures are copies, which is needed because the handler runs long after this function's
  // parameters are gone.
  field->setOnLeave([=] {
    const float clamped = clampValue(float(field->number(chars)), low, high);
    field->setFieldText(formatFixed(clamped, decimals));
    // The handle is placed from the clamped number without the slider rewriting the text. Typing
    // 0.04 as a distance shows 0.040 with the handle at 39, although moving the slider to 39 would
    // write 0.039.
    placeSlider(slider, position(clamped));
  });
  // The field is the context object, so the connection ends when the field is destroyed.
  QObject::connect(slider, &QSlider::valueChanged, field, [=](int at) {
    field->setFieldText(formatFixed(value(at), decimals));
  });
}

QGroupBox* group(const char* title, QGridLayout*& grid) {
  auto* box = new QGroupBox(QString::fromLatin1(title));
  grid = new QGridLayout(box);
  // Column 3 holds the notes of addRow, so the notes take the spare width and the controls keep
  // theirs.
  grid->setColumnStretch(3, 1);
  return box;
}

}  // namespace

VanishingPointOptionsDialog::VanishingPointOptionsDialog(QWidget* owner) : QDialog(owner) {
  withId(this, IDD_VANISHING_POINT_OPTIONS);
  setWindowTitle(QStringLiteral("Vanishing points detection options"));
  auto* layout = new QVBoxLayout(this);
  QGridLayout* grid = nullptr;
  // group() points grid at the new box's layout, so each build call must directly follow the group
  // it fills, before grid is pointed at the next one.
  layout->addWidget(group("Edge detection", grid));
  buildEdgeDetection(grid);
  layout->addWidget(group("Main lines detection", grid));
  buildMainLines(grid);
  layout->addWidget(group("Vanishing point detection", grid));
  buildVanishingPoints(grid);
  layout->addWidget(group("Performance / Quality", grid));
  buildPerformance(grid);
  layout->addWidget(makeOkCancel(this));
  // Loading touches the controls of all four groups, so it has to wait until they are built. The
  // size is fitted afterwards, once the texts are in place.
  load();
  fitDialogToScreen(this);
}

void VanishingPointOptionsDialog::buildEdgeDetection(QGridLayout* grid) {
  filter_ = withId(new QComboBox, IDC_EDGE_FILTER);
  // The order of the entries is part of the stored value: load() turns the filter into an index
  // and accept() turns the index back into a filter by plain casts. A new or moved entry must
  // match the EdgeFilter enumerators.
  filter_->addItem(QStringLiteral("Zero-crossing pixels of the Deriche laplacian"));
  filter_->addItem(QStringLiteral("Zero-crossing pixels of the simple laplacian"));
  filter_->addItem(QStringLiteral("Maxima detection of gradients"));
  dericheAlpha_ = new OptionEdit(IDC_DERICHE_ALPHA, 6, false);
  hysteresis_ = checkBox(IDC_HYSTERESIS, "Hysteresis thresholding");
  neighbours_ = checkBox(IDC_CHECK_NEIGHBOURS,
                         "Check neighbors when thresholding (along the edges detected by the "
                         "laplacian filter)");
  lowLevel_ = new OptionEdit(IDC_LOW_LEVEL, 6, false);
  highLevel_ = new OptionEdit(IDC_HIGH_LEVEL, 6, false);

  grid->addWidget(label("Filtering method :"), 0, 0);
  grid->addWidget(filter_, 0, 1, 1, 3);
  addRow(grid, 1, "Deriche laplacian alpha :", dericheAlpha_, nullptr,
         "Positive number (< 0.5 for good edges detection but with poor locality, > 0.5 for worse "
         "edges detection but with a better locality)");
  grid->addWidget(hysteresis_, 2, 0, 1, 4);
  grid->addWidget(neighbours_, 3, 0, 1, 4);
  grid->addWidget(label("Thresholding :"), 4, 0);
  addRow(grid, 5, "Low level :", lowLevel_, nullptr, nullptr);
  addRow(grid, 6, "High level :", highLevel_, nullptr, nullptr);

  // Typing keeps 0 < low < high, and high above 0 and above low while hysteresis is on.
  const auto level = [](const QString& text) {
    // Cuts the text to the characters accept() reads, so the rules judge the number that would be
    // stored and not a longer one.
    return float(leadingNumber(text.left(LEVEL_CHARS).toStdString()));
  };
  dericheAlpha_->setRule([](const QString& text) { return isNumberText(text.toStdString()); });
  lowLevel_->setRule([this, level](const QString& text) {
    // The comparison with the high level is strict: with 10.0 in the high field, 9.5 passes and 10
    // is refused. It reads the other field's current text, so the limit moves as that field
    // changes.
    const float value = level(text);
    return isNumberText(text.toStdString()) && LEVEL.aboveLow(value) &&
           value < level(highLevel_->text());
  });
  highLevel_->setRule([this, level](const QString& text) {
    const float value = level(text);
    // With hysteresis on and a low level of 5.0, a high level of 5 is refused and 5.1 passes. With
    // it off, the low field's text is ignored and just the table's lower bound counts.
    const float floor = hysteresis_->isChecked() ? level(lowLevel_->text()) : float(LEVEL.low);
    return isNumberText(text.toStdString()) && LEVEL.aboveLow(value) && value > floor;
  });
  for (OptionEdit* field : {dericheAlpha_, lowLevel_, highLevel_}) {
    // Leaving normalises the text to one decimal, 7 becoming 7.0, and does not clamp; the limits
    // of the levels are kept by the typing rules above. The pointer is captured by value because
    // the loop variable changes on each pass.
    field->setOnLeave([field] {
      field->setFieldText(formatFixed(float(field->number(LEVEL_CHARS)), 1));
    });
  }

  // This signal also fires when code changes the index, which is why load() blocks it while it
  // selects the stored filter.
  connect(filter_, &QComboBox::currentIndexChanged, this,
          [this](int entry) { filterChosen(entry); });
  // clicked is sent for the user's clicks and not for setChecked, so load() and
  // leaveAngleResolution() can set check marks without running such handlers, and must set the
  // enabled states themselves.
  connect(hysteresis_, &QCheckBox::clicked, this,
          [this] { lowLevel_->setEnabled(hysteresis_->isChecked()); });
  connect(neighbours_, &QCheckBox::clicked, this, [this] {
    // Checking neighbours greys the hysteresis box but leaves its mark, which comes back into play
    // when neighbours is cleared. The low level stays editable while either box is marked: with
    // neighbours alone it is enabled, and clearing that box greys it.
    hysteresis_->setEnabled(!neighbours_->isChecked());
    lowLevel_->setEnabled(neighbours_->isChecked() || hysteresis_->isChecked());
  });
}

void VanishingPointOptionsDialog::buildMainLines(QGridLayout* grid) {
  angleResolution_ = new OptionEdit(IDC_ANGLE_RESOLUTION, 4, true);
  fromWidth_ = checkBox(IDC_ANGLE_FROM_WIDTH, "Fix it to the width of the image");
  houghThreshold_ = new OptionEdit(IDC_POLAR_HOUGH_THRESHOLD, 4, false);
  houghSlider_ = makeSlider(IDC_POLAR_HOUGH_SLIDER, 0, 100, 10, 1);

  addRow(grid, 0, "Angle resolution :", angleResolution_, fromWidth_,
         "Resolution for the theta component of the first Hough transform (the higher it is, the "
         "longer the computation is however with more precision). If too high, false lines can be "
         "detected");
  addRow(grid, 1, "Polar hough threshold :", houghThreshold_, houghSlider_,
         "After the polar Hough transform, a high-pass filter is applied to obtain better maxima "
         "detection. Then a simple thresholding is done");

  angleResolution_->setOnLeave([this] { leaveAngleResolution(); });
  // Greying the field keeps its text, so clearing the box offers the previous resolution again.
  connect(fromWidth_, &QCheckBox::clicked, this,
          [this] { angleResolution_->setEnabled(!fromWidth_->isChecked()); });
  // Two decimals match the slider's step of 0.01, so each position has its own text.
  tieToSlider(houghThreshold_, HOUGH_CHARS, HOUGH.low, HOUGH.high, 2, houghSlider_, houghPosition,
              houghValue);
}

void VanishingPointOptionsDialog::buildVanishingPoints(QGridLayout* grid) {
  azimuthCells_ = new OptionEdit(IDC_AZIMUTH_CELLS, 4, true);
  elevationCells_ = new OptionEdit(IDC_ELEVATION_CELLS, 4, true);
  contributions_ = checkBox(IDC_USE_LINE_CONTRIBUTIONS,
                            "Use main lines contributions (number of edge points on the line)");
  windowSize_ = makeReadOnlyField(IDC_FILTER_WINDOW_SIZE);
  // Positions are half the size, rounded down, so the ends come from windowPosition rather than
  // from the bounds themselves.
  windowSlider_ = makeSlider(IDC_FILTER_WINDOW_SLIDER, windowPosition(WINDOW.low),
                             windowPosition(WINDOW.high), 1, 1);
  maxDistance_ = new OptionEdit(IDC_MAX_DISTANCE, 5, false);
  distanceSlider_ = makeSlider(IDC_MAX_DISTANCE_SLIDER, 0, 1000, 100, 5);
  infiniteAngle_ = new OptionEdit(IDC_INFINITE_ANGLE, 5, false);
  // 120 positions of a thousandth cover 0.12 radians above the lower bound; infinitePosition and
  // infiniteValue count in the same steps, so the three have to change together.
  infiniteSlider_ = makeSlider(IDC_INFINITE_ANGLE_SLIDER, 0, 120, 10, 1);
  maxAngle_ = new OptionEdit(IDC_MAX_ANGLE, 2, true);
  // Here a position is the angle in whole degrees, so the bounds serve directly as the ends and no
  // mapping functions are needed.
  maxAngleSlider_ =
      makeSlider(IDC_MAX_ANGLE_SLIDER, int(MAX_ANGLE.low), int(MAX_ANGLE.high), 10, 1);
  refined_ = checkBox(IDC_REFINED_DETECTION, "Refined detection (line segments, orthogonal frame)");

  grid->addWidget(label("Gaussian hemisphere resolution (number of cells on the hemisphere per "
                        "axis) :"),
                  0, 0, 1, 4);
  addRow(grid, 1, "Azimuth :", azimuthCells_, nullptr, nullptr);
  addRow(grid, 2, "Elevation :", elevationCells_, nullptr, nullptr);
  grid->addWidget(contributions_, 3, 0, 1, 4);
  addRow(grid, 4, "Filter window size :", windowSize_, windowSlider_,
         "For each vanishing point, a low-pass filter is applied in order to improve the maximum "
         "detection, its size can be set up");
  addRow(grid, 5, "Maximum distance from a finite vanishing point :", maxDistance_,
         distanceSlider_,
         "When line clustering is done with a finite vanishing point, the distance between the "
         "point and the lines is used");
  addRow(grid, 6, "Infinite vanishing point angle :", infiniteAngle_, infiniteSlider_,
         "When the theta spherical parameter of a vanishing point is greater than the threshold, "
         "it is considered as an infinite one (angle in radians)");
  addRow(grid, 7, "Maximum angle from an infinite vanishing point :", maxAngle_, maxAngleSlider_,
         "When line clustering is done with an infinite vanishing point, the angle between the "
         "point direction and the lines is used (angle in degrees)");
  grid->addWidget(refined_, 8, 0, 1, 4);

  for (const auto& cellsAndBounds :
       {std::pair{azimuthCells_, AZIMUTH_CELLS}, std::pair{elevationCells_, ELEVATION_CELLS}}) {
    // Leaving raises a count that is too small to the least allowed and leaves larger ones alone.
    // The pointer and the bound are copied into the handler because the list looped over is gone
    // once the loop ends.
    cellsAndBounds.first->setOnLeave(
        [cells = cellsAndBounds.first, least = int(cellsAndBounds.second.low)] {
          if (cells->integer(CELLS_CHARS) < least) cells->setFieldText(formatInteger(least));
        });
  }
  connect(windowSlider_, &QSlider::valueChanged, this, [this](int position) {
    // Position 7 shows 15; the formula yields odd sizes only, and accept() uses the same one.
    windowSize_->setText(QString::fromStdString(formatInteger(2 * position + 1)));
  });
  tieToSlider(maxDistance_, DISTANCE_CHARS, DISTANCE.low, DISTANCE.high, 3, distanceSlider_,
              distancePosition, distanceValue);
  tieToSlider(infiniteAngle_, INFINITE_ANGLE_CHARS, INFINITE_ANGLE.low, INFINITE_ANGLE.high, 3,
              infiniteSlider_, infinitePosition, infiniteValue);
  // Written out instead of using tieToSlider, which works on decimal values: this field is read as
  // an integer, and the clamped number is also the slider position.
  maxAngle_->setOnLeave([this] {
    const int value =
        std::clamp(maxAngle_->integer(MAX_ANGLE_CHARS), int(MAX_ANGLE.low), int(MAX_ANGLE.high));
    maxAngle_->setFieldText(formatInteger(value));
    placeSlider(maxAngleSlider_, value);
  });
  connect(maxAngleSlider_, &QSlider::valueChanged, this, [this](int position) {
    maxAngle_->setFieldText(formatInteger(position));
  });
}

void VanishingPointOptionsDialog::buildPerformance(QGridLayout* grid) {
  speed_ = makeSlider(IDC_COMPUTING_SPEED, int(SPEED.low), int(SPEED.high), 1, 1);
  speed_->setTickPosition(QSlider::TicksBelow);
  speed_->setTickInterval(1);
  speedName_ = makeReadOnlyField(IDC_COMPUTING_SPEED_NAME);
  addRow(grid, 0, "Computing speed :", speed_, speedName_,
         "The image size is reduced in order to accelerate the vanishing point detection, but "
         "precision is lost during this process");
  connect(speed_, &QSlider::valueChanged, this, [this](int position) {
    speedName_->setText(QString::fromLatin1(speedName(ComputingSpeed(position))));
  });
}

void VanishingPointOptionsDialog::load() {
  const EdgeFilter filter = edgeFilter();
  // Checking neighbours applies to the two laplacian filters, so this decides below whether that
  // box is enabled and whether it may grey the hysteresis box.
  const bool laplacian =
      filter == EdgeFilter::DERICHE_LAPLACIAN || filter == EdgeFilter::SIMPLE_LAPLACIAN;
  {
    // Without the blocker, selecting the entry would run filterChosen, which sets enabled states
    // from check boxes that are not loaded yet. The inner scope ends the blocking as soon as the
    // index is set.
    const QSignalBlocker quiet(filter_);
    const int entry = int(filter);
    // A stored filter beyond the list selects nothing, and accept() then leaves that setting as it
    // was.
    filter_->setCurrentIndex(entry < filter_->count() ? entry : -1);
  }
  dericheAlpha_->setFieldText(formatFixed(dericheAlpha(), 1));
  dericheAlpha_->setEnabled(filter == EdgeFilter::DERICHE_LAPLACIAN);

  hysteresis_->setChecked(thresholdMode() == ThresholdMode::HYSTERESIS);
  hysteresis_->setEnabled(!(laplacian && checkNeighbours()));
  neighbours_->setChecked(checkNeighbours());
  neighbours_->setEnabled(laplacian);

  lowLevel_->setFieldText(formatFixed(lowLevel(), 1));
  // Greyed just when the mode is simple and neighbours are not checked, the same rule the click
  // handlers apply.
  lowLevel_->setEnabled(!(thresholdMode() == ThresholdMode::SIMPLE && !checkNeighbours()));
  highLevel_->setFieldText(formatFixed(highLevel(), 1));

  if (angleResolution() != 0) {
    angleResolution_->setFieldText(formatInteger(angleResolution()));
  } else {
    // A stored 0 means the width of the image. 256 is then a greyed starting value for a user who
    // clears the box; while the box stays marked, accept() stores 0 and ignores it.
    angleResolution_->setFieldText("256");
    angleResolution_->setEnabled(false);
    fromWidth_->setChecked(true);
  }

  houghThreshold_->setFieldText(formatFixed(polarHoughThreshold(), 2));
  // The position comes from the setting itself, not from the text, which has been rounded to two
  // decimals.
  placeSlider(houghSlider_, houghPosition(polarHoughThreshold()));

  azimuthCells_->setFieldText(formatInteger(azimuthCells()));
  elevationCells_->setFieldText(formatInteger(elevationCells()));
  contributions_->setChecked(useLineContributions());

  windowSize_->setText(QString::fromStdString(formatInteger(filterWindowSize())));
  // An even stored size is shown as it is while the handle stands for the next odd one: 8 gives
  // position 4, which means 9.
  placeSlider(windowSlider_, windowPosition(filterWindowSize()));

  maxDistance_->setFieldText(formatFixed(maxDistanceFromFiniteVp(), 3));
  placeSlider(distanceSlider_, distancePosition(maxDistanceFromFiniteVp()));

  infiniteAngle_->setFieldText(formatFixed(infiniteVpAngle(), 3));
  placeSlider(infiniteSlider_, infinitePosition(infiniteVpAngle()));

  maxAngle_->setFieldText(formatInteger(maxAngleFromInfiniteVp()));
  // Whole degrees are used as the position unchanged, as in the field's leaving rule.
  placeSlider(maxAngleSlider_, maxAngleFromInfiniteVp());
  refined_->setChecked(refinedDetection());

  placeSlider(speed_, halvings(computingSpeed()));
  speedName_->setText(QString::fromLatin1(speedName(computingSpeed())));
}

void VanishingPointOptionsDialog::filterChosen(int entry) {
  const EdgeFilter filter = EdgeFilter(entry);
  dericheAlpha_->setEnabled(filter == EdgeFilter::DERICHE_LAPLACIAN);
  // The gradient filter has no neighbour check, so that box is greyed with its mark kept, and
  // hysteresis alone decides about the low level. Going back to a laplacian filter makes the kept
  // mark count again and greys hysteresis.
  if (filter == EdgeFilter::FREI_CHEN) {
    hysteresis_->setEnabled(true);
    neighbours_->setEnabled(false);
    lowLevel_->setEnabled(hysteresis_->isChecked());
  } else {
    hysteresis_->setEnabled(!neighbours_->isChecked());
    neighbours_->setEnabled(true);
    lowLevel_->setEnabled(hysteresis_->isChecked() || neighbours_->isChecked());
  }
}

// Leaving the field with exactly "0" takes the edit back, and the width of the image is used:
// 0 is what the check box stands for.
void VanishingPointOptionsDialog::leaveAngleResolution() {
  // The comparison is with the text, so other entries, an empty field among them, return here
  // untouched.
  if (angleResolution_->text() != QLatin1String("0")) return;
  // If 300 was replaced by 0, the field shows 300 again, greyed, and clearing the box later brings
  // 300 back into use. The field is disabled by hand because setChecked does not send clicked.
  angleResolution_->setFieldText(angleResolution_->textBeforeEditing().toStdString());
  angleResolution_->setEnabled(false);
  fromWidth_->setChecked(true);
}

void VanishingPointOptionsDialog::accept() {
  // With no entry selected the index is -1, which must not be cast to a filter; the stored one is
  // kept.
  if (filter_->currentIndex() >= 0) setEdgeFilter(EdgeFilter(filter_->currentIndex()));
  // The fields are read as they stand, without the clamping done on leaving, so a number confirmed
  // with Enter can be stored outside the range its field would be held to.
  setDericheAlpha(float(dericheAlpha_->number(LEVEL_CHARS)));
  setThresholdMode(hysteresis_->isChecked() ? ThresholdMode::HYSTERESIS : ThresholdMode::SIMPLE);
  // Marks are stored even when their boxes are greyed, so a choice hidden by the current filter
  // survives to the next opening.
  setCheckNeighbours(neighbours_->isChecked());
  setLowLevel(float(lowLevel_->number(LEVEL_CHARS)));
  setHighLevel(float(highLevel_->number(LEVEL_CHARS)));
  // 0 stands for the width of the image, the value load() turns back into a marked box.
  setAngleResolution(fromWidth_->isChecked() ? 0
                                              : angleResolution_->integer(ANGLE_RESOLUTION_CHARS));
  setPolarHoughThreshold(float(houghThreshold_->number(HOUGH_CHARS)));
  setAzimuthCells(azimuthCells_->integer(CELLS_CHARS));
  setElevationCells(elevationCells_->integer(CELLS_CHARS));
  setUseLineContributions(contributions_->isChecked());
  // Read from the slider, since the size field is read-only; position 7 stores 15.
  setFilterWindowSize(2 * windowSlider_->value() + 1);
  setMaxDistanceFromFiniteVp(float(maxDistance_->number(DISTANCE_CHARS)));
  setInfiniteVpAngle(float(infiniteAngle_->number(INFINITE_ANGLE_CHARS)));
  setMaxAngleFromInfiniteVp(maxAngle_->integer(MAX_ANGLE_CHARS));
  setRefinedDetection(refined_->isChecked());
  setComputingSpeed(ComputingSpeed(speed_->value()));
  // Closing comes last, after the settings are stored, so a caller that sees the accepted result
  // finds the new values in place.
  QDialog::accept();
}

int showVanishingPointOptions(QWidget* owner) {
  VanishingPointOptionsDialog dialog(owner);
  // Cancel and the close box give 0, and since accept() did not run, the settings are unchanged.
  return execOverOwner(dialog) == QDialog::Accepted ? 1 : 0;
}

}  // namespace vorn
