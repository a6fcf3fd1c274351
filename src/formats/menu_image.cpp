/*
 * Lays out a menu document as a binary image and writes it to a sink. layoutImage must run first:
 * it stores the widths, own-state flags and offsets that the size functions and writeImage read
 * back. The size functions and the append functions describe the same bytes, so a change to one
 * side needs the same change on the other, or stored offsets will miss their blocks. writeImage
 * collects the header, each menu with its options, and all macros together in ImageStage, and
 * flushes each as one chunk.
 */
#include "formats/menu_image.h"

#include <cstring>

namespace mme {

namespace {

// The lists end in a node whose next is null. That node is no entry, so the loops stop before it;
// the same holds for options and macros.
bool isRealMenu(const PopupMenu* m) {
  return m != nullptr && m->next != nullptr;
}
bool isRealOption(const MenuOption* o) {
  return o != nullptr && o->next != nullptr;
}
bool isRealMacro(const Macro* m) {
  return m != nullptr && m->next != nullptr;
}

// Looks at no more than kMaxTitle characters, so a title without a terminator among them counts as
// kMaxTitle long.
int titleLength(const char* title) {
  return static_cast<int>(strnlen(title, kMaxTitle));
}

int widestTitle(const PopupMenu& menu) {
  int width = titleLength(menu.title);
  for (const MenuOption* o = menu.firstOption; isRealOption(o); o = o->next)
    if (titleLength(o->title) > width) width = titleLength(o->title);
  return width;
}

// Targets become the offsets stored by layoutImage; 0 stands for none.
uint16_t targetOffset(const Target& t) {
  if (t.isNoChange()) return kNoChangeOffset;
  if (const PopupMenu* m = t.menu()) return m->imageOffset;
  if (const Macro* m = t.macro()) return m->imageOffset;
  return 0;
}

// Marker, key offset and end word take 5 bytes; a follow word adds 2, an own mouse state 21. An
// option at 200 with both has its keys at 228.
uint16_t keyBlockOffset(const MenuOption& option) {
  int k = option.imageOffset + 5;
  if (!option.followTarget.isNone()) k += 2;
  if (option.ownMouseState == 1) k += 21;
  return static_cast<uint16_t>(k);
}

void appendKeyBlock(ImageStage& stage, const KeySequence& seq) {
  stage.appendByte(kKeyBlockMarker);
  for (int i = 0; i < seq.keyCount; ++i) {
    const KeyCode k = seq.keys[i];
    if (k >= 0) {
      stage.appendByte(k);
    } else {
      // The keystroke form of an extended key: a zero byte, then the scan code.
      stage.appendByte(0);
      stage.appendByte(-k);
    }
  }
  stage.appendByte(kKeyBlockEnd);
}

// The header has no encoding for no change, which the global state never holds.
void appendMouseState(ImageStage& stage, const MouseState& state, bool global) {
  for (const Target& t : state.targets)
    stage.appendWord(global && t.isNoChange() ? 0 : targetOffset(t));
  stage.appendWord(state.xSensitivity);
  stage.appendWord(state.ySensitivity);
}

// The optional words carry no tag. A reader recognises them by the distance to the key block, so
// their order and sizes must stay in step with keyBlockOffset.
void appendOptionRecord(ImageStage& stage, const MenuOption& option) {
  const uint16_t keys = keyBlockOffset(option);
  const bool own = option.ownMouseState == 1;
  stage.appendByte(kOptionMarker);
  stage.appendWord(keys);
  // The mouse-state block ends where the key block starts, so its offset is the key offset less
  // the block's size.
  if (own) stage.appendWord(keys - kMouseStateBlockSize);
  if (!option.followTarget.isNone()) stage.appendWord(targetOffset(option.followTarget));
  stage.appendWord(kEndOfList);
  if (own) {
    stage.appendByte(kMouseStateMarker);
    appendMouseState(stage, option.mouseState, false);
  }
  appendKeyBlock(stage, option.seq);
}

void appendBoxLine(ImageStage& stage, const PopupMenu& menu, const char* text, BoxLineKind kind) {
  BoxLine line;
  buildBoxLine(line, menu.popupWidth, text, kind);
  stage.appendImage(line.text, line.length);
}

void appendMenuBlock(ImageStage& stage, const PopupMenu& menu) {
  const int w = menu.popupWidth;
  const int n = menu.optionCount;
  stage.appendByte(kMenuMarker);
  stage.appendByte(menu.x);
  stage.appendByte(menu.y);
  stage.appendByte(w + 4);
  // The height comes from optionCount but the rows below come from the list, so the two must
  // agree.
  stage.appendByte(n + 4);
  stage.appendByte(menu.attribute);
  appendBoxLine(stage, menu, nullptr, BoxLineKind::TopBorder);
  appendBoxLine(stage, menu, menu.title, BoxLineKind::Text);
  appendBoxLine(stage, menu, nullptr, BoxLineKind::Separator);
  for (const MenuOption* o = menu.firstOption; isRealOption(o); o = o->next)
    appendBoxLine(stage, menu, o->title, BoxLineKind::Text);
  appendBoxLine(stage, menu, nullptr, BoxLineKind::BottomBorder);
}

void appendOptionList(ImageStage& stage, const PopupMenu& menu) {
  for (const MenuOption* o = menu.firstOption; isRealOption(o); o = o->next)
    stage.appendWord(o->imageOffset);
  stage.appendWord(kEndOfList);
}

}  // namespace

int imageKeyBytes(const KeySequence& seq) {
  int bytes = 0;
  for (int i = 0; i < seq.keyCount; ++i) bytes += seq.keys[i] < 0 ? 2 : 1;
  return bytes;
}

// A slot set to none counts as an own state, because none differs from no change.
bool hasOwnMouseState(const MouseState& state) {
  for (const Target& t : state.targets)
    if (!t.isNoChange()) return true;
  return state.xSensitivity != 0 || state.ySensitivity != 0;
}

// Six fixed bytes, (width + 4) * (optionCount + 4) box cells, and 2 bytes for each option plus 2
// for the list's end. Width 10 with 3 options gives 6 + 98 + 8 = 112.
uint32_t menuBlockSize(int width, int optionCount) {
  return static_cast<uint32_t>((width + 6) * optionCount + 4 * width + 24);
}

uint32_t optionRecordSize(const MenuOption& option) {
  uint32_t size = 5;
  if (!option.followTarget.isNone()) size += 2;
  if (option.ownMouseState == 1) size += 21;
  // The last 2 are the key block's marker and end byte.
  return size + static_cast<uint32_t>(imageKeyBytes(option.seq)) + 2;
}

// Adds up in 32 bits, so an image past 64K shows its true size where the stored 16-bit offsets
// would wrap.
uint32_t imageSize(const MenuData& doc) {
  uint32_t size = kImageHeaderSize;
  for (const PopupMenu* m = doc.menus.first; isRealMenu(m); m = m->next) {
    size += menuBlockSize(m->popupWidth, m->optionCount);
    for (const MenuOption* o = m->firstOption; isRealOption(o); o = o->next)
      size += optionRecordSize(*o);
  }
  for (const Macro* m = doc.macros.first; isRealMacro(m); m = m->next)
    size += static_cast<uint32_t>(imageKeyBytes(m->seq)) + 2;
  return size;
}

// Gives every block its number and offset before anything is written, which lets a reference name
// a block that comes later. Returns the full size, also when the stored offsets have wrapped.
uint32_t layoutImage(MenuData& doc) {
  uint32_t offset = kImageHeaderSize;
  int number = 0;
  for (PopupMenu* m = doc.menus.first; isRealMenu(m); m = m->next) {
    m->number = static_cast<int16_t>(++number);
    m->imageOffset = static_cast<uint16_t>(offset);
    // Must precede menuBlockSize, which takes the width from here.
    m->popupWidth = static_cast<int16_t>(widestTitle(*m));
    clampMenuLocation(*m);
    offset += menuBlockSize(m->popupWidth, m->optionCount);
    for (MenuOption* o = m->firstOption; isRealOption(o); o = o->next) {
      o->imageOffset = static_cast<uint16_t>(offset);
      // optionRecordSize reads this flag, so it has to be current before the offset advances.
      o->ownMouseState = hasOwnMouseState(o->mouseState) ? 1 : 0;
      offset += optionRecordSize(*o);
    }
  }
  number = 0;
  for (Macro* m = doc.macros.first; isRealMacro(m); m = m->next) {
    m->number = static_cast<int16_t>(++number);
    m->imageOffset = static_cast<uint16_t>(offset);
    offset += static_cast<uint32_t>(imageKeyBytes(m->seq)) + 2;
  }
  return offset;
}

void ImageStage::appendImage(const void* bytes, int count) {
  // Tests the bytes already held, not those arriving, so the buffer needs room for one append
  // beyond kChunkLimit. Once over, count_ stays put and further appends are dropped until a flush.
  if (count_ > kChunkLimit) {
    // One report per save: a chunk far over the limit would otherwise beep for minutes.
    if (imageTooLarge_ != 1) reporter_.fail(kImageTooLarge);
    imageTooLarge_ = 1;
    return;
  }
  std::memcpy(bytes_.data() + count_, bytes, static_cast<size_t>(count));
  count_ += count;
}

void ImageStage::appendByte(int value) {
  const auto b = static_cast<uint8_t>(value);
  appendImage(&b, 1);
}

// Keeps the low 16 bits, low byte first: 0x1234 is stored as 34 12.
void ImageStage::appendWord(int value) {
  const auto w = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
  appendImage(bytes, 2);
}

bool ImageStage::flush(ByteSink& sink) {
  const bool written = sink.write(bytes_.data(), count_);
  // Emptied even when the write failed, so the next chunk starts clean.
  count_ = 0;
  return written;
}

// Returns 0 on success and -1 on failure, and closes the sink either way. The caller must clear
// imageTooLarge beforehand: a leftover 1 silences the report and makes the save fail.
int writeImage(const MenuData& doc, ByteSink& sink, FormatReporter& reporter,
               uint8_t& imageTooLarge) {
  auto fail = [&sink] {
    sink.close();
    return -1;
  };
  // Offsets would wrap past 16 bits; refuse before anything is written.
  if (imageSize(doc) > kMaxImageSize) {
    if (imageTooLarge != 1) reporter.fail(kImageOver64K);
    imageTooLarge = 1;
    return fail();
  }
  ImageStage stage(reporter, imageTooLarge);
  bool writeFailed = false;
  appendMouseState(stage, doc.globalMouseState, true);
  // A failed write is remembered, not acted on: later chunks are still sent and the result is -1.
  writeFailed |= !stage.flush(sink);

  for (const PopupMenu* m = doc.menus.first; isRealMenu(m); m = m->next) {
    appendMenuBlock(stage, *m);
    if (imageTooLarge == 1) return fail();
    appendOptionList(stage, *m);
    for (const MenuOption* o = m->firstOption; isRealOption(o); o = o->next)
      appendOptionRecord(stage, *o);
    // Checked before the flush so that a chunk with dropped bytes is not written; earlier chunks
    // have already gone out.
    if (imageTooLarge == 1) return fail();
    writeFailed |= !stage.flush(sink);
  }

  for (const Macro* m = doc.macros.first; isRealMacro(m); m = m->next)
    appendKeyBlock(stage, m->seq);
  if (imageTooLarge == 1) return fail();
  writeFailed |= !stage.flush(sink);
  writeFailed |= !sink.close();
  return writeFailed ? -1 : 0;
}

}  // namespace mme
