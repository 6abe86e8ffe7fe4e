/*
 * Tests the message boxes, the file chooser and their helpers at two levels. Some tests let the
 * real Qt dialogs open and answer them from a whenModalOpens handler, which has to be registered
 * first because the call under test blocks until the dialog ends. Others use ScriptedDialogs, so
 * that only the code around the dialogs runs. The working directory belongs to the whole process,
 * so the tests that move it put it back at their end.
 */
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "app/file_filters.h"
#include "core/status.h"
#include "testing/modal.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;
using testing::whenModalOpens;

// Answers the next real message box with `button` and records what it showed.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};
// The button is captured by value because the handler runs after this function has returned; seen
// is captured by reference and has to outlive the box.
void answerBox(SeenBox& seen, QMessageBox::StandardButton button) {
  whenModalOpens([&seen, button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    box->button(button)->click();
  });
}

TEST(Dialogs, ErrorBoxHasItsTitleIconAndOkButton) {
  SeenBox seen;
  answerBox(seen, QMessageBox::Ok);
  showError(nullptr, QStringLiteral("Something failed."));
  EXPECT_EQ(seen.title, "VORN rador error");
  EXPECT_EQ(seen.text, "Something failed.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST(Dialogs, BoxesBlockOnlyTheirOwnersWindow) {
  // An image viewer is a window of its own: a box over the main window must leave it usable.
  QWidget owner;
  QWidget viewer;
  owner.show();
  viewer.show();
  // NonModal is neither of the expected values, so a handler that never ran cannot pass for a
  // right answer.
  Qt::WindowModality withOwner = Qt::NonModal, withoutOwner = Qt::NonModal;
  whenModalOpens([&](QWidget* modal) {
    withOwner = modal->windowModality();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  showError(&owner, QStringLiteral("Something failed."));
  whenModalOpens([&](QWidget* modal) {
    withoutOwner = modal->windowModality();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  showError(nullptr, QStringLiteral("Something failed."));
  EXPECT_EQ(withOwner, Qt::WindowModal);
  EXPECT_EQ(withoutOwner, Qt::ApplicationModal);
}

TEST(Dialogs, QuestionIsAnsweredYesOrNo) {
  for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
    SeenBox seen;
    answerBox(seen, button);
    const bool yes = askQuestion(nullptr, QStringLiteral("Do you want to compute the textures now ?"));
    EXPECT_EQ(yes, button == QMessageBox::Yes);
    EXPECT_EQ(seen.title, "VORN rador");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

TEST(Dialogs, StatusErrorTakesTheCodeAndShowsItsMessage) {
  ScriptedDialogs dialogs;
  QWidget owner;
  setStatus(STATUS_WRITE_ERROR);
  showStatusError(&owner);
  // Showing the error already took the code, so a second take finds nothing pending.
  EXPECT_EQ(takeStatus(), STATUS_OK);
  showStatusError(nullptr);  // nothing pending: the text of code 0
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].owner, &owner);
  EXPECT_EQ(dialogs.messages[0].box.title, "VORN rador error");
  EXPECT_EQ(dialogs.messages[0].box.icon, MessageIcon::Error);
  EXPECT_FALSE(dialogs.messages[0].box.yesNo);
  EXPECT_EQ(dialogs.texts(), (std::vector<QString>{"Error when writing a file", "UNKNOWN ERROR"}));
}

TEST(Dialogs, ChoosingAFileMovesTheWorkingDirectoryToItsFolder) {
  TempDir dir;
  const QString before = QDir::currentPath();
  ScriptedDialogs dialogs;
  // The cancelled chooser comes first: chooseFile changes the directory only for an accepted
  // choice, so it must still be the starting one.
  dialogs.cancelChooser();
  EXPECT_FALSE(chooseFile(nullptr, {}).accepted);
  EXPECT_EQ(QDir::currentPath(), before);

  const QString folder = QString::fromStdString(dir.path().string());
  dialogs.choose(folder + "/hall.vmp", 2);
  const FileChoice choice = chooseFile(nullptr, {});
  EXPECT_TRUE(choice.accepted);
  EXPECT_EQ(choice.filter, 2);
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder).canonicalPath());
  QDir::setCurrent(before);
}

TEST(Dialogs, QtChooserShowsTheLabelsAndReportsTheFilterChosen) {
  TempDir dir;
  const QString before = QDir::currentPath();
  const QString folder = QString::fromStdString(dir.path().string());
  QStringList labels;
  QString title, initial;
  whenModalOpens([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    title = chooser->windowTitle();
    // If the combo box is not found, labels stays empty and the size check below fails.
    if (auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
      initial = types->currentText();
    }
    EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
    // Index 7 counts from 0 while FileChoice::filter counts from 1, so the same entry is expected
    // back as 8.
    chooser->selectNameFilter(chooser->nameFilters().at(7));
    chooser->selectFile(folder + QStringLiteral("/picture.png"));
    // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(chooser)->accept();
  });
  const FileChoice choice =
      chooseFile(nullptr, {QStringLiteral("Save Image As"), imageSaveFilters(), 3, QString(),
                           FileChooserMode::Save});
  EXPECT_EQ(title, "Save Image As");
  ASSERT_EQ(labels.size(), 12);
  // The request's initial filter 3 is 1-based and selects filters[2], the Jpeg entry.
  EXPECT_EQ(initial, "Jpeg Files (*.jpe, *.jpg, *.jpeg)");
  EXPECT_EQ(labels[0], "All Files (*.*)");
  EXPECT_EQ(labels[2], "Jpeg Files (*.jpe, *.jpg, *.jpeg)");
  EXPECT_EQ(labels[11], "ZSoft Pcx Files (*.pcx)");
  ASSERT_TRUE(choice.accepted);
  EXPECT_EQ(choice.filter, 8);
  EXPECT_EQ(QFileInfo(choice.path).fileName(), "picture.png");
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder).canonicalPath());
  QDir::setCurrent(before);
}

TEST(Dialogs, QtNameFiltersUsePatternsQtUnderstands) {
  // In Qt's notation *.* would leave out names without a dot, so it becomes a plain *.
  EXPECT_EQ(qtNameFilter({"All Files (*.*)", "*.*"}), "All Files (*.*) (*)");
  EXPECT_EQ(qtNameFilter({"Jpeg Files (*.jpe, *.jpg, *.jpeg)", "*.jpe;*.jpg;*.jpeg"}),
            "Jpeg Files (*.jpe, *.jpg, *.jpeg) (*.jpe *.jpg *.jpeg)");
  // This list separates its patterns by a comma and a space: the split leaves a space before
  // *.cur, and trimming removes it.
  EXPECT_EQ(qtNameFilter({"Microsoft Icon Files (*.ico, *.cur)", "*.ico, *.cur"}),
            "Microsoft Icon Files (*.ico, *.cur) (*.ico *.cur)");
}

TEST(Dialogs, FilterListsHaveTheirEntries) {
  EXPECT_EQ(imageOpenFilters().size(), 26u);
  EXPECT_EQ(imageOpenFilters()[7].label, "Image Files (All Supported Types)");
  EXPECT_EQ(imageSaveFilters().size(), 12u);
  EXPECT_EQ(projectFilters()[0].pattern, "*.vmp");
  EXPECT_EQ(sceneFileFilters()[0].label, "VORN file (*.vorn)");
  // Filters are numbered from 1: entry 1, All Files, implies no extension, and 13 lies past the 12
  // entries, so both give an empty string.
  EXPECT_EQ(imageSaveExtension(1), "");
  EXPECT_EQ(imageSaveExtension(3), ".jpg");
  EXPECT_EQ(imageSaveExtension(7), ".ppm");
  EXPECT_EQ(imageSaveExtension(12), ".pcx");
  EXPECT_EQ(imageSaveExtension(13), "");
}

TEST(Dialogs, ExtensionIsLookedForInTheFileNameOnly) {
  // "hall." lacks an extension because its last dot, at index 4, is also its last character;
  // "dir.d/" because its file name is empty, so no dot is found.
  for (const char* name : {"hall", "hall.", "/tmp/a.b/hall", "dir.d/"}) EXPECT_TRUE(lacksExtension(name)) << name;
  for (const char* name : {"hall.jpg", "/tmp/a.b/hall.png", "x.y.z"}) EXPECT_FALSE(lacksExtension(name)) << name;
}

}  // namespace
}  // namespace vorn
