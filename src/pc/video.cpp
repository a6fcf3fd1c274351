#include "pc/video.h"

#include <cstddef>

namespace pc {

void Video::setMode(uint8_t mode) {
  // A monochrome adapter knows only mode 7: asking it for colour mode 3 leaves it in 7,
  // which is how programs tell the two displays apart.
  mode_ = monochrome_ ? 7 : mode;
  for (size_t i = 0; i < size_t{kColumns} * kRows; ++i) {
    memory_[i * 2] = ' ';
    memory_[i * 2 + 1] = 0x07;
  }
  cursorShape_ = 0x0607;
  cursorCol_ = cursorRow_ = 0;
}

void Video::int10(Regs& r) {
  switch (r.ah()) {
    case 0x00:
      setMode(r.al());
      break;
    case 0x01:
      cursorShape_ = r.cx;
      break;
    case 0x02:
      cursorCol_ = r.dl();
      cursorRow_ = r.dh();
      break;
    case 0x0F:
      r.ax = static_cast<uint16_t>((kColumns << 8) | mode_);
      r.bx &= 0x00FF;  // page 0
      break;
    default:
      break;
  }
}

uint8_t Video::peek(uint16_t segment, uint32_t offset) const {
  if (segment != this->segment() || offset >= memory_.size()) return 0xFF;
  return memory_[offset];
}

void Video::poke(uint16_t segment, uint32_t offset, uint8_t value) {
  if (segment != this->segment() || offset >= memory_.size()) return;
  if (memory_[offset] != value) ++changes_;
  memory_[offset] = value;
}

Cell Video::cell(int col, int row) const {
  const int offset = (row * kColumns + col) * 2;
  return Cell{memory_[offset], memory_[offset + 1]};
}

}  // namespace pc
