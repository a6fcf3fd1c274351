// Any byte stream as a menu text file: read it, lay it out, write both files again; read
// again with an observer, as mmetool check does, which must not change what is read. The
// content of the document without a layout is the text file once it is laid out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"

namespace {

struct QuietReporter final : mme::FormatReporter {
  void fail(const char*) override {}
};

struct CountingObserver final : mme::TextReadObserver {
  void notice(const mme::TextNotice&) override { ++notices; }
  size_t notices = 0;
};

// The text file that a read of `bytes` gives, laid out; empty when it is refused.
std::string readBack(std::span<const uint8_t> bytes, mme::TextReadObserver* observer) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  QuietReporter reporter;
  if (mme::readMenuText(doc, bytes, reporter, observer) != 0) return {};
  mme::layoutImage(doc);
  return mme::menuTextBytes(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  QuietReporter reporter;
  if (mme::readMenuText(doc, std::span<const uint8_t>(data, size), reporter) != 0) return 0;
  mme::checkDocument(doc);
  mme::layoutImage(doc);
  // What the window title compares is, once laid out, the text file itself.
  if (mme::menuTextContent(doc) != mme::menuTextBytes(doc)) std::abort();
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  mme::writeImage(doc, image, reporter, tooLarge);
  mme::MemorySink text;
  mme::writeMenuText(doc, text);
  CountingObserver observer;
  const std::span<const uint8_t> bytes(data, size);
  if (readBack(bytes, &observer) != readBack(bytes, nullptr)) std::abort();
  return 0;
}
