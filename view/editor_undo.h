// UndoHistory: the undo and redo stacks of an editor whose whole editable state is one copyable
// value. An edit records the state it started from; undo and redo exchange the current state
// with the one on top of their stack.
#pragma once

#include <functional>
#include <vector>

namespace vorn {

// `Same` tells whether two states are equal.
template <class State, class Same = std::equal_to<State>>
class UndoHistory {
 public:
  // An edit left `before` behind: it goes on the undo stack and the redo stack is emptied. An
  // edit that changed nothing is not recorded.
  void record(const State& before, const State& after) {
    if (Same{}(before, after)) return;
    undo_.push_back(before);
    redo_.clear();
  }

  // Puts the state before the last edit into `current` and keeps `current` for redo; false
  // (nothing changed) when there is nothing to undo.
  bool undo(State& current) { return exchange(undo_, redo_, current); }
  bool redo(State& current) { return exchange(redo_, undo_, current); }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  void clear() {
    undo_.clear();
    redo_.clear();
  }

 private:
  static bool exchange(std::vector<State>& from, std::vector<State>& to, State& current) {
    if (from.empty()) return false;
    to.push_back(current);
    current = from.back();
    from.pop_back();
    return true;
  }

  std::vector<State> undo_;
  std::vector<State> redo_;
};

}  // namespace vorn
