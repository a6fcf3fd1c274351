// The operating system's disk services the editor uses: the current drive, the directory
// search and files in the current drive's directory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/disk.h"
#include "pc/machine.h"

namespace mme {

class Dos {
 public:
  explicit Dos(pc::Machine& machine) : pc_(machine) {}

  // Disk directory.
  int getCurrentDrive();
  int selectDrive(int drive);
  int findFirst(uint8_t* area, const char* pattern, int attributes);
  int findNext();

  // Files in the current drive's directory (DOS handles; -1 on failure).
  int openFile(const char* name);
  int readFile(int handle, void* buffer, int count);
  int writeFile(int handle, const void* buffer, int count);
  int closeFile(int handle);
  // The save's files, put in place together when all are complete (pc::Disk).
  int createReplacement(const char* name);
  int commitReplacements(std::span<const int> handles);
  void discardReplacement(int handle);
  // Why the last create or commit of replacements failed, where the disk can tell more
  // than DOS (an image in use, damaged or full); empty otherwise.
  const char* failureReason() const;
  // After a failed commit, where its files stand when the old ones could not all be put back.
  const std::vector<pc::FileAfterFailedCommit>& unrestoredCommit() const;
  // What saves cut short left in the current drive's directory.
  std::vector<pc::SaveLeftover> leftoversOfCutSaves() const;
  // Whether DOS would take `name` as a file name (no drive, no path).
  bool validFileName(const char* name) const;

 private:
  pc::Machine& pc_;
};

}  // namespace mme
