#include "support/staged_save.h"

namespace mmetest {

std::array<int, 2> stageNewFiles(pc::Disk& disk) {
  const int image = disk.createReplacement("A.TMU");
  const int text = disk.createReplacement("A.TMT");
  disk.write(image, "new image", 9);
  disk.write(text, "new text", 8);
  disk.close(image);
  disk.close(text);
  return {image, text};
}

}  // namespace mmetest
