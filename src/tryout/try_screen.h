// The try-out's screen: sample text on black, the transcript of what was sent, the status
// row, the pop-up as the image draws it, and the panel of the current mouse state. The
// whole picture is composed afresh and then written into video memory.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "formats/image_reader.h"
#include "pc/video.h"

namespace tryout {

using Picture = std::array<pc::Cell, size_t{pc::kColumns} * pc::kRows>;

// The attributes of the try-out's own parts; a pop-up keeps the one its image stores.
struct Palette {
  uint8_t text = 0x07;
  uint8_t transcript = 0x0F;
  uint8_t status = 0x70;
  uint8_t panel = 0x1F;
};
Palette paletteFor(bool monochrome);

constexpr int kRuleRow = 21;
constexpr int kTranscriptRow = 22;
constexpr int kTranscriptRows = 2;
constexpr int kStatusRow = 24;
// The panel of the mouse state: its left column and top row; it is kPanelWidth wide.
constexpr int kPanelCol = 33;
constexpr int kPanelRow = 1;
constexpr int kPanelWidth = 47;

// Writes `text` (code page 437) from (col, row) on that row only; cells off the screen
// are left out.
void putText(Picture& picture, int col, int row, const std::string& text, uint8_t attr);

void drawSampleText(Picture& picture, const Palette& palette);
void drawTranscript(Picture& picture, const std::deque<std::string>& sent, const Palette& palette);
void drawStatusRow(Picture& picture, const std::string& fileName, const Palette& palette);
// The box lines byte for byte in the menu's attribute, at its column and row; the line of
// option `lit` (-1 none) inverted inside its frame.
void drawPopup(Picture& picture, const mme::ImageMenu& menu, int lit);
void drawPanel(Picture& picture, const std::vector<std::string>& lines, const Palette& palette);

// What one event sent, in rows of at most `width`: broken after a blank where one fits.
std::vector<std::string> wrapSent(const std::string& item, int width);
// The transcript: items (what one event sent) side by side in rows of `width`, an item
// longer than a row wrapped over rows of its own, newest last; the last `rows` of those rows.
std::vector<std::string> transcriptLines(const std::deque<std::string>& sent, int width, int rows);

// Whether (col, row) lies in the menu's box; which option line it is on (-1 none).
bool insideBox(const mme::ImageMenu& menu, int col, int row);
int optionAt(const mme::ImageMenu& menu, int col, int row);

}  // namespace tryout
