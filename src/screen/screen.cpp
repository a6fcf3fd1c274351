/*
 * Drives the PC's text screen, keyboard and mouse through interrupt, port and console calls on the
 * machine object, and reads and writes screen cells directly in video memory. initVideo picks the
 * segment that the cell routines use, and applyColourScheme fills the attributes that showStatus
 * draws with. Mouse calls share one register block, so even hiding the pointer around a cell
 * change overwrites mouseFn. Callers loop on pollMouse, which runs the pending hook, asks the
 * driver, converts pixels to cells and steps the click states they test.
 */
#include "screen/screen.h"

#include <cstring>

#include "model/checks.h"

namespace mme {

namespace {

struct RoleValues {
  uint16_t ScreenState::*role;
  uint16_t monochrome;
  uint16_t colour;
};

constexpr RoleValues kColourScheme[] = {
    {&ScreenState::attrTitle, 0x07, 0x0B},      {&ScreenState::attrPanel, 0x07, 0x0A},
    {&ScreenState::attrStatus, 0x78, 0x5A},     {&ScreenState::attrStatusRight, 0x78, 0x5E},
    {&ScreenState::attrFileName, 0x07, 0x0E},   {&ScreenState::attrField, 0x78, 0x1A},
    {&ScreenState::attrCommandBox, 0x07, 0x0C}, {&ScreenState::attrDetailBox, 0x07, 0x0D},
    {&ScreenState::attrEntryLabel, 0x0F, 0x4F}, {&ScreenState::attrRecorder, 0x07, 0x0E},
    {&ScreenState::attrKeyName, 0x0F, 0x1C},    {&ScreenState::attrKeyChar, 0x07, 0x1F},
};

struct Zone {
  int col, row, width;
};
// Zone 1 covers columns 9 to 50, zone 2 columns 55 to 79; a width above 42 would outgrow the
// buffer in showStatus.
constexpr Zone kZones[] = {{9, 24, 42}, {55, 24, 25}};

}  // namespace

bool Screen::initVideo() {
  setTextMode();
  pc::Regs r;
  r.ax = 0x0F00;
  pc_.int10(r);
  // Mode 7 is the monochrome text mode, whose video memory lies in a segment of its own.
  const bool monochrome = r.al() == 7;
  videoSegment = monochrome ? pc::kMonoSegment : pc::kColourSegment;
  hideTextCursor();
  return monochrome;
}

void Screen::applyColourScheme(bool monochrome) {
  for (const RoleValues& v : kColourScheme) this->*v.role = monochrome ? v.monochrome : v.colour;
}

void Screen::setTextMode() {
  pc::Regs r;
  r.ax = 0x0003;
  pc_.int10(r);
}

void Screen::hideTextCursor() {
  pc::Regs r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  pc_.int10(r);
}

void Screen::showTextCursor() {
  pc::Regs r;
  r.ax = 0x0100;
  r.cx = 0x0607;
  pc_.int10(r);
}

void Screen::setCursorPosition(int col, int row) {
  pc::Regs r;
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = static_cast<uint16_t>((row & 0xFF) << 8 | (col & 0xFF));
  pc_.int10(r);
}

// Returns at once when the retrace bit is already set. Touching video memory outside the retrace
// can show as snow on old colour adapters.
void Screen::waitForRetrace() const {
  while ((pc_.inPort(pc::kStatusPort) & pc::kRetraceBit) == 0) {
  }
}

void Screen::writeText(int col, int row, const char* text, int repeat, int attr) {
  if (text == nullptr || text[0] == '\0') return;
  waitForRetrace();
  // Only the low byte of repeat counts and 0 means 256, so callers must skip the call when they
  // want no cells. Just the first character repeats: "ab" with repeat 3 gives "aaab".
  const int count = repeat & 0xFF ? repeat & 0xFF : 256;
  uint32_t offset = offsetOf(col, row);
  auto put = [&](char c) {
    pc_.video.poke(videoSegment, offset++, static_cast<uint8_t>(c));
    pc_.video.poke(videoSegment, offset++, static_cast<uint8_t>(attr));
  };
  for (int i = 0; i < count; ++i) put(text[0]);
  for (const char* p = text + 1; *p != '\0'; ++p) put(*p);
}

void Screen::invertCells(int col, int row, int count) {
  hideMouse();
  waitForRetrace();
  uint32_t offset = offsetOf(col, row) + 1;
  // The XOR flips the colour bits but keeps blink and intensity, 0x07 becoming 0x70, so a second
  // call on the same cells restores them.
  for (int i = 0; i < count; ++i, offset += 2)
    pc_.video.poke(videoSegment, offset, pc_.video.peek(videoSegment, offset) ^ 0x77);
  showMouse();
}

void Screen::saveRect(int col, int row, int width, int height, std::span<pc::Cell> buffer) {
  MME_ASSERT(buffer.size() >= static_cast<size_t>(width * height));
  // The pointer is off while cells are copied, or its inverted cell would be saved as part of the
  // picture.
  hideMouse();
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    waitForRetrace();
    uint32_t offset = offsetOf(col, row + y);
    for (int x = 0; x < width && i < buffer.size(); ++x, ++i) {
      buffer[i].ch = pc_.video.peek(videoSegment, offset++);
      buffer[i].attr = pc_.video.peek(videoSegment, offset++);
    }
  }
  showMouse();
}

void Screen::restoreRect(int col, int row, int width, int height,
                         std::span<const pc::Cell> buffer) {
  MME_ASSERT(buffer.size() >= static_cast<size_t>(width * height));
  hideMouse();
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    waitForRetrace();
    uint32_t offset = offsetOf(col, row + y);
    for (int x = 0; x < width && i < buffer.size(); ++x, ++i) {
      pc_.video.poke(videoSegment, offset++, buffer[i].ch);
      pc_.video.poke(videoSegment, offset++, buffer[i].attr);
    }
  }
  showMouse();
}

void Screen::showStatus(const char* text, int zone) {
  // Any zone other than 2 falls to the first one.
  const Zone& z = kZones[zone == 2 ? 1 : 0];
  const int attr = zone == 2 ? attrStatusRight : attrStatus;
  const int length = text == nullptr ? 0 : static_cast<int>(strnlen(text, z.width));
  if (length > 0) {
    char shown[43] = {};
    std::memcpy(shown, text, length);
    writeText(z.col, z.row, shown, 1, attr);
  }
  // Blanks the rest, so no older text shows: a four-letter text in zone 1 is followed by 38 blanks
  // from column 13. A full zone must skip this, as a repeat of 0 would write 256 cells.
  if (length < z.width) writeText(z.col + length, z.row, " ", z.width - length, attr);
}

void Screen::showHints(int col, int row, int length, const char* text1, const char* text2) {
  showStatus(text1, 1);
  showStatus(text2, 2);
  // An unchanged run must return here: inverting it twice would only flicker. Otherwise the old
  // run is inverted back before the new one; a length of 0 inverts nothing, which is how callers
  // switch the bar off.
  if (col == highlightCol && row == highlightRow && length == highlightLength) return;
  invertCells(highlightCol, highlightRow, highlightLength);
  invertCells(col, row, length);
  highlightCol = static_cast<int16_t>(col);
  highlightRow = static_cast<int16_t>(row);
  highlightLength = static_cast<int16_t>(length);
}

void Screen::clearHighlight() {
  invertCells(highlightCol, highlightRow, highlightLength);
  highlightCol = highlightRow = highlightLength = 0;
}

KeyCode Screen::readKey() {
  const int first = pc_.consoleIo(0xFF);
  if (first < 0) return 0;
  inputToActOn_ = true;
  if (first != 0) return static_cast<KeyCode>(first);
  const int scan = pc_.consoleIo(0xFF);
  // An extended key arrives as 0 followed by its scan code, returned negated to keep it apart from
  // characters: Delete, scan code 83, gives -83.
  return static_cast<KeyCode>(scan > 0 ? -scan : 0);
}

std::optional<pc::Keystroke> Screen::takeKey(std::span<const int> codes) {
  return pc_.keyboard.takeFirst(codes);
}

void Screen::flushKeyboard() {
  pc_.keyboard.flush();
}

void Screen::keyboardFunctionFF() {
  pc::Regs r;
  r.ax = 0xFF00;
  pc_.int16(r);
}

void Screen::bell() {
  pc_.consoleIo(0x07);
}

void Screen::writeStandardOutput(const char* text) {
  pc_.standardOutput(text);
}

void Screen::setWindowTitle(std::string_view title) {
  pc_.windowTitle(title);
}

void Screen::pause(int milliseconds) {
  pc_.pause(milliseconds);
}

void Screen::mouseCall() {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(mouseFn);
  r.bx = static_cast<uint16_t>(mouseButtons);
  r.cx = static_cast<uint16_t>(mouseCol);
  r.dx = static_cast<uint16_t>(mouseRow);
  pc_.int33(r);
  mouseFn = static_cast<int16_t>(r.ax);
  mouseButtons = static_cast<int16_t>(r.bx);
  mouseCol = static_cast<int16_t>(r.cx);
  mouseRow = static_cast<int16_t>(r.dx);
}

void Screen::mouseFunction(int function) {
  mouseFn = static_cast<int16_t>(function);
  mouseCall();
}

void Screen::updateClickState(uint8_t& state, bool down) {
  // A click lasts for one poll: held turns to clicked on release, and the next poll makes it idle,
  // or held if the button is down again.
  if (state == kClicked) state = kIdle;
  if (down)
    state = kHeld;
  else if (state == kHeld)
    state = kClicked;
}

void Screen::pollMouse() {
  if (inputToActOn_) {
    // Cleared before the hook runs, so a poll made inside the hook does not call it again.
    inputToActOn_ = false;
    if (afterInput_) afterInput_();
  }
  mouseFunction(3);
  if (mouseButtons != buttonsSeen_) {
    buttonsSeen_ = mouseButtons;
    inputToActOn_ = true;
  }
  mouseCol = static_cast<int16_t>(mouseCol / 8);
  mouseRow = static_cast<int16_t>(mouseRow / 8);
  updateClickState(leftClick, (mouseButtons & 1) != 0);
  updateClickState(rightClick, (mouseButtons & 2) != 0);
}

void Screen::confineMouse(int left, int top, int right, int bottom, int col, int row) {
  showHints(0, 0, 0, nullptr, nullptr);
  auto call = [this](int fn, int cx, int dx) {
    mouseFn = static_cast<int16_t>(fn);
    mouseCol = static_cast<int16_t>(cx);
    mouseRow = static_cast<int16_t>(dx);
    mouseCall();
  };
  // Functions 8 and 7 set the vertical and horizontal range, 4 the position, all in pixels. The
  // added 7 takes in the whole last cell: row 24 ends at pixel 199.
  call(8, top * 8, bottom * 8 + 7);
  call(7, left * 8, right * 8 + 7);
  call(4, col * 8, row * 8);
}

}  // namespace mme
