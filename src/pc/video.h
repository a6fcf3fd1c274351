// The display adapter: video memory, the BIOS video service and the status port.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
};

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;
// One full text page as the adapter has it, larger than the 4000 bytes on screen, so that
// a copy that runs past the last cell stays inside video memory.
constexpr int kVideoMemorySize = 0x4000;
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Video {
 public:
  explicit Video(bool monochrome) : monochrome_(monochrome) { setMode(monochrome ? 7 : 3); }

  bool monochrome() const { return monochrome_; }
  uint8_t mode() const { return mode_; }
  uint16_t segment() const { return monochrome_ ? kMonoSegment : kColourSegment; }

  // INT 10h: set mode (AH 0), cursor shape (AH 1), cursor position (AH 2), read mode (AH 0Fh).
  void int10(Regs& r);

  // Video memory as the CPU sees it at `segment`; bytes outside the adapter's memory read
  // as 0xFF and ignore writes, as on a bus with nothing behind it.
  uint8_t peek(uint16_t segment, uint32_t offset) const;
  void poke(uint16_t segment, uint32_t offset, uint8_t value);

  // The status port reads "in retrace" at once: nothing here ever waits for the beam.
  uint8_t inPort(uint16_t port) const { return port == kStatusPort ? kRetraceBit : 0xFF; }

  Cell cell(int col, int row) const;
  // The 80 x 25 cells on screen, character and attribute byte by byte, row by row.
  const uint8_t* screenBytes() const { return memory_.data(); }
  // How many times a byte of video memory took a new value since power-on.
  uint64_t changes() const { return changes_; }
  bool cursorVisible() const { return (cursorShape_ & 0x2000) == 0; }
  uint16_t cursorShape() const { return cursorShape_; }
  int cursorCol() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }

 private:
  void setMode(uint8_t mode);

  bool monochrome_;
  uint8_t mode_ = 3;
  uint16_t cursorShape_ = 0x0607;
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  std::array<uint8_t, kVideoMemorySize> memory_{};
  uint64_t changes_ = 0;
};

}  // namespace pc
