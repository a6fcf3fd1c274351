// A readable listing of a compiled menu image, checking that it is well formed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mme {

// Fills `listing` and returns true for a well-formed image; otherwise returns false with
// `error` naming the byte offset where the image goes wrong.
bool dumpImage(std::span<const uint8_t> image, std::string& listing, std::string& error);

// A key sequence as the listing shows it: one-character keys quoted, the others by name.
std::string keyListText(std::span<const int16_t> keys);
// The same in code page 437, as the screen shows it.
std::string keyListCp437(std::span<const int16_t> keys);

}  // namespace mme
