// The PC's frame as terminal output: the bytes that change what the terminal shows from one
// frame into the next. Pure: the caller keeps the last frame it sent.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace term {

enum class ColourMode : uint8_t {
  Monochrome,  // the monochrome adapter's looks: bright, underline, reverse, blink
  Ansi16,      // the 16 ANSI colours, mapped by colour
  TrueColour   // the exact VGA palette in 24-bit colour
};

// The VGA text palette, 0xRRGGBB.
inline constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The ANSI colour number (0-7) of a PC colour's low three bits: the PC counts blue, green,
// red from bit 0 up, ANSI red, green, blue.
constexpr int ansiColour(int pcColour) {
  return (pcColour & 2) | (pcColour & 1) << 2 | (pcColour & 4) >> 2;
}

// What turns the terminal's picture of `last` into `next`; with no `last`, the whole screen
// (clearing what lies outside 80 x 25). Empty when nothing changed. Expects the terminal in
// the state the terminal host sets up: autowrap off, the cursor anywhere.
std::string writeFrame(const pc::Frame* last, const pc::Frame& next, ColourMode mode);

}  // namespace term
