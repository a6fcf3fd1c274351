// Pieces of a menu text file as Save writes it, for building malformed ones: the header
// and slots of the initial document with one menu, its four macros, a menu line and an
// empty option.
#pragma once

#include <string>

namespace mmetest::text_pieces {

inline const std::string kHeader = " 5 10  1 4  X00  X00  X00  X21  X22  X23  X24 ";
inline const std::string kMacros =
    "\n\r T :Up\t 1 \n\r S\xB8S\n\r T :Down\t 1 \n\r S\xB0S"
    "\n\r T :Left\t 1 \n\r S\xB5S\n\r T :Right\t 1 \n\r S\xB3S";
inline const std::string kMenuLine = "\n\r T :Main\t 7 1 30 12 ";
inline const std::string kOption = "\n\r T :Opt\t 0 \n\r\n\r U\n\r U";

}  // namespace mmetest::text_pieces
