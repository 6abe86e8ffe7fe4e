// The shared pieces of the option dialogs.
#include "app/dialog_parts.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "app/ids.h"

namespace vorn {

QSlider* makeSlider(int id, int minimum, int maximum, int pageStep, int lineStep) {
  auto* slider = withId(new QSlider(Qt::Horizontal), id);
  slider->setRange(minimum, maximum);
  slider->setPageStep(pageStep);
  slider->setSingleStep(lineStep);
  return slider;
}

void placeSlider(QSlider* slider, int position) {
  const QSignalBlocker quiet(slider);
  slider->setValue(position);
}

QLineEdit* makeReadOnlyField(int id) {
  auto* field = withId(new QLineEdit, id);
  field->setReadOnly(true);
  return field;
}

QLabel* makeNote(const char* text) {
  auto* note = new QLabel(QString::fromLatin1(text));
  note->setWordWrap(true);
  // A fixed width with the height its lines need there: grid rows do not grow by themselves
  // for a wrapped text made narrower than it would like.
  const int width = note->fontMetrics().averageCharWidth() * 56;
  note->setFixedWidth(width);
  note->setMinimumHeight(note->heightForWidth(width));
  return note;
}

QWidget* makeOkCancel(QDialog* dialog) {
  // Made in the dialog, so that OK becomes the button Enter presses wherever the focus is.
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = withId(buttons->addButton(QDialogButtonBox::Ok), IDC_OK);
  withId(buttons->addButton(QDialogButtonBox::Cancel), IDC_CANCEL);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QSize fitScrolled(QSize content, QSize room, int scrollBarExtent) {
  bool across = content.width() > room.width(), down = content.height() > room.height();
  // A scroll bar takes room from the other direction, which may then need one too.
  if (across && !down) down = content.height() + scrollBarExtent > room.height();
  if (down && !across) across = content.width() + scrollBarExtent > room.width();
  const int width = content.width() + (down ? scrollBarExtent : 0);
  const int height = content.height() + (across ? scrollBarExtent : 0);
  return {std::max(1, std::min(width, room.width())), std::max(1, std::min(height, room.height()))};
}

namespace {

const QString SCROLLED_BODY = QStringLiteral("scrolledBody");

}  // namespace

void fitDialogToScreen(QDialog* dialog) {
  auto* layout = qobject_cast<QBoxLayout*>(dialog->layout());
  if (layout == nullptr || layout->count() < 2) return;
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  while (layout->count() > 1) {
    QLayoutItem* item = layout->takeAt(0);
    if (QWidget* widget = item->widget()) {
      bodyLayout->addWidget(widget);
      delete item;
    } else if (QLayout* inner = item->layout()) {
      inner->setParent(nullptr);
      bodyLayout->addLayout(inner);
    } else {
      bodyLayout->addItem(item);
    }
  }
  // Scrolled, never squeezed: below its natural size a group's rows would overlap.
  body->setMinimumSize(body->sizeHint());
  auto* scroller = new QScrollArea;
  scroller->setObjectName(SCROLLED_BODY);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  // The keyboard goes from control to control as before, never to the scroll area itself.
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(body);
  layout->insertWidget(0, scroller, 1);
  const QScreen* screen = dialog->parentWidget() != nullptr ? dialog->parentWidget()->screen()
                                                            : QGuiApplication::primaryScreen();
  if (screen != nullptr) sizeDialogForScreen(dialog, screen->availableGeometry().size());
}

void sizeDialogForScreen(QDialog* dialog, QSize available) {
  auto* scroller = dialog->findChild<QScrollArea*>(SCROLLED_BODY);
  QLayout* layout = dialog->layout();
  if (scroller == nullptr || layout == nullptr || layout->count() < 2) return;
  const QMargins margins = layout->contentsMargins();
  const QSize buttons = layout->itemAt(layout->count() - 1)->sizeHint();
  const QSize chrome(margins.left() + margins.right(),
                     margins.top() + margins.bottom() + layout->spacing() + buttons.height());
  const QSize room = available - WINDOW_FRAME_ALLOWANCE - chrome;
  const QSize body = fitScrolled(scroller->widget()->sizeHint(), room,
                                 dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  dialog->resize(std::max(body.width(), buttons.width()) + chrome.width(),
                 body.height() + chrome.height());
}

float clampValue(float value, double low, double high) {
  if (value < low) return float(low);
  if (value > high) return float(high);
  return value;
}

}  // namespace vorn
