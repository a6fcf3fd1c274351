// A save's two files staged on a virtual disk as its replacements, ready for the commit.
#pragma once

#include <array>

#include "pc/disk.h"

namespace mmetest {

// A.TMU with "new image" and A.TMT with "new text" written and closed; their handles, the
// image's first, as the commit takes them.
std::array<int, 2> stageNewFiles(pc::Disk& disk);

}  // namespace mmetest
