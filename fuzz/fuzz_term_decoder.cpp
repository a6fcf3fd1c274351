// Any byte stream from a terminal, decoded whole and in chunks whose sizes the input picks:
// the events, and what stays pending, must be the same, and the same as the first decoder's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/reference_decoder.h"
#include "term/decoder.h"

namespace {

struct Decoded {
  std::vector<term::InputEvent> events;
  std::string pending;
  bool discarding = false;
};

// One decode by the first decoder and by the real one into a kept vector, as the host
// decodes: both must agree on everything.
term::DecodeEnd decodeBothWays(std::string_view bytes, bool timedOut, bool discarding,
                               term::InputDialect dialect, std::vector<term::InputEvent>& events) {
  const size_t before = events.size();
  const term::DecodeEnd got = term::decodeInput(bytes, timedOut, discarding, events, dialect);
  const mmetest::ReferenceDecodeResult want =
      mmetest::referenceDecodeInput(bytes, timedOut, discarding, dialect);
  if (got.consumed != want.consumed || got.escPending != want.escPending ||
      got.discarding != want.discarding || events.size() - before != want.events.size() ||
      !std::equal(want.events.begin(), want.events.end(),
                  events.begin() + static_cast<std::ptrdiff_t>(before)) ||
      want.events.size() > bytes.size())
    std::abort();
  return got;
}

// Feeds `chunks` as the terminal host does: what a decode leaves is handed in again with
// the next read; at the end the pending rest times out. With `timeOutSome`, so does the rest
// after every third chunk.
Decoded decodeInChunks(const std::vector<std::string_view>& chunks, term::InputDialect dialect,
                       bool timeOutSome = false) {
  Decoded d;
  auto decode = [&d, dialect](bool timedOut) {
    const term::DecodeEnd r = decodeBothWays(d.pending, timedOut, d.discarding, dialect, d.events);
    if (r.consumed > d.pending.size()) std::abort();
    d.pending.erase(0, r.consumed);
    d.discarding = r.discarding;
  };
  for (size_t k = 0; k < chunks.size(); ++k) {
    d.pending.append(chunks[k]);
    decode(timeOutSome && k % 3 == 2);
  }
  decode(true);
  return d;
}

}  // namespace

// The first byte gives the chunk sizes' seed, and in its two low bits what the terminal was
// asked for; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t seed = data[0];
  const term::InputDialect dialect{.kittyKeyboard = (seed & 1) != 0, .x10Mouse = (seed & 2) != 0};
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const Decoded whole = decodeInChunks({stream}, dialect);
  std::vector<std::string_view> chunks;
  uint32_t state = seed * 2654435761u + 1;
  for (size_t at = 0; at < stream.size();) {
    state = state * 1103515245u + 12345u;
    const size_t n = 1 + (state >> 16) % 7;
    chunks.push_back(stream.substr(at, n));
    at += n;
  }
  const Decoded pieces = decodeInChunks(chunks, dialect);
  decodeInChunks(chunks, dialect, true);  // compared with the first decoder only
  if (pieces.events != whole.events || pieces.pending != whole.pending) std::abort();
  for (const term::InputEvent& e : whole.events) {
    if (e.col < 0 || e.row < 0) std::abort();
    if (e.kind == term::InputEvent::Kind::Key && (e.key == 0 || e.key < -255 || e.key > 255))
      std::abort();
  }
  return 0;
}
