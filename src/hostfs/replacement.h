// A host file replaced by a new one: the new file made under a fresh name beside it, then
// renamed into its place once its data is on the disk, so that the path names the old file or
// the whole new one, whatever happens in between. The editor's save, mmetool's outputs and
// the try-out's log all replace files this way.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "hostfs/file_identity.h"

namespace hostfs {

// What stands at a path that a new file is to replace, looked at through links, as opening
// the path would. Unreachable leaves errno set.
enum class Target { Absent, Replaceable, NotRegular, ReadOnly, Unreachable };
Target lookAtTarget(const std::filesystem::path& path);

// A name in `directory` that no entry has: `prefix`, a number below 1000, `suffix`; short
// whatever the target's name. Nothing, with errno set, when every one is taken or the
// directory cannot be looked into.
std::optional<std::filesystem::path> freshNameBeside(const std::filesystem::path& directory,
                                                     std::string_view prefix,
                                                     std::string_view suffix);

struct NewFile {
  int fd = -1;                 // open for writing
  std::filesystem::path path;  // its fresh name beside the target
  FileIdentity identity;
};

// The file that is to replace `target`, created under a fresh name beside it, exclusively and
// never through a link. It takes the permission bits and, where allowed, the owner and group
// of the regular file the entry `target` is; a link passes on nothing of its target, and root
// takes nothing from another user's file: the new file is then this user's own, 0666 less the
// umask. Nothing, with errno set, when none can be made.
std::optional<NewFile> createBeside(const std::filesystem::path& target, std::string_view prefix,
                                    std::string_view suffix);

// Puts `file` in place of `target`: its data synced, renamed over `target`, the directory
// synced. The descriptor stays open. On failure (errno set) the new file is removed and
// `target` names what it named before.
bool placeOpenFile(NewFile& file, const std::filesystem::path& target);

// As placeOpenFile for a file that is complete: it is closed before the rename, and a close
// that fails fails the replacement. The descriptor is closed either way.
bool commitNewFile(NewFile& file, const std::filesystem::path& target);

// Closes the new file and removes it (only while its name still is that file).
void discardNewFile(NewFile& file);

}  // namespace hostfs
