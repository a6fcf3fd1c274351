// Any two frames, as the terminal output that turns the one into the other: no control
// byte ever reaches the terminal raw, whatever the cells hold. Everything below 0x20 is the
// Esc of a well-formed CSI sequence; no DEL, no C1 control, only whole UTF-8 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "term/frame_writer.h"

namespace {

// Fills `frame` from the input, cell by cell, repeating it as needed.
void fill(pc::Frame& frame, const uint8_t* data, size_t size, size_t offset) {
  if (size == 0) return;
  for (size_t i = 0; i < frame.cells.size(); ++i) {
    frame.cells[i].ch = data[(offset + 2 * i) % size];
    frame.cells[i].attr = data[(offset + 2 * i + 1) % size];
  }
  frame.cursorVisible = data[offset % size] & 1;
  frame.cursorCol = data[(offset + 1) % size] % pc::kColumns;
  frame.cursorRow = data[(offset + 2) % size] % pc::kRows;
}

// The length of the CSI sequence at `at` (ESC [ parameters intermediates final); 0 when
// there is none.
size_t csiLength(const std::string& out, size_t at) {
  if (at + 1 >= out.size() || out[at + 1] != '[') return 0;
  size_t i = at + 2;
  while (i < out.size() && out[i] >= 0x30 && out[i] <= 0x3F) ++i;
  while (i < out.size() && out[i] >= 0x20 && out[i] <= 0x2F) ++i;
  if (i >= out.size() || out[i] < 0x40 || out[i] > 0x7E) return 0;
  return i + 1 - at;
}

// The length of the UTF-8 character at `at`; 0 when it is malformed or a C1 control.
size_t utf8Length(const std::string& out, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(out[i]); };
  const unsigned char lead = byte(at);
  const size_t n = lead < 0x80                   ? 1
                   : lead >= 0xC2 && lead < 0xE0 ? 2
                   : lead >= 0xE0 && lead < 0xF0 ? 3
                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                 : 0;
  if (n == 0 || at + n > out.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  if (n == 2 && lead == 0xC2 && byte(at + 1) < 0xA0) return 0;  // U+0080 to U+009F
  return n;
}

void checkOutput(const std::string& out) {
  for (size_t at = 0; at < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[at]);
    size_t n = 0;
    if (c == 0x1B)
      n = csiLength(out, at);
    else if (c >= 0x20 && c != 0x7F)
      n = utf8Length(out, at);
    if (n == 0) std::abort();
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const term::ColourMode mode = static_cast<term::ColourMode>(data[0] % 3);
  const size_t half = (size - 1) / 2;
  pc::Frame last, next;
  fill(last, data + 1, half, 0);
  fill(next, data + 1 + half, size - 1 - half, 0);
  checkOutput(term::writeFrame(nullptr, last, mode));
  checkOutput(term::writeFrame(&last, next, mode));
  // A writer kept across frames, as the terminal host keeps it, there and back.
  term::FrameWriter writer(mode);
  checkOutput(std::string(writer.write(nullptr, last)));
  checkOutput(std::string(writer.write(&last, next)));
  checkOutput(std::string(writer.write(&next, last)));
  return 0;
}
