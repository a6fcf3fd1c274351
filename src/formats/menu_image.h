// The compiled menu image (*.TMU): the layout pass that numbers and places every record,
// and the writer that stages the image chunk by chunk.
#pragma once

#include <array>
#include <cstdint>

#include "formats/format_report.h"
#include "model/box_line.h"
#include "model/document.h"

namespace mme {

constexpr int kImageHeaderSize = 18;
constexpr int kChunkLimit = 4000;
constexpr uint32_t kMaxImageSize = 0xFFFF;  // every reference is a 16-bit offset

// Block markers.
constexpr uint8_t kMenuMarker = 0x02;
constexpr uint8_t kOptionMarker = 0x04;
constexpr uint8_t kMouseStateMarker = 0x06;
constexpr uint8_t kKeyBlockMarker = 0x08;
constexpr uint8_t kKeyBlockEnd = 0xFF;
constexpr uint16_t kEndOfList = 0xFFFF;
constexpr uint16_t kNoChangeOffset = 0xFFFF;
constexpr int kMouseStateBlockSize = 19;

// The sizes the layout pass and the writer agree on.
int imageKeyBytes(const KeySequence& seq);
bool hasOwnMouseState(const MouseState& state);
uint32_t menuBlockSize(int width, int optionCount);
uint32_t optionRecordSize(const MenuOption& option);
// The size of the image of a laid-out document.
uint32_t imageSize(const MenuData& doc);

// Numbers every menu and macro, gives every record its image offset, recomputes every
// popupWidth and ownMouseState and keeps every pop-up on the screen. Returns the image size.
uint32_t layoutImage(MenuData& doc);

// The staging buffer of one chunk. An append is refused while more than 4000 bytes are
// staged; the first refusal of a save is reported, the flag tells the writer.
class ImageStage {
 public:
  ImageStage(FormatReporter& reporter, uint8_t& imageTooLarge)
      : reporter_(reporter), imageTooLarge_(imageTooLarge) {}

  void appendImage(const void* bytes, int count);
  void appendByte(int value);
  void appendWord(int value);
  // Writes the staged bytes and empties the buffer; false when the sink refused them.
  bool flush(ByteSink& sink);
  int staged() const { return count_; }

 private:
  std::array<uint8_t, kChunkLimit + kMaxBoxLine> bytes_{};
  int count_ = 0;
  FormatReporter& reporter_;
  uint8_t& imageTooLarge_;
};

// Writes the image of a laid-out document through `sink` and closes it. 0 on success,
// -1 when the image is too large or a write failed. `imageTooLarge` becomes 1 on a
// refusal; the save flow sets it to 0xFF when a save starts.
int writeImage(const MenuData& doc, ByteSink& sink, FormatReporter& reporter,
               uint8_t& imageTooLarge);

}  // namespace mme
