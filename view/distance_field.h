// One distance edit field of the polygons editor: a keystroke, paste or drop that leaves
// anything but digits with at most one '.' is taken back; leaving the field settles its value.
#pragma once

#include <QLineEdit>
#include <functional>

namespace vorn {

class DistanceField : public QLineEdit {
 public:
  explicit DistanceField(QWidget* parent = nullptr);

  // Called with the settled value after the field has lost the focus and shows it "%.1f".
  void setLeaveHandler(std::function<void(float)> handler) { onLeave_ = std::move(handler); }
  // Shows the value "%.1f" (the whole text, however long).
  void showDistance(float value);
  // Reads the text as the field does on leaving: stores the formatted text back and returns the
  // value it reads as.
  float settle();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Runs a user edit and takes it back, emptying the undo history, when the new text breaks the
  // typing rule or grows past the typing limit.
  template <class Edit>
  void guardEdit(Edit&& edit);

  std::function<void(float)> onLeave_;
};

}  // namespace vorn
