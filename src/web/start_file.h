// The page's ?file=NAME, taken as `mme FILE` takes its file: NAME.TMT, NAME.TMU meaning the
// NAME.TMT beside it, NAME alone meaning NAME.TMT; a DOS name on drive C: (characters of code
// page 437 spelt in UTF-8, as the browser spells its files), upper-cased.
#pragma once

#include <string>

namespace web {

// The DOS name to open; empty with `error` set when the name is no such file name.
std::string startFileName(const std::string& name, std::string& error);

}  // namespace web
