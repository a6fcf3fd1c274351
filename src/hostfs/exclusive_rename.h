// Renames that never replace what stands at their target.
#pragma once

#include <filesystem>

namespace hostfs {

// Renames `from` to `to` only when nothing stands at `to`, not even a dangling link. Where the
// system has no exclusive rename, a hard link (exclusive as well) and an unlink; where it has
// neither (the browser), renameAfterLook. False with errno set otherwise.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// The same as a look, then the rename. Sound only where one process with one thread changes
// the directory, as in the browser, where nothing else can put an entry there between the two.
bool renameAfterLook(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace hostfs
