// The two about boxes: caption, icon 126, centred text whose first line names the program and
// whose last line is its date, and an OK button.
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "app/icons.h"
#include "app/ids.h"

namespace vorn {

// The widgets start without a parent and get one when their layout joins the box, so deleting the
// box frees them all.
std::unique_ptr<QDialog> makeAboutBox(AboutBox which, QWidget* owner) {
  const bool viewer = which == AboutBox::ImageViewer;
  auto box = std::make_unique<QDialog>(owner);
  withId(box.get(), viewer ? IDD_VIEWER_ABOUT : IDD_ABOUT);
  box->setWindowTitle(viewer ? QStringLiteral("About VORN rador image viewer")
                             : QStringLiteral("About VORN rador"));
  box->setWindowIcon(applicationIcon());

  auto* icon = withId(new QLabel, IDI_LARGE_ICON);
  icon->setPixmap(largeIcon());
  auto* text = new QLabel(viewer ? QStringLiteral("VORN rador Image Viewer\n"
                                                  "Shows and saves the pictures of the "
                                                  "processing\nJuly 2004")
                                 : QStringLiteral("VORN rador\n"
                                                  "Tour Into the Picture from one photograph\n"
                                                  "July 2004"));
  // The icon is a QLabel as well, so this name is what tells the text label apart in findChild.
  text->setObjectName(QStringLiteral("text"));
  text->setAlignment(Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox;
  auto* ok = withId(buttons->addButton(QDialogButtonBox::Ok), IDC_OK);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(box.get());
  layout->addLayout(row);
  layout->addWidget(buttons);
  // Keeps the box at the size its layout asks for, whichever text it holds, and stops the user
  // from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return box;
}

// The temporary box lives until the end of this full expression, thus through the whole modal run,
// and is destroyed before the function returns.
void showAboutBox(AboutBox which, QWidget* owner) { execOverOwner(*makeAboutBox(which, owner)); }

}  // namespace vorn
