// Dialog 117: the field of view, clamped to 1..179 degrees when left, and the maximum texture
// size as a power of two chosen on a slider of exponents 6..12.
#include "app/tip_options.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialogs.h"
#include "app/ids.h"
#include "app/number_text.h"
#include "core/settings.h"
#include "core/settings_table.h"

namespace vorn {

namespace {

// Leaving the field and OK both pass this count to number(), so the clamped text and the stored
// value come from the same leading characters.
constexpr int FIELD_OF_VIEW_CHARS = 5;

// The number of halvings that bring the value down to 1 (the base-2 logarithm rounded down).
int halvings(std::int32_t value) {
  // 1024 takes ten halvings and gives 10; 1000 passes through 500, 250, 125, 62, 31, 15, 7, 3 and
  // 1 and gives 9. A value of 1 or less, zero and negatives included, skips the loop and gives 0.
  int count = 0;
  while (value > 1) {
    value /= 2;
    ++count;
  }
  return count;
}

// Undoes halvings for a power of two: position 10 gives 1024. The position must lie from 0 to 30
// for the result to fit a signed 32-bit integer.
std::int32_t textureSize(int position) { return std::int32_t(1) << position; }

constexpr SettingBounds FIELD_OF_VIEW = settingRule("fieldOfView").range;
constexpr SettingBounds TEXTURE_SIZE = settingRule("maxTextureSize").range;

}  // namespace

TipOptionsDialog::TipOptionsDialog(QWidget* owner) : QDialog(owner) {
  withId(this, IDD_TIP_OPTIONS);
  setWindowTitle(QStringLiteral("Tour Into the Picture options"));
  fieldOfView_ = new OptionEdit(IDC_FIELD_OF_VIEW, 5, false);
  textureSize_ = makeReadOnlyField(IDC_MAX_TEXTURE_SIZE);
  // The ends follow the settings table, 64 giving 6 and 4096 giving 12, so changing the bounds
  // there also changes the slider's range.
  textureSlider_ = makeSlider(IDC_MAX_TEXTURE_SLIDER, halvings(std::int32_t(TEXTURE_SIZE.low)),
                              halvings(std::int32_t(TEXTURE_SIZE.high)), 1, 1);

  auto* calibration = new QGroupBox(QStringLiteral("Camera calibration"));
  auto* calibrationGrid = new QGridLayout(calibration);
  calibrationGrid->addWidget(new QLabel(QStringLiteral("FOV (in degrees) :")), 0, 0);
  calibrationGrid->addWidget(fieldOfView_, 0, 1);
  calibrationGrid->addWidget(makeNote("When a finite vanishing point and two infinite ones are "
                                      "detected, the filed-of-view must be given"),
                             0, 2);
  calibrationGrid->setColumnStretch(2, 1);
  auto* textures = new QGroupBox(QStringLiteral("Textures"));
  auto* texturesGrid = new QGridLayout(textures);
  texturesGrid->addWidget(new QLabel(QStringLiteral("Maximum texture size :")), 0, 0);
  texturesGrid->addWidget(textureSize_, 0, 1);
  texturesGrid->addWidget(textureSlider_, 1, 0, 1, 2);
  texturesGrid->addWidget(makeNote("The bigger can be a texture, the more precision is obtained, "
                                   "but the bigger are the data"),
                          0, 2, 2, 1);
  texturesGrid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(calibration);
  layout->addWidget(textures);
  layout->addWidget(makeOkCancel(this));

  // Rewrites the text and stores nothing; an empty field ends up as 1.0.
  fieldOfView_->setOnLeave([this] {
    const float value = clampValue(float(fieldOfView_->number(FIELD_OF_VIEW_CHARS)),
                                   FIELD_OF_VIEW.low, FIELD_OF_VIEW.high);
    fieldOfView_->setFieldText(formatFixed(value, 1));
  });
  connect(textureSlider_, &QSlider::valueChanged, this, [this](int position) {
    textureSize_->setText(QString::fromStdString(formatInteger(textureSize(position))));
  });

  fieldOfView_->setFieldText(formatFixed(fieldOfView(), 1));
  textureSize_->setText(QString::fromStdString(formatInteger(maxTextureSize())));
  // A stored size that is no power of two keeps its own text: 1000 stays on show while the slider
  // stands at 9.
  placeSlider(textureSlider_, halvings(maxTextureSize()));
  fitDialogToScreen(this);
}

void TipOptionsDialog::accept() {
  // Takes the number without the clamp applied on leaving, so 500 confirmed with Enter is stored
  // as 500.
  setFieldOfView(float(fieldOfView_->number(FIELD_OF_VIEW_CHARS)));
  // The slider decides, not the read-only text, so the stored size is a power of two.
  setMaxTextureSize(textureSize(textureSlider_->value()));
  QDialog::accept();
}

int showTipOptions(QWidget* owner) {
  TipOptionsDialog dialog(owner);
  return execOverOwner(dialog) == QDialog::Accepted ? 1 : 0;
}

}  // namespace vorn
