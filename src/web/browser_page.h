// The page the browser host runs in, as the page's script (web/page.js) offers it to the
// WebAssembly program: Module.page.
#pragma once

#include <functional>
#include <string>

#include "pc/work_journal.h"
#include "web/image_drives.h"
#include "web/page.h"

namespace web {

// Where drive C: lives in the program's file system; the page keeps it in IndexedDB.
inline constexpr const char* kDriveDirectory = "/C";
// Where drive D: lives, a folder of the user's computer once the user has chosen one.
inline constexpr const char* kFolderDriveDirectory = "/D";

class BrowserPage : public Page, public ImagePage {
 public:
  // Tells the page the program's side of the seam (web/page_contract.h); empty when the
  // page agrees, else what differs. Nothing else is called before.
  std::string agree(uint32_t largestFile);

  void show(const pc::Frame& frame) override;
  void bell() override;
  void title(const std::string& text) override;
  std::vector<PageEvent> take() override;
  std::vector<PageEvent> wait(int milliseconds) override;
  int64_t now() override;
  void readingKeys(bool reading) override;

  // Stores drive C: in IndexedDB, every file in one transaction, and writes what changed on
  // drive D: to its folder; false when the browser could not keep it (its storage full, no
  // folder chosen, the folder refused), and then nothing of it was stored.
  bool keepFiles();
  // Called each time the program wakes from a wait, before it takes the events: there it may
  // take what the page offers meanwhile (the page never calls into a waiting program).
  void afterEachWait(std::function<void()> wake) { afterWait_ = std::move(wake); }

  // The disk images of drives A: and B: (web/images.js).
  std::optional<OfferedImage> nextImage() override;
  void imageChanged(int drive, uint32_t id, const uint8_t* bytes, uint32_t size,
                    std::span<const uint32_t> chunks) override;
  void imageListed(int drive, uint32_t id, const std::string& json) override;

  // True when the browser lets the user choose a folder for drive D:.
  bool offersFolderDrive();
  // The options of the page's address: monochrome, and the image to try (empty: the editor).
  bool monochrome();
  std::string tryImage();
  // The file to open at start: the address's ?file=, else the last file loaded or saved on
  // drive C: when no unsaved work is kept (empty: none), as the page passes it on.
  std::string startFile();
  // One line of the try-out's log, for the page's log download.
  void logLine(const std::string& line);
  // The program has ended (`message` says why, when it could not run).
  void ended(const std::string& message);

 private:
  std::function<void()> afterWait_;
};

// The journal of unsaved work as the page keeps it (web/journal.js): in IndexedDB, one of a
// place's journals held by one tab at a time (a Web Lock), read before the program starts.
// Writes go to the browser as they come and are stored in turn, the last one winning.
class PageJournal final : public pc::WorkJournal {
 public:
  std::string keptBefore() override;
  void keep(std::string_view bytes) override;
  void discard() override;
  bool usable() const override;
  void loadedOrSaved(std::string_view fileName) override;
};

}  // namespace web
