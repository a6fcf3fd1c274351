/*
 * Tells menu files apart by their bytes: an image must pass the whole of readImage, while a text
 * is judged by its opening alone, so the head of a file is enough.
 */
#include "formats/file_kinds.h"

#include "formats/image_reader.h"

namespace mme {

namespace {

bool isSpace(uint8_t b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

}  // namespace

bool looksLikeImage(std::span<const uint8_t> bytes) {
  ImageContents image;
  return !readImage(bytes, image).has_value();
}

bool looksLikeMenuText(std::span<const uint8_t> bytes) {
  size_t i = 0;
  for (int number = 0; number < 4; ++number) {
    while (i < bytes.size() && isSpace(bytes[i])) ++i;
    if (i < bytes.size() && bytes[i] == '-') ++i;
    const size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    // Each number needs a digit and a space after it: "3 -1 0 12 X" passes, while a lone '-',
    // "12X" or bytes that end after a digit fail.
    if (i == digits || i >= bytes.size() || !isSpace(bytes[i])) return false;
  }
  while (i < bytes.size() && isSpace(bytes[i])) ++i;
  return i < bytes.size() && bytes[i] == 'X';
}

}  // namespace mme
