/*
 * Carries calls and data between the C++ program and the script object Module.page. The EM_JS
 * functions hold the script side and reach the program's memory through the heap views; the
 * methods of BrowserPage and PageJournal wrap them in C++ types. Strings cross as UTF-8 ended by a
 * zero, binary data as an address with a length. Events and offered images wait in queues on the
 * page until the program fetches them. Waiting for input and keeping files suspend the program;
 * the other calls run straight through.
 */
#include "web/browser_page.h"

#include <emscripten.h>

#include "model/cp437.h"
#include "web/dos_spelling.h"
#include "web/page_contract.h"

// The calls into the page's script. The program never runs while the page calls it: input
// waits in the page until the program takes it.
// clang-format off
EM_JS(void, mmePageShow, (const void* cells, int cursorVisible, int col, int row, const char* text), {
  Module.page.show(HEAPU8.subarray(cells, cells + 4000), cursorVisible !== 0, col, row,
                   UTF8ToString(text));
});
// Returns the text's full length in bytes even when the buffer holds only part of it; 0 means that
// nothing differs.
EM_JS(int, mmePageAgree, (const char* contract, char* why, int size), {
  const differs = Module.page.agree(UTF8ToString(contract));
  stringToUTF8(differs, why, size);
  return lengthBytesUTF8(differs);
});
EM_JS(void, mmePageBell, (), { Module.page.bell(); });
EM_JS(void, mmePageTitle, (const char* text), { Module.page.title(UTF8ToString(text)); });
// Takes the oldest event off the page's queue, or returns 0 when there is none. `fields` is a byte
// address, hence `>> 2` to index the 32-bit view. Fields the event lacks become 0, the button 1.
// The order of the five numbers must match takeEvents.
EM_JS(int, mmePageTake, (int* fields, char* code, int codeSize, char* key, int keySize), {
  const e = Module.page.events.shift();
  if (!e) return 0;
  HEAP32[fields >> 2] = e.kind;
  HEAP32[(fields >> 2) + 1] = e.modifiers || 0;
  HEAP32[(fields >> 2) + 2] = e.col || 0;
  HEAP32[(fields >> 2) + 3] = e.row || 0;
  HEAP32[(fields >> 2) + 4] = e.button || 1;
  stringToUTF8(e.code || "", code, codeSize);
  stringToUTF8(e.key || "", key, keySize);
  return 1;
});
// The program stands still here until the promise settles, while the browser goes on handling
// events and can fill the queue.
EM_ASYNC_JS(void, mmePageWait, (int milliseconds), {
  await Module.page.waitForInput(milliseconds);
});
EM_JS(void, mmePageReadingKeys, (int reading), { Module.page.readingKeys(reading !== 0); });
EM_JS(double, mmePageNow, (), { return performance.now(); });
EM_ASYNC_JS(int, mmePageKeepFiles, (), {
  return (await Module.page.keepFiles()) ? 1 : 0;
});
EM_JS(int, mmePageMonochrome, (), { return Module.page.monochrome ? 1 : 0; });
EM_JS(int, mmePageOffersFolderDrive, (), { return Module.page.offersFolderDrive ? 1 : 0; });
EM_JS(int, mmePageTryImage, (char* name, int size), {
  stringToUTF8(Module.page.tryImage || "", name, size);
  return lengthBytesUTF8(Module.page.tryImage || "");
});
// Looks at the first offer without removing it, so that the caller can make room for its bytes
// before mmePageTakeImage copies them. An offer without bytes has size 0.
EM_JS(int, mmePageNextImage, (uint32_t* fields), {
  const image = Module.page.images.offered[0];
  if (!image) return 0;
  HEAPU32[fields >> 2] = image.drive;
  HEAPU32[(fields >> 2) + 1] = image.id;
  HEAPU32[(fields >> 2) + 2] = image.bytes ? image.bytes.length : 0;
  return 1;
});
// Needs an offer in the queue, and room at `bytes` for the size mmePageNextImage gave.
EM_JS(void, mmePageTakeImage, (uint8_t* bytes), {
  const image = Module.page.images.offered.shift();
  if (image.bytes) HEAPU8.set(image.bytes, bytes);
});
// The page gets the image as a view of the program's memory, to be read during the call and not
// held; the chunk numbers are copied into an array of their own.
EM_JS(void, mmePageImageChanged, (int drive, uint32_t id, const uint8_t* bytes, uint32_t size,
                                  const uint32_t* chunks, int count), {
  Module.page.images.changed(drive, id, HEAPU8.subarray(bytes, bytes + size),
                             Array.from(HEAPU32.subarray(chunks >> 2, (chunks >> 2) + count)));
});
// JSON.parse throws on malformed text, so `json` must be complete and its strings escaped.
EM_JS(void, mmePageImageListed, (int drive, uint32_t id, const char* json), {
  Module.page.images.listed(drive, id, JSON.parse(UTF8ToString(json)));
});
EM_JS(int, mmePageStartFile, (char* name, int size), {
  stringToUTF8(Module.page.startFile || "", name, size);
  return lengthBytesUTF8(Module.page.startFile || "");
});
EM_JS(int, mmeJournalKeptSize, (), { return Module.page.journal.kept.length; });
EM_JS(void, mmeJournalKeptCopy, (uint8_t* into), { HEAPU8.set(Module.page.journal.kept, into); });
// `slice` makes a copy, which the page can go on storing after the caller's buffer is gone.
EM_JS(void, mmeJournalKeep, (const uint8_t* bytes, int size), {
  Module.page.journal.keep(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, mmeJournalDiscard, (), { Module.page.journal.discard(); });
EM_JS(int, mmeJournalUsable, (), { return Module.page.journal.usable ? 1 : 0; });
EM_JS(void, mmeJournalLoadedOrSaved, (const char* name), {
  Module.page.journal.loadedOrSaved(UTF8ToString(name));
});
EM_JS(void, mmePageLogLine, (const char* line), { Module.page.logLine(UTF8ToString(line)); });
EM_JS(void, mmePageEnded, (const char* message), { Module.page.ended(UTF8ToString(message)); });
// clang-format on

namespace web {

namespace {

constexpr int kTextSize = 64;  // a key's code or name, or one character, with room to spare

// The 25 rows as Unicode text, for the page's text of the screen.
std::string screenText(const pc::Frame& frame) {
  std::string text;
  for (int row = 0; row < pc::kRows; ++row) {
    if (row > 0) text += '\n';
    for (int col = 0; col < pc::kColumns; ++col)
      text += mme::toUtf8(mme::cp437ToUnicode(frame.at(col, row).ch));
  }
  return text;
}

std::vector<PageEvent> takeEvents() {
  std::vector<PageEvent> events;
  // Kind, modifiers, column, row and button, in the order mmePageTake writes them.
  int fields[5];
  char code[kTextSize], key[kTextSize];
  while (mmePageTake(fields, code, kTextSize, key, kTextSize)) {
    PageEvent e;
    e.kind = static_cast<PageEvent::Kind>(fields[0]);
    e.modifiers = static_cast<unsigned>(fields[1]);
    e.col = fields[2];
    e.row = fields[3];
    e.button = static_cast<pc::Button>(fields[4]);
    e.code = code;
    e.key = key;
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace

std::string BrowserPage::agree(uint32_t largestFile) {
  constexpr int kWhySize = 512;
  char why[kWhySize];
  // The length decides, not the buffer; a reason longer than 511 bytes arrives cut short.
  const int length = mmePageAgree(pageContract(largestFile).c_str(), why, kWhySize);
  return length == 0 ? std::string() : std::string(why);
}

void BrowserPage::show(const pc::Frame& frame) {
  static_assert(sizeof(frame.cells) == 4000, "the page reads 80 x 25 cells of two bytes");
  // The temporary string lives until the call returns, which is long enough because the script
  // converts it at once.
  mmePageShow(frame.cells.data(), frame.cursorVisible, frame.cursorCol, frame.cursorRow,
              screenText(frame).c_str());
}

void BrowserPage::bell() {
  mmePageBell();
}

void BrowserPage::title(const std::string& text) {
  mmePageTitle(text.c_str());
}

std::vector<PageEvent> BrowserPage::take() {
  return takeEvents();
}

std::vector<PageEvent> BrowserPage::wait(int milliseconds) {
  mmePageWait(milliseconds);
  // Unlike take, wait runs this hook. It is empty until afterEachWait sets one, and an empty
  // std::function must not be called.
  if (afterWait_) afterWait_();
  return takeEvents();
}

int64_t BrowserPage::now() {
  // Milliseconds since the page's time origin, not the time of day, with the fraction cut off:
  // 12.9 gives 12.
  return static_cast<int64_t>(mmePageNow());
}

void BrowserPage::readingKeys(bool reading) {
  mmePageReadingKeys(reading ? 1 : 0);
}

bool BrowserPage::keepFiles() {
  return mmePageKeepFiles() != 0;
}

bool BrowserPage::offersFolderDrive() {
  return mmePageOffersFolderDrive() != 0;
}

bool BrowserPage::monochrome() {
  return mmePageMonochrome() != 0;
}

std::string BrowserPage::tryImage() {
  char name[kTextSize];
  const int length = mmePageTryImage(name, kTextSize);
  // The buffer holds 63 bytes and the closing zero. A longer name counts as none, rather than
  // passing a cut one on.
  return length < kTextSize ? std::string(name) : std::string();
}

std::optional<OfferedImage> BrowserPage::nextImage() {
  uint32_t fields[3];
  if (!mmePageNextImage(fields)) return std::nullopt;
  OfferedImage image;
  image.drive = static_cast<int>(fields[0]);
  image.id = fields[1];
  image.removed = fields[2] == 0;
  image.bytes.resize(fields[2]);
  // Needed for a removed image too, though no bytes are copied: this call takes the offer off the
  // queue, and without it the same offer would come back each time.
  mmePageTakeImage(image.bytes.data());
  return image;
}

void BrowserPage::imageChanged(int drive, uint32_t id, const uint8_t* bytes, uint32_t size,
                               std::span<const uint32_t> chunks) {
  mmePageImageChanged(drive, id, bytes, size, chunks.data(), static_cast<int>(chunks.size()));
}

void BrowserPage::imageListed(int drive, uint32_t id, const std::string& json) {
  mmePageImageListed(drive, id, json.c_str());
}

std::string BrowserPage::startFile() {
  char name[kTextSize];
  const int length = mmePageStartFile(name, kTextSize);
  // A name that does not fit must not look like "no file", which is empty. Question marks are DOS
  // wildcards, so they cannot match a real file's name by chance.
  return length < kTextSize ? std::string(name) : std::string(kTextSize, '?');
}

std::string PageJournal::keptBefore() {
  std::string bytes(static_cast<size_t>(mmeJournalKeptSize()), '\0');
  // The size was asked for just before, with no wait in between, so the journal still fits. Its
  // bytes may include zeros, which is why the length is passed apart.
  if (!bytes.empty()) mmeJournalKeptCopy(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

void PageJournal::keep(std::string_view bytes) {
  mmeJournalKeep(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void PageJournal::discard() {
  mmeJournalDiscard();
}

bool PageJournal::usable() const {
  return mmeJournalUsable() != 0;
}

void PageJournal::loadedOrSaved(std::string_view fileName) {
  // The name comes in code page 437, but the script reads its strings as UTF-8.
  mmeJournalLoadedOrSaved(hostNameFromDosName(fileName).c_str());
}

void BrowserPage::logLine(const std::string& line) {
  mmePageLogLine(line.c_str());
}

void BrowserPage::ended(const std::string& message) {
  mmePageEnded(message.c_str());
}

}  // namespace web
