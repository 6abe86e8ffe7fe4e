// A stand-in for the application's message boxes and file choosers that tests answer in advance
// and inspect afterwards; it installs itself for its lifetime.
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace vorn::testing {

class ScriptedDialogs : public Dialogs {
 public:
  struct Message {
    QWidget* owner;
    MessageBoxRequest box;
  };
  struct Chooser {
    QWidget* owner;
    FileChooserRequest request;
  };

  ScriptedDialogs() { setDialogs(this); }
  ~ScriptedDialogs() override { setDialogs(nullptr); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // Answers for the next questions (true = Yes); a question without one is answered No.
  void answer(bool yes) { answers_.push_back(yes); }
  // The next file chooser ends with this file and filter; one without a choice is cancelled.
  void choose(const QString& path, int filter) { choices_.push_back({true, path, filter}); }
  void cancelChooser() { choices_.push_back({}); }

  bool showMessageBox(QWidget* owner, const MessageBoxRequest& box) override {
    messages.push_back({owner, box});
    if (onMessage) onMessage(box);
    if (!box.yesNo || answers_.empty()) return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
  }

  FileChoice runFileChooser(QWidget* owner, const FileChooserRequest& request) override {
    choosers.push_back({owner, request});
    if (choices_.empty()) return {};
    FileChoice choice = choices_.front();
    choices_.pop_front();
    return choice;
  }

  // The texts of the boxes shown, in order.
  std::vector<QString> texts() const {
    std::vector<QString> list;
    for (const Message& message : messages) list.push_back(message.box.text);
    return list;
  }

  std::vector<Message> messages;
  std::vector<Chooser> choosers;
  // Called while each box is "open", for tests that look at the state at that moment.
  std::function<void(const MessageBoxRequest&)> onMessage;

 private:
  std::deque<bool> answers_;
  std::deque<FileChoice> choices_;
};

}  // namespace vorn::testing
