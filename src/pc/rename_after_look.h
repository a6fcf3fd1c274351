// A rename that never replaces what stands at its target, for a platform that has neither an
// exclusive rename nor hard links (the browser's in-memory files).
#pragma once

#include <filesystem>

namespace pc {

// Renames `from` to `to` when nothing stands at `to`, not even a dangling link: a look, then
// the rename. Sound only where one process with one thread changes the directory, as in the
// browser, where nothing else can put an entry there between the two.
bool renameAfterLook(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pc
