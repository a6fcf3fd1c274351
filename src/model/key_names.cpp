/*
 * Turns a key code into its display text through one flat table. keyNameIndex folds the separate
 * ranges of codes into consecutive indices, and keyName reads the entry there, so the order of the
 * rows and the arithmetic of the index must change together.
 */
#include "model/key_names.h"

namespace mme {

namespace {

// 0x18 (octal 030) stands for Shift.
constexpr const char* kNames[] = {
    // 0, then the control codes 1-31
    nullptr, "^A", "^B", "^C", "^D", "^E", "^F", "^G", "[BACK]", "[TAB]", "[LF]", "^K", "^L",
    "[CR]", "^N", "^O", "^P", "^Q", "^R", "^S", "^T", "^U", "^V", "^W", "^X", "^Y", "^Z", "[ESC]",
    "^\\", "^]", "^^", "^-",
    // 32: code 127
    "[^BSP]",
    // 33: scan code 0x0F (code -15), and on
    "\030TAB", "~Q", "~W", "~E", "~R", "~T", "~Y", "~U", "~I", "~O", "~P",            // -15 .. -25
    nullptr, nullptr, nullptr, nullptr,                                               // -26 .. -29
    "~A", "~S", "~D", "~F", "~G", "~H", "~J", "~K", "~L",                             // -30 .. -38
    nullptr, nullptr, nullptr, nullptr, nullptr,                                      // -39 .. -43
    "~Z", "~X", "~C", "~V", "~B", "~N", "~M",                                         // -44 .. -50
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,           // -51 .. -58
    "[F1]", "[F2]", "[F3]", "[F4]", "[F5]", "[F6]", "[F7]", "[F8]", "[F9]", "[F10]",  // -59 .. -68
    nullptr, nullptr,                                                                 // -69, -70
    "[HOME]", "[UP]", "[PGUP]", nullptr, "[LFT]", nullptr, "[RGT]", nullptr,          // -71 .. -78
    "[END]", "[DN]", "[PGDN]", "[INS]", "[DEL]",                                      // -79 .. -83
    "\030F1", "\030F2", "\030F3", "\030F4", "\030F5", "\030F6", "\030F7", "\030F8", "\030F9",
    "\030F10",                                                               // -84 .. -93
    "^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10",   // -94 .. -103
    "~F1", "~F2", "~F3", "~F4", "~F5", "~F6", "~F7", "~F8", "~F9", "~F10",   // -104 .. -113
    "^PRTSC", "^LFT", "^RGT", "^END", "^PGDN", "^HOME",                      // -114 .. -119
    "~1", "~2", "~3", "~4", "~5", "~6", "~7", "~8", "~9", "~0", "~-", "~=",  // -120 .. -131
    "^PGUP",                                                                 // -132
};
// Catches a row added or lost, which would shift the names after it, but not two rows swapped.
// Shift names need the octal escape, which ends after three digits: in "\x18F1" the F and the 1
// would be read as part of the number.
static_assert(std::size(kNames) == kKeyNameCount);

}  // namespace

const std::array<const char*, kKeyNameCount> keyNameTable = std::to_array(kNames);

int keyNameIndex(KeyCode code) {
  if (code >= 1 && code <= 31) return code;
  if (code == 127) return 32;
  // Code -15 gives 33, the first entry after code 127's, and -132 gives 150, the last of the 151.
  if (code <= -15 && code >= -132) return 18 - code;
  return 0;
}

const char* keyName(KeyCode code) {
  // The index is always within 0 to 150, so no bounds check is needed. Null comes from entry 0 and
  // also from gaps inside the range: -26 gives index 44, which is null.
  return keyNameTable[keyNameIndex(code)];
}

}  // namespace mme
