/*
 * Turns what the disk reports after a save that went wrong into status lines, one for each file
 * given, and names the menu text that may still be found when a file is missing. Each line passes
 * through fitted, so a long one loses its end.
 */
#include "files/save_leftovers.h"

#include "formats/file_kinds.h"

namespace mme {

namespace {

// Status zone 1 holds 42 characters.
constexpr size_t kZoneWidth = 42;

std::string fitted(std::string text) {
  if (text.size() > kZoneWidth) text.resize(kZoneWidth);
  return text;
}

std::string whereFileStands(const pc::FileAfterFailedCommit& file) {
  using Holds = pc::FileAfterFailedCommit::Holds;
  const std::string& name = file.dosName;
  // Stays empty when no old file was set aside, so the line then tells only what the name holds.
  const std::string old = file.oldKeptAs.empty() ? "" : "; Old in " + file.oldKeptAs;
  switch (file.holds) {
    case Holds::New:
      return name + " New" + (file.hadOld ? old : "; None Before");
    case Holds::Nothing:
      return "No " + name + old;
    case Holds::AsBefore:
      break;
  }
  // AsBefore with no earlier file means the name was free before the save and still is.
  return file.hadOld ? name + " Old, as Before" : "No " + name + ", as Before";
}

}  // namespace

std::vector<std::string> unrestoredSaveMessages(
    const std::vector<pc::FileAfterFailedCommit>& files) {
  std::vector<std::string> lines;
  lines.reserve(files.size());
  for (const pc::FileAfterFailedCommit& file : files)
    lines.push_back(fitted(whereFileStands(file)));
  return lines;
}

std::string missingFileNote(const std::string& dosName,
                            const std::vector<pc::SaveLeftover>& leftovers) {
  std::vector<std::string> texts;
  // Judged by content, so a leftover image is not offered as text.
  for (const pc::SaveLeftover& leftover : leftovers)
    if (looksLikeMenuText(leftover.head)) texts.push_back(leftover.name);
  if (texts.empty()) return {};
  if (texts.size() == 1) return fitted("No " + dosName + "; Text in " + texts.front());
  // Several names would not fit the zone, so a pattern stands for them.
  return fitted("No " + dosName + "; Texts in .mmesave-*");
}

}  // namespace mme
