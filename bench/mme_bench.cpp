// mme's figures, measured side by side in one run: the file formats at growing document
// sizes. Prints a table; the ratios are what to look at, not the absolute times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/memory_sink.h"
#include "files/menu_image.h"
#include "files/menu_text.h"
#include "shell/document.h"

namespace {

using Clock = std::chrono::steady_clock;

struct QuietReporter final : mme::FormatReporter {
  void fail(const char*) override {}
};

// A document of `scale` times the base: 8 menus of 20 options and 12 macros of 6 keys each,
// options with keys, follow actions and their own mouse states.
std::string documentText(int scale) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  for (int i = 0; i < 12 * scale - 4; ++i) {
    char title[26];
    std::snprintf(title, sizeof title, "Macro %d", i);
    mme::Macro* m = doc.macros.last;
    mme::setTitle(m->title, title);
    m->seq.reserve(24);
    for (int k = 0; k < 6; ++k) m->seq.keys[k] = static_cast<mme::KeyCode>(k % 2 ? -59 - k : 'a' + k);
    m->seq.keyCount = 6;
    mme::appendMacro(doc);
  }
  for (int i = 0; i < 8 * scale; ++i) {
    char title[26];
    std::snprintf(title, sizeof title, "Menu %d", i);
    mme::PopupMenu* menu = doc.menus.last;
    mme::setTitle(menu->title, title);
    mme::appendMenu(doc);
    mme::freeOptions(menu->firstOption);
    mme::MenuOption* prev = nullptr;
    for (int o = 0; o <= 20; ++o) {
      mme::MenuOption* option = mme::newOption();
      if (o < 20) {
        std::snprintf(option->title, sizeof option->title, "Option %d", o);
        option->seq.reserve(24);
        option->seq.keys[0] = 'x';
        option->seq.keys[1] = 13;
        option->seq.keyCount = 2;
        option->followTarget = mme::macroAt(doc, o % 4);
        option->followKind = mme::kKindMacro;
      } else {
        *option = mme::MenuOption{};
      }
      option->prev = prev;
      (prev ? prev->next : menu->firstOption) = option;
      prev = option;
    }
    menu->optionCount = 20;
  }
  mme::layoutImage(doc);
  return mme::menuTextBytes(doc);
}

// Read, lay out, write the image and the text again: the work of one load and one save.
void roundTrip(const std::string& text, size_t& imageBytes) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  QuietReporter reporter;
  mme::readMenuText(doc, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    reporter);
  mme::layoutImage(doc);
  mme::MemorySink image;
  uint8_t tooLarge = 0xFF;
  const bool written = mme::writeImage(doc, image, reporter, tooLarge) == 0;
  mme::MemorySink out;
  mme::writeMenuText(doc, out);
  imageBytes = written ? image.data.size() : 0;
}

double medianSeconds(const std::string& text, size_t& imageBytes) {
  std::vector<double> runs;
  for (int i = 0; i < 41; ++i) {
    const auto start = Clock::now();
    roundTrip(text, imageBytes);
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(runs.begin(), runs.begin() + 20, runs.end());
  return runs[20];
}

}  // namespace

int main() {
  std::printf("Files: read + layout + image + text write, median of 41 runs\n");
  std::printf("%6s %10s %10s %12s %12s\n", "size", "text B", "image B", "us/doc", "ns/byte");
  double first = 0, last = 0;
  for (int scale : {1, 2, 4, 8}) {
    const std::string text = documentText(scale);
    size_t imageBytes = 0;
    const double seconds = medianSeconds(text, imageBytes);
    const double perByte = seconds * 1e9 / static_cast<double>(text.size());
    if (scale == 1) first = seconds;
    last = seconds;
    std::printf("%5dx %10zu %10zu %12.1f %12.2f%s\n", scale, text.size(), imageBytes, seconds * 1e6,
                perByte, imageBytes == 0 ? "  (image refused)" : "");
  }
  std::printf("8x / 1x time: %.2f (linear growth gives about 8)\n", last / first);
  return 0;
}
