// The journal of unsaved work as files of the user's state folder, $XDG_STATE_HOME/mme/
// (~/.local/state/mme/ by default): the folder 0700, each file 0600, a journal written under
// a temporary name, synced and renamed over the last, so that a crash leaves the old one or
// the new one whole. A place (the folder of drive C:, and the file given at start) has a few
// journals, each held by one run at a time with a lock that ends with the run, however it
// ends: a second mme on the same place keeps its work in the next one, never over the first.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/work_journal.h"

namespace term {

// How many runs on one place may keep their work at the same time.
constexpr int kJournalsPerPlace = 8;
// How long after a change its journal is written at the latest; more changes meanwhile are
// written together.
constexpr std::chrono::milliseconds kJournalDelay{1000};

class FileJournal final : public pc::WorkJournal {
 public:
  // The journal of the place `key` names in `folder`, made as needed; unusable when the folder
  // cannot be made or is not the user's own, or every journal of the place is held.
  FileJournal(const std::filesystem::path& folder, const std::string& key);
  // What waits is written first.
  ~FileJournal() override;
  FileJournal(const FileJournal&) = delete;
  FileJournal& operator=(const FileJournal&) = delete;

  std::string keptBefore() override { return before_; }
  void keep(std::string_view bytes) override;
  void discard() override;
  bool usable() const override { return folder_ >= 0 && lock_ >= 0; }

  // For the host's waits: milliseconds until what waits is due (-1: nothing waits), and the
  // writing of it once it is due, or now.
  int millisecondsUntilDue() const;
  void writeIfDue();
  void flush();

  // The journal's file, for messages and tests; empty when unusable.
  const std::filesystem::path& path() const { return path_; }

 private:
  void takeSlot(const std::string& base);
  bool write();

  std::filesystem::path folderPath_;
  int folder_ = -1;
  int lock_ = -1;
  std::string header_;  // names the place, so that a journal is never taken for another's
  std::string name_;    // the journal's name without its ending: the place's hash and number
  std::string journalName() const { return name_ + ".journal"; }
  std::string temporaryName() const { return name_ + ".journal.tmp"; }
  std::string lockName() const { return name_ + ".lock"; }
  std::filesystem::path path_;
  std::string before_;
  std::optional<std::string> waiting_;  // kept but not yet written
  std::chrono::steady_clock::time_point due_{};
  std::chrono::steady_clock::time_point lastWrite_{};
};

// Where the journals live: $XDG_STATE_HOME/mme when it is an absolute path, else
// $HOME/.local/state/mme; empty when neither says.
std::filesystem::path journalFolder(const char* stateHome, const char* home);

}  // namespace term
