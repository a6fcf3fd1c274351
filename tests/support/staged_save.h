// A save's two files staged on a virtual disk as its replacements, ready for the commit; the
// files a real save of the initial document writes.
#pragma once

#include <array>
#include <string>

#include "pc/disk.h"

namespace mmetest {

// A.TMU with "new image" and A.TMT with "new text" written and closed; their handles, the
// image's first, as the commit takes them.
std::array<int, 2> stageNewFiles(pc::Disk& disk);

// The two files a save of the initial document writes.
struct SavedPair {
  std::string image, text;
};
SavedPair initialDocumentFiles();

}  // namespace mmetest
