/*
 * Produces file contents for tests of saving: fixed bytes staged on a virtual disk, or the image
 * and text made from a freshly initialised document.
 */
#include "support/staged_save.h"

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/document.h"

namespace mmetest {

std::array<int, 2> stageNewFiles(pc::Disk& disk) {
  const int image = disk.createReplacement("A.TMU");
  const int text = disk.createReplacement("A.TMT");
  // The lengths leave out the literals' terminating zero: 9 for "new image", 8 for "new text".
  disk.write(image, "new image", 9);
  disk.write(text, "new text", 8);
  disk.close(image);
  disk.close(text);
  return {image, text};
}

SavedPair initialDocumentFiles() {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::layoutImage(doc);
  // Drops failure messages; the caller gets only the bytes.
  struct Quiet final : mme::FormatReporter {
    void fail(const char*) override {}
  } reporter;
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  mme::writeImage(doc, image, reporter, tooLarge);
  return {std::string(image.data.begin(), image.data.end()), mme::menuTextBytes(doc)};
}

}  // namespace mmetest
