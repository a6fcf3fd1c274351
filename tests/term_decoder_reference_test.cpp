// The decoder against its first form, kept as the oracle: the same events, rest and state
// for any byte stream, decoded whole or in the pieces reads bring.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/reference_decoder.h"
#include "term/decoder.h"

namespace {

using term::InputEvent;

// Makes bytes readable in failure messages: escape becomes \e, others outside printable ASCII
// become \x and two digits, so 0x9f gives \x9f. The loop variable is unsigned so that the shift
// cannot yield a negative index.
std::string printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (const unsigned char b : bytes) {
    if (b == 0x1b)
      s += "\\e";
    else if (b < 0x20 || b >= 0x7f)
      s += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    else
      s += static_cast<char>(b);
  }
  return s;
}

// Flattens events to text, so that one string comparison covers kind, key, column, row and button
// and a mismatch prints both lists in full.
std::string show(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    s.append("{").append(std::to_string(static_cast<int>(e.kind))).append(" ");
    s.append(std::to_string(e.key)).append(" ").append(std::to_string(e.col)).append(",");
    s.append(std::to_string(e.row)).append(" ");
    s.append(std::to_string(static_cast<int>(e.button))).append("} ");
  }
  return s.empty() ? "(nothing)" : s;
}

using Random = std::mt19937;

// Uniform from 0 to n - 1. n must be at least 1, as 0 would wrap the upper bound; with n = 2 it
// serves as a coin toss.
size_t below(Random& random, size_t n) {
  return std::uniform_int_distribution<size_t>(0, n - 1)(random);
}

// Pieces of what terminals send and of what breaks it: sequence starts, parameters,
// finals, UTF-8 leads and continuations, and whole reports.
const std::vector<std::string> kPieces = {
    "\x1b",
    "\x1b",
    "\x1b",
    "[",
    "[",
    "O",
    "P",
    "<",
    "?",
    ">",
    "=",
    ";",
    ";",
    ":",
    "$",
    "^",
    "@",
    "~",
    "u",
    "M",
    "m",
    "Z",
    "c",
    "q",
    " ",
    "r",
    "\\",
    "A",
    "a",
    "d",
    "0",
    "1",
    "2",
    "5",
    "9",
    "27",
    "35",
    "999999999",
    "\x7f",
    std::string(1, '\0'),
    "\x80",
    "\xc3",
    "\xa9",
    "\xe2",
    "\x94",
    "\xf0",
    "\x9f",
    "\xff",
    "x",
    "\r",
    "\t",
    "\x1b[<35;3;17M",
    "\x1b[<0;10;5m",
    "\x1b[M !!",
    "\x1bP1$r2 q\x1b\\",
    "\x1b[?1u",
    "\x1b[?62;22c",
    "\x1b[27;5;97~",
    "\x1b[97;3u",
    "\x1b[1;2;3;4;5;6;7;8M",
    "\x1b[<1;2;3;4;5;6M",
    "\x1b\x1b[A",
    "\x1b[[A",
    "\x1b[2$",
    "\x1b[O",
    "\x1b[I",
    "\x1b[4h",
    "\x1b[4l",
    "\x1b[L",
    "\x1b[P",
    "\x1b[2K",
    "\x1b[M",
    "\x1b[2J",
    "\x1b[J",
    "\x1b[K",
    "\x1b[1;5P",
};

// Every combination of what the terminal may have been asked for.
const term::InputDialect kDialects[] = {
    {}, {.kittyKeyboard = true}, {.x10Mouse = true}, {.kittyKeyboard = true, .x10Mouse = true}};

// How a stream is made up.
struct Style {
  const char* name;
  std::string (*make)(Random&);
};

std::string anyBytes(Random& random) {
  // The length runs from 0 to 39, so empty input occurs too.
  std::string s(below(random, 40), '\0');
  for (char& ch : s) ch = static_cast<char>(below(random, 256));
  return s;
}

std::string terminalPieces(Random& random) {
  std::string s;
  // Joins up to 23 pieces. A piece listed several times in kPieces, such as the lone escape, is
  // drawn more often.
  for (size_t n = below(random, 24); n > 0; --n) s += kPieces[below(random, kPieces.size())];
  return s;
}

// More parameters than any sequence reads, up to the longest sequence and past it.
std::string longParameterLists(Random& random) {
  std::string s = below(random, 2) ? "\x1b[" : "\x1b[<";
  for (size_t n = below(random, 40); n > 0; --n) {
    // About one parameter in three is left empty, so separators also follow each other directly.
    if (below(random, 3)) s += std::to_string(below(random, 400));
    s += below(random, 5) ? ";" : ":";
  }
  static constexpr std::string_view kEnds[] = {"M", "m", "~", "u", "$", "A", "\x1b", "x"};
  // Not each ending completes the sequence: the escape starts another one in the middle of it.
  s += kEnds[below(random, std::size(kEnds))];
  // The pieces that follow show whether both decoders resume at the same byte.
  return s + terminalPieces(random);
}

std::string overlong(Random& random) {
  const std::string_view starts[] = {"\x1b[", "\x1bP1", "\x1bO", "\x1b\x1b["};
  std::string s(starts[below(random, std::size(starts))]);
  // A run of 60 to 79 equal characters, either digits or separators, chosen once for the whole
  // run.
  s += std::string(60 + below(random, 20), below(random, 2) ? '1' : ';');
  return s + terminalPieces(random);
}

const Style kStyles[] = {
    {"AnyBytes", anyBytes},
    {"TerminalPieces", terminalPieces},
    {"LongParameterLists", longParameterLists},
    {"Overlong", overlong},
};

// GoogleTest finds this by argument-dependent lookup and prints the name for the parameter.
void PrintTo(const Style& style, std::ostream* os) {
  *os << style.name;
}

class DecoderAgainstReference : public ::testing::TestWithParam<Style> {};

// One decode, both ways, for the same input and state.
void expectSame(std::string_view bytes, bool timedOut, bool discarding,
                term::InputDialect dialect) {
  const mmetest::ReferenceDecodeResult want =
      mmetest::referenceDecodeInput(bytes, timedOut, discarding, dialect);
  // Appended to what the vector held: nothing before is lost.
  std::vector<InputEvent> events{InputEvent{InputEvent::Kind::FocusLost}};
  const term::DecodeEnd got = term::decodeInput(bytes, timedOut, discarding, events, dialect);
  const std::string what =
      printable(bytes) + (timedOut ? " timed out" : "") + (discarding ? " discarding" : "") +
      (dialect.kittyKeyboard ? " kitty" : "") + (dialect.x10Mouse ? " x10" : "");
  // Guards the front() below, which is undefined on an empty vector; the assertion returns from
  // this helper only.
  ASSERT_FALSE(events.empty()) << what;
  EXPECT_EQ(events.front().kind, InputEvent::Kind::FocusLost) << what;
  // The marker must go before the comparison, since the reference has no such event, and before
  // the count, which for empty input allows no events at all.
  events.erase(events.begin());
  EXPECT_EQ(show(events), show(want.events)) << what;
  EXPECT_LE(events.size(), bytes.size()) << what << ": more events than bytes";
  EXPECT_EQ(got.consumed, want.consumed) << what;
  EXPECT_EQ(got.escPending, want.escPending) << what;
  EXPECT_EQ(got.discarding, want.discarding) << what;
}

TEST_P(DecoderAgainstReference, SameResultsForWholeStreams) {
  // A fixed seed repeats the same streams on each run with the same standard library, so a failure
  // can be reproduced.
  Random random(20240);
  for (int i = 0; i < 3000; ++i) {
    const std::string bytes = GetParam().make(random);
    // Two by two flags and four dialects make 16 decodes of each stream.
    for (const bool timedOut : {false, true})
      for (const bool discarding : {false, true})
        for (const term::InputDialect& dialect : kDialects)
          expectSame(bytes, timedOut, discarding, dialect);
    // Checked after all 16, so the first failing stream reports each combination that differs, and
    // later streams don't flood the output.
    if (HasFailure()) return;
  }
}

// As the host feeds it: each read's bytes after what the last decode left, the state carried
// over, and at the end the rest timed out.
TEST_P(DecoderAgainstReference, SameResultsReadInPieces) {
  Random random(20241);
  for (int i = 0; i < 2000; ++i) {
    const std::string stream = GetParam().make(random) + GetParam().make(random);
    // Each decoder has its own rest, events and state, fed only by its own results. Sharing them
    // would let one decoder's answer correct the other and hide a divergence.
    std::string wantPending, gotPending;
    std::vector<InputEvent> wantEvents, gotEvents;
    bool wantDiscarding = false, gotDiscarding = false;
    // Drawn once for each stream, so the dialect doesn't change between reads.
    const term::InputDialect dialect = kDialects[below(random, std::size(kDialects))];
    auto decode = [&](bool timedOut) {
      const auto want =
          mmetest::referenceDecodeInput(wantPending, timedOut, wantDiscarding, dialect);
      // The reference returns the events of one call, which are added here; the real decoder
      // appends to its list itself.
      wantEvents.insert(wantEvents.end(), want.events.begin(), want.events.end());
      // Only consumed bytes leave the front. An unfinished sequence stays and is decoded again
      // with the next read's bytes behind it.
      wantPending.erase(0, want.consumed);
      wantDiscarding = want.discarding;
      const term::DecodeEnd got =
          term::decodeInput(gotPending, timedOut, gotDiscarding, gotEvents, dialect);
      gotPending.erase(0, got.consumed);
      gotDiscarding = got.discarding;
    };
    for (size_t at = 0; at < stream.size();) {
      // Reads bring 1 to 9 bytes, which can split sequences and UTF-8 characters anywhere. At the
      // end substr shortens the piece: at 9 of 10 bytes with n = 5 it yields one byte, and at
      // becomes 14, ending the loop.
      const size_t n = 1 + below(random, 9);
      wantPending += stream.substr(at, n);
      gotPending += stream.substr(at, n);
      at += n;
      // About one read in eight counts as timed out, so the timeout also strikes in the middle of
      // a stream.
      decode(below(random, 8) == 0);
    }
    decode(true);
    EXPECT_EQ(show(gotEvents), show(wantEvents)) << printable(stream);
    // Events alone could agree while the undecoded rest differs, so rest and state are compared
    // too.
    EXPECT_EQ(printable(gotPending), printable(wantPending)) << printable(stream);
    EXPECT_EQ(gotDiscarding, wantDiscarding) << printable(stream);
    if (HasFailure()) return;
  }
}

// The style's name becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Streams, DecoderAgainstReference, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
