// What makes a file put in place survive a power cut: its data on the disk before its first
// rename, and the directory's entries on the disk before an old file is removed.
#pragma once

#include <filesystem>

namespace hostfs {

// The file's data and size on the disk. A descriptor that has nothing to sync (a pipe, a
// terminal) counts as synced. False with errno set when the disk refused.
bool syncFile(int fd);

// The entries of `directory` (created, renamed, removed) on the disk. A file system that
// cannot sync a directory counts as synced. False with errno set when the disk refused.
bool syncDirectory(const std::filesystem::path& directory);

}  // namespace hostfs
