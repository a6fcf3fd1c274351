// The keyboard buffer holds what the PC's does; the host holds a paste back for a program
// that reads it, and drops what nobody reads.
#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "support/editor_fixture.h"

namespace {

// Reads until a negative answer, which means an empty buffer. A zero has to pass, because an
// extended key is read as a zero and then its code.
std::string drain(pc::Keyboard& kb) {
  std::string out;
  for (int c; (c = kb.readConsoleChar()) >= 0;) out += static_cast<char>(c);
  return out;
}

TEST(KeyboardTest, TheBufferHoldsFifteenKeysWhateverTheirKind) {
  pc::Keyboard kb;
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(kb.type('a' + i));
  EXPECT_TRUE(kb.type(-72)) << "an extended key is one key of the fifteen";
  EXPECT_TRUE(kb.full());
  EXPECT_FALSE(kb.type('z'));
  EXPECT_EQ(kb.arrivals(), 15u);
  // Fifteen keys come out as sixteen characters: the -72 typed last is read as 0 and then as 72,
  // which is 0x48.
  EXPECT_EQ(drain(kb), std::string("abcdefghijklmn") + '\0' + '\x48');
  EXPECT_TRUE(kb.empty());
}

// The main screen takes its undo and redo keys out of the buffer; the others stay in order.
TEST(KeyboardTest, TakingAKeyLeavesTheOthersInOrder) {
  pc::Keyboard kb;
  kb.type('a');
  kb.type(-14, true);
  kb.type('b');
  kb.type(25);
  // Both wanted keys sit behind others: the buffer holds a, -14, b, 25, and taking two from within
  // it must leave a and b readable in sequence.
  const int codes[] = {-14, 25};
  const auto first = kb.takeFirst(codes);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, -14);
  EXPECT_TRUE(first->shift);
  EXPECT_EQ(kb.takeFirst(codes)->code, 25);
  EXPECT_FALSE(kb.takeFirst(codes));
  EXPECT_EQ(drain(kb), "ab");
}

TEST(KeyboardTest, AFlushDropsAHalfReadExtendedKey) {
  pc::Keyboard kb;
  kb.type(-59);
  // This read takes the zero and leaves 59 owed to the next one. The flush has to clear that as
  // well, or the last read would give 59 instead of -1.
  EXPECT_EQ(kb.readConsoleChar(), 0);
  kb.flush();
  EXPECT_EQ(kb.readConsoleChar(), -1);
}

// A program's loop: a poll, then a read, as the entry box and the key recorder do.
struct Reader {
  pc::Keyboard kb;
  pc::KeyHold hold;
  void poll() {
    // The poll is noted before the feed, so the hold is judged with this poll already counted.
    kb.notePoll();
    hold.feed(kb);
  }
  int read() {
    hold.feed(kb);
    return kb.readConsoleChar();
  }
};

TEST(KeyHoldTest, APasteIntoAReaderLosesNothing) {
  Reader r;
  // A read before the poll marks the loop as one that takes keys. Of the 600 offered below, 15
  // then fit the buffer and 585 wait in the hold.
  r.read();
  r.poll();
  std::string pasted;
  for (int i = 0; i < 600; ++i) pasted += static_cast<char>('a' + i % 26);
  for (char c : pasted) EXPECT_TRUE(r.hold.offer(r.kb, c));
  std::string got;
  // A poll follows each successful read, so two polls never come in a row and the hold is not
  // given up halfway.
  for (int c; (c = r.read()) >= 0; r.poll()) got += static_cast<char>(c);
  EXPECT_EQ(got, pasted);
}

TEST(KeyHoldTest, KeysNobodyReadsAreDropped) {
  Reader r;
  r.poll();
  r.poll();
  int dropped = 0;
  for (int i = 0; i < 100; ++i) dropped += r.hold.offer(r.kb, 'k') ? 0 : 1;
  EXPECT_EQ(dropped, 85);
  EXPECT_TRUE(r.hold.empty());
  EXPECT_EQ(drain(r.kb), std::string(15, 'k'));
}

TEST(KeyHoldTest, HeldKeysGoWhenTheReaderStopsOrFlushes) {
  struct Case {
    const char* name;
    void (*after)(Reader&);
    bool dropReported;
  } cases[] = {
      {"the program stops reading", [](Reader& r) { r.kb.notePoll(), r.kb.notePoll(); }, true},
      {"the program flushes", [](Reader& r) { r.kb.flush(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    r.read();
    r.poll();
    for (int i = 0; i < 40; ++i) r.hold.offer(r.kb, 'k');
    // The buffer takes 15 of the 40 keys, which leaves 25 held.
    EXPECT_EQ(r.hold.size(), 25u);
    // The case acts on the keyboard alone, and the hold learns of it in the feed below. Reader's
    // own poll would feed at once and use up the report of the drop.
    c.after(r);
    EXPECT_EQ(r.hold.feed(r.kb), !c.dropReported);
    EXPECT_TRUE(r.hold.empty());
  }
}

TEST(KeyHoldTest, TheHoldHasABound) {
  Reader r;
  r.read();
  r.poll();
  size_t kept = 0;
  for (size_t i = 0; i < pc::KeyHold::kLimit + 100; ++i) kept += r.hold.offer(r.kb, 'k') ? 1 : 0;
  EXPECT_EQ(kept, pc::KeyHold::kLimit + pc::kKeyBufferSize);
}

struct MainScreenKeys : mmetest::EditorTest {};

TEST_F(MainScreenKeys, KeysTypedWhereNothingReadsThemAreDroppedWithTheBell) {
  std::string left;
  // The 40 keys fill the buffer with 15, and the 25 refused ones together ring a single bell.
  host.move(20, 23).move(21, 23).type(std::string(40, 'q')).move(22, 23).check([&](pc::Machine& m) {
    left = drain(m.keyboard);
  });
  run();
  EXPECT_EQ(left, std::string(15, 'q'));
  EXPECT_EQ(host.bells, 1);
}

}  // namespace
