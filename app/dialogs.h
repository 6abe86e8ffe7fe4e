// Message boxes and file choosers of the application behind one small interface, so that tests
// can answer them; the real implementation shows Qt's message boxes and file dialogs.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace vorn {

constexpr const char* ERROR_TITLE = "VORN rador error";
constexpr const char* QUESTION_TITLE = "VORN rador";

enum class MessageIcon { Error, Warning, Question };

struct MessageBoxRequest {
  QString title;
  QString text;
  MessageIcon icon = MessageIcon::Error;
  bool yesNo = false;  // Yes and No buttons; otherwise OK alone
};

// One entry of a chooser's filter list: the label shown and its patterns separated by ';'.
struct FileFilter {
  QString label;
  QString pattern;
};

enum class FileChooserMode { Open, Save };

struct FileChooserRequest {
  QString title;
  std::vector<FileFilter> filters;
  int initialFilter = 1;  // 1-based, as the filter lists are numbered
  QString initialName;    // name offered at opening (may hold a folder), empty for none
  FileChooserMode mode = FileChooserMode::Open;  // open: the file must exist; save: asks
                                                 // before overwriting
};

struct FileChoice {
  bool accepted = false;
  QString path;    // absolute path of the chosen file
  int filter = 0;  // 1-based number of the filter selected when the chooser ended
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box modally over owner (nullptr: no owner); true when it was answered Yes.
  virtual bool showMessageBox(QWidget* owner, const MessageBoxRequest& box) = 0;
  // Runs the chooser modally over owner, starting in the working directory.
  virtual FileChoice runFileChooser(QWidget* owner, const FileChooserRequest& request) = 0;
};

// The implementation the application uses: Qt's unless a test installed another.
Dialogs& dialogs();
// Installs a replacement that the caller keeps alive; nullptr returns to Qt's.
void setDialogs(Dialogs* replacement);

// Runs a dialog modal to its owner's window only (application-modal without an owner), so the
// image viewers, windows of their own, stay usable while it waits. Returns exec()'s result.
int execOverOwner(QDialog& dialog);

// Error box: title "VORN rador error", error icon, OK.
void showError(QWidget* owner, const QString& text);
// Question box: title "VORN rador", question icon, Yes and No; true on Yes.
bool askQuestion(QWidget* owner, const QString& text);
// Takes the pending status code (which clears it) and shows its message in an error box.
void showStatusError(QWidget* owner);
// The same error boxes about one file: the text as it stands, then the file's path on a line of
// its own, so that the user knows which file it was.
QString textNamingFile(const QString& text, const QString& file);
void showError(QWidget* owner, const QString& text, const QString& file);
void showStatusError(QWidget* owner, const QString& file);
// Runs a chooser; when a file was chosen the working directory becomes the file's folder.
FileChoice chooseFile(QWidget* owner, const FileChooserRequest& request);

// A chosen path as the file functions of the library want it (the local 8-bit encoding).
std::string localPath(const QString& path);
// True when the file name has no extension: no dot, or nothing after its last dot. Folders
// in the path do not count.
bool lacksExtension(const QString& path);

// The real boxes and choosers.
class QtDialogs : public Dialogs {
 public:
  bool showMessageBox(QWidget* owner, const MessageBoxRequest& box) override;
  FileChoice runFileChooser(QWidget* owner, const FileChooserRequest& request) override;
};

// The name filter Qt's file dialog is given for one entry: the label as shown, then the
// patterns in Qt's notation ("*.*" matches every file, as on the system the lists come from).
QString qtNameFilter(const FileFilter& filter);

}  // namespace vorn
