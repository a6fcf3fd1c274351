// Any byte stream as a menu text file: read it, lay it out, write both files again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"

namespace {

struct QuietReporter final : mme::FormatReporter {
  void fail(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  QuietReporter reporter;
  if (mme::readMenuText(doc, std::span<const uint8_t>(data, size), reporter) != 0) return 0;
  mme::checkDocument(doc);
  mme::layoutImage(doc);
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  mme::writeImage(doc, image, reporter, tooLarge);
  mme::MemorySink text;
  mme::writeMenuText(doc, text);
  return 0;
}
