// Tests of the undo history: steps undone and redone in order, unchanged edits not recorded, a
// new edit ending the redo.
#include "view/editor_undo.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(UndoHistoryTest, UndoesAndRedoesInOrder) {
  UndoHistory<int> history;
  int state = 1;
  EXPECT_FALSE(history.undo(state));
  history.record(1, 2);
  history.record(2, 2);  // nothing changed: no step
  history.record(2, 3);
  state = 3;
  ASSERT_TRUE(history.undo(state));
  EXPECT_EQ(state, 2);
  ASSERT_TRUE(history.undo(state));
  EXPECT_EQ(state, 1);
  EXPECT_FALSE(history.undo(state));
  EXPECT_EQ(state, 1);
  ASSERT_TRUE(history.redo(state));
  EXPECT_EQ(state, 2);
  history.record(2, 5);
  state = 5;
  EXPECT_FALSE(history.canRedo());
  EXPECT_FALSE(history.redo(state));
  ASSERT_TRUE(history.undo(state));
  EXPECT_EQ(state, 2);
  history.clear();
  EXPECT_FALSE(history.canUndo());
}

}  // namespace
}  // namespace vorn
