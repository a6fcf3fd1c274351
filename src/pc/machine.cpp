#include "pc/machine.h"

namespace pc {

Machine::Machine(Host& host, MachineConfig config) : video(config.monochrome), host_(&host) {
  disk.setSaveShield(host.saveShield());
}

int Machine::consoleIo(uint8_t dl) {
  if (dl == 0xFF) {
    keyAsked_ = true;
    if (keyboard.empty()) host_->pump(*this, false);
    return keyboard.readConsoleChar();
  }
  if (dl == 0x07) host_->bell(*this);
  return dl;
}

void Machine::int33(Regs& r) {
  const bool poll = r.ax == 3;
  mouse.int33(*this, r);
  if (!poll) return;
  keyAskedBeforeLastPoll_ = keyAsked_;
  keyAsked_ = false;
}

Frame Machine::frame() const {
  Frame f;
  static_assert(sizeof f.cells == size_t{kColumns} * kRows * 2,
                "a cell is a character and an attribute");
  std::memcpy(f.cells.data(), video.screenBytes(), sizeof f.cells);
  // The software pointer is drawn over the picture, never into video memory, so that
  // what the program reads back is always what it wrote.
  if (mouse.pointerVisible()) {
    Cell& c = f.at(mouse.pointerCol(), mouse.pointerRow());
    const uint16_t word = mouse.cursorWord(static_cast<uint16_t>(c.attr << 8 | c.ch));
    c.ch = word & 0xFF;
    c.attr = word >> 8;
  }
  f.cursorVisible = video.cursorVisible();
  f.cursorCol = video.cursorCol();
  f.cursorRow = video.cursorRow();
  return f;
}

}  // namespace pc
