// The steps undo and redo walk, on their own: spans put back exactly, the bounds of steps and
// bytes, and the file a replacement brings back, kept up to date by a save.
#include "model/edit_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mme::EditHistory;
using mme::FileIdentity;

std::string version(int n) {
  return "head " + std::to_string(n) + " tail";
}

TEST(EditHistoryTest, UndoAndRedoPutEachVersionBackExactly) {
  EditHistory h;
  h.restart("", {});
  const std::string versions[] = {"abc", "abXc", "c", "", "zzzz", "zzzz!"};
  for (const std::string& v : versions) EXPECT_TRUE(h.record("to " + v, v));
  for (int i = 5; i >= 1; --i) {
    EXPECT_EQ(h.undo()->name, "to " + versions[i]);
    EXPECT_EQ(h.content(), versions[i - 1]);
  }
  EXPECT_EQ(h.undo()->name, "to abc");
  EXPECT_EQ(h.content(), "");
  EXPECT_FALSE(h.undo());
  for (const std::string& v : versions) {
    EXPECT_EQ(h.redo()->name, "to " + v);
    EXPECT_EQ(h.content(), v);
  }
  EXPECT_FALSE(h.redo());
}

TEST(EditHistoryTest, TheSameContentIsNoStepAndANewStepForgetsTheRedo) {
  EditHistory h;
  h.restart("a", {});
  EXPECT_FALSE(h.record("none", "a"));
  EXPECT_EQ(h.undoable(), 0u);
  h.record("b", "b");
  h.record("c", "c");
  h.undo();
  EXPECT_EQ(h.redoable(), 1u);
  h.record("d", "d");
  EXPECT_EQ(h.redoable(), 0u);
  EXPECT_FALSE(h.redo());
  EXPECT_EQ(h.undo()->name, "d");
  EXPECT_EQ(h.content(), "b");
}

TEST(EditHistoryTest, AHundredStepsAreKept) {
  EditHistory h;
  h.restart(version(0), {});
  for (int n = 1; n <= 150; ++n) h.record(std::to_string(n), version(n));
  EXPECT_EQ(h.undoable(), EditHistory::kMaxSteps);
  while (h.undo()) {
  }
  EXPECT_EQ(h.content(), version(50));
  EXPECT_EQ(h.redoable(), EditHistory::kMaxSteps);
}

// Steps that change a whole large document each: the oldest go before the bytes pass the
// bound, and the newest always stays.
TEST(EditHistoryTest, TheBytesStayWithinTheirBound) {
  constexpr size_t kSize = size_t{1} << 20;
  EditHistory h;
  h.restart(std::string(kSize, 'a'), {});
  for (char c = 'b'; c <= 'z'; ++c) {
    h.record(std::string(1, c), std::string(kSize, c));
    EXPECT_LE(h.bytes(), EditHistory::kMaxBytes);
  }
  EXPECT_GE(h.undoable(), 7u);
  EXPECT_LT(h.undoable(), 25u);
  size_t undone = 0;
  while (h.undo()) ++undone;
  EXPECT_EQ(h.content(), std::string(kSize, static_cast<char>('z' - undone)));

  h.restart("", {});
  h.record("huge", std::string(EditHistory::kMaxBytes + 1, 'x'));
  EXPECT_EQ(h.undoable(), 1u) << "the newest step stays whatever it takes";
}

TEST(EditHistoryTest, AReplacementBringsItsFileBackAndASaveKeepsItUpToDate) {
  EditHistory h;
  const FileIdentity mine{"C:MINE.TMT", "mine"};
  h.restart("mine", mine);
  h.record("edit", "mine edited");
  const FileIdentity saved{"C:MINE.TMT", "mine edited"};
  h.saved(saved);
  const FileIdentity theirs{"C:THEIRS.TMT", "theirs"};
  h.recordReplacement("Load THEIRS.TMT", "theirs", theirs);
  EXPECT_EQ(h.file(), theirs);
  h.record("their edit", "theirs edited");
  const FileIdentity theirsSaved{"C:THEIRS.TMT", "theirs edited"};
  h.saved(theirsSaved);

  EXPECT_FALSE(h.undo()->fileChanged);
  const auto load = h.undo();
  EXPECT_TRUE(load->fileChanged);
  EXPECT_EQ(h.content(), "mine edited");
  EXPECT_EQ(h.file(), saved) << "the save after the edit, not the state of the start";
  // Saved again on this side of the load (as another name): redo brings back the other file.
  const FileIdentity savedAgain{"C:MINE.TMT", "mine edited"};
  h.saved(savedAgain);
  EXPECT_TRUE(h.redo()->fileChanged);
  EXPECT_EQ(h.file(), theirsSaved);
  h.undo();
  EXPECT_EQ(h.file(), savedAgain);
}

TEST(EditHistoryTest, EveryChangeMovesTheRevision) {
  EditHistory h;
  h.restart("a", {});
  const uint64_t start = h.revision();
  h.record("same", "a");
  EXPECT_EQ(h.revision(), start);
  h.record("b", "b");
  h.undo();
  h.redo();
  EXPECT_EQ(h.revision(), start + 3);
}

}  // namespace
