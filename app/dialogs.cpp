// Message boxes and file choosers: the replaceable implementation, the boxes the application
// shows (error, question, status error) and the Qt dialogs behind them.
#include "app/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "core/status.h"

namespace vorn {

namespace {

QtDialogs qtDialogs;
Dialogs* current = nullptr;

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Error: break;
  }
  return QMessageBox::Critical;
}

}  // namespace

Dialogs& dialogs() { return current != nullptr ? *current : qtDialogs; }

void setDialogs(Dialogs* replacement) { current = replacement; }

void showError(QWidget* owner, const QString& text) {
  dialogs().showMessageBox(owner, {ERROR_TITLE, text, MessageIcon::Error, false});
}

bool askQuestion(QWidget* owner, const QString& text) {
  return dialogs().showMessageBox(owner, {QUESTION_TITLE, text, MessageIcon::Question, true});
}

namespace {

// The pending status's message and its detail (what failed, and why); taking it clears both.
struct StatusText {
  QString message, detail;
};

StatusText takeStatusText() {
  const std::string detail = statusDetail();
  char text[512];
  statusMessage(takeStatus(), text, sizeof text);
  return {QString::fromLatin1(text), QString::fromStdString(detail)};
}

// The lines that are not empty, one under the other.
QString lines(std::initializer_list<QString> parts) {
  QStringList kept;
  for (const QString& part : parts) {
    if (!part.isEmpty()) kept << part;
  }
  return kept.join(QLatin1Char('\n'));
}

}  // namespace

void showStatusError(QWidget* owner) {
  const StatusText status = takeStatusText();
  showError(owner, lines({status.message, status.detail}));
}

QString textNamingFile(const QString& text, const QString& file) {
  return text + QLatin1Char('\n') + QDir::toNativeSeparators(file);
}

void showError(QWidget* owner, const QString& text, const QString& file) {
  showError(owner, textNamingFile(text, file));
}

// The message, the file, then the detail, so that the first two lines read as the other file
// errors do.
void showStatusError(QWidget* owner, const QString& file) {
  const StatusText status = takeStatusText();
  showError(owner, lines({textNamingFile(status.message, file), status.detail}));
}

FileChoice chooseFile(QWidget* owner, const FileChooserRequest& request) {
  FileChoice choice = dialogs().runFileChooser(owner, request);
  if (choice.accepted) QDir::setCurrent(QFileInfo(choice.path).absolutePath());
  return choice;
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool lacksExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 || dot == name.size() - 1;
}

QString qtNameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& piece : filter.pattern.split(QRegularExpression(QStringLiteral("[;,]")))) {
    const QString pattern = piece.trimmed();
    if (pattern.isEmpty()) continue;
    patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

int execOverOwner(QDialog& dialog) {
  dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                            : Qt::ApplicationModal);
  return dialog.exec();
}

bool QtDialogs::showMessageBox(QWidget* owner, const MessageBoxRequest& box) {
  QMessageBox message(qtIcon(box.icon), box.title, box.text,
                      box.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  return execOverOwner(message) == QMessageBox::Yes;
}

FileChoice QtDialogs::runFileChooser(QWidget* owner, const FileChooserRequest& request) {
  QFileDialog chooser(owner, request.title, QDir::currentPath());
  // The labels already name their patterns; Qt's own copy of them stays hidden.
  chooser.setOption(QFileDialog::HideNameFilterDetails, true);
  QStringList filters;
  for (const FileFilter& filter : request.filters) filters << qtNameFilter(filter);
  chooser.setNameFilters(filters);
  if (request.initialFilter >= 1 && request.initialFilter <= filters.size())
    chooser.selectNameFilter(filters[request.initialFilter - 1]);
  if (request.mode == FileChooserMode::Save) {
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
  } else {
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.initialName.isEmpty()) chooser.selectFile(request.initialName);

  FileChoice choice;
  if (execOverOwner(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return choice;
  choice.accepted = true;
  choice.path = QFileInfo(chooser.selectedFiles().first()).absoluteFilePath();
  // With the details hidden Qt names the selected filter by its label alone.
  const QString selected = chooser.selectedNameFilter();
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    if (selected == filters[qsizetype(i)] || selected == request.filters[i].label) {
      choice.filter = int(i) + 1;
      break;
    }
  }
  return choice;
}

}  // namespace vorn
