// Any byte stream as menu source, as mmetool import reads it. The reader's first form (the
// tests' oracle) reads it to the same document or the same error. What it reads is written
// as a text file, exported again and imported again: the second text file must be the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"
#include "support/reference_source_reader.h"

namespace {

// The error, or the document's content.
template <class Reader>
std::string outcome(std::string_view source, Reader read) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  if (const auto error = read(source, doc)) return "error: " + error->text();
  return mme::menuTextContent(doc);
}

bool imported(std::string_view source, std::string& text) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  if (mme::readMenuSource(source, doc)) return false;
  mme::checkDocument(doc);
  mme::layoutImage(doc);
  text = mme::menuTextBytes(doc);
  return true;
}

std::string exported(std::string_view source) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::readMenuSource(source, doc);
  mme::layoutImage(doc);
  return mme::menuSourceText(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  if (outcome(source, mme::readMenuSource) != outcome(source, mmetest::referenceReadMenuSource))
    std::abort();
  std::string first;
  if (!imported(source, first)) return 0;
  std::string second;
  if (!imported(exported(source), second) || second != first) std::abort();
  return 0;
}
