/*
 * Wraps a libvterm instance so that tests can feed it terminal output and inspect the result. Fed
 * bytes go into the emulator, which updates its screen and calls back for mode changes, bells and
 * replies. The callbacks store these in the object, while cells and the cursor position are read
 * from libvterm on request.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

namespace mmetest {

namespace {

// Takes the colour by value because the conversion overwrites it; the caller's copy keeps its
// palette index.
uint32_t rgbOf(const VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return uint32_t{c.rgb.red} << 16 | uint32_t{c.rgb.green} << 8 | c.rgb.blue;
}

// Encodes one code point in one to four bytes by its size: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29,
// that is C3 A9.
void appendUtf8(std::string& out, uint32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int cols, int rows) : cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer, not a copy; the object itself travels as the user
  // argument.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return onTermProp(prop, value, user);
    };
    c.bell = [](void* user) {
      ++static_cast<EmulatedTerminal*>(user)->bells;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // The screen must be reset before use. Doing it after the callbacks are set lets them see the
  // modes it establishes.
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t len, void* user) {
        // Replies pile up over several feeds until they are taken.
        static_cast<EmulatedTerminal*>(user)->answers_.append(bytes, len);
      },
      this);
}

EmulatedTerminal::~EmulatedTerminal() {
  vterm_free(vt_);
}

int EmulatedTerminal::onTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<EmulatedTerminal*>(user);
  const auto* v = static_cast<const VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
      self->altScreen = v->boolean;
      break;
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible = v->boolean;
      break;
    case VTERM_PROP_MOUSE:
      self->mouseMode = v->number;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursorShape = v->number;
      break;
    case VTERM_PROP_TITLE:
      self->title = v->string != nullptr ? v->string : "";
      break;
    default:
      break;
  }
  return 1;
}

void EmulatedTerminal::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

EmulatedCell EmulatedTerminal::cell(int col, int row) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  EmulatedCell e;
  // A cell may hold a base character and combining ones; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) appendUtf8(e.text, c.chars[i]);
  if (e.text.empty()) e.text.push_back(' ');
  // Default colours are left at -1 even when they carry an index.
  if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg))
    e.fgIndex = c.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg))
    e.bgIndex = c.bg.indexed.idx;
  e.fg = rgbOf(screen_, c.fg);
  e.bg = rgbOf(screen_, c.bg);
  e.bold = c.attrs.bold;
  e.underline = c.attrs.underline != 0;
  e.blink = c.attrs.blink;
  e.reverse = c.attrs.reverse;
  return e;
}

std::string EmulatedTerminal::rowText(int row, int col, int width) const {
  // A negative width means up to the right edge: column 70 of 80 gives 10 cells.
  if (width < 0) width = cols_ - col;
  std::string text;
  for (int c = col; c < col + width; ++c) text += cell(c, row).text;
  return text;
}

std::string EmulatedTerminal::takeAnswers() {
  return std::move(answers_);
}

int EmulatedTerminal::cursorCol() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.col;
}

int EmulatedTerminal::cursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.row;
}

}  // namespace mmetest
