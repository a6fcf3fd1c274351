// mmetool's reading and writing of host files, by the paths the user gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mmetool {

// Once at start: a write past the file size limit then fails as any other write does, and
// standard output is checked at exit: output that was not all written and closed turns the
// exit status into 1.
void setUpHostFiles();
// Flushes and closes standard output: false, with the reason on standard error, when what was
// written to it did not all arrive. Exit calls it too, and makes a failure status 1.
bool finishStandardOutput();

// Paths of the form IMAGE::NAME name a file inside a disk image (tools/image_paths.h).

// The whole file, or nothing after saying on standard error why: it cannot be read
// (`cannotOpen` when given, else the system's reason) or is larger than `limit` bytes. At
// most `limit` + 1 bytes are ever read, so that a device or an endless stream is refused.
std::optional<std::vector<uint8_t>> readHostFile(const std::string& path, size_t limit,
                                                 const char* cannotOpen = nullptr);

// Writes the whole file as the editor saves: into a new file created beside it, synced and
// renamed over it only when complete, so that on any failure (reported on standard error) the
// path names what it named before, and after a power cut the old file or the whole new one.
// A regular file replaced keeps its permission bits (and owner and group where allowed), but
// a link does not pass on its target's, nor, for root, another user's file its own; one that
// is not a regular file or is read-only is refused. "-" is standard output, and /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N are the open streams, written as they are.
bool writeHostFile(const std::string& path, const void* bytes, size_t count);

// Whether writing `output` ("-": standard output) would write over the file `input` names:
// the same file by device and inode, whatever the names say.
bool sameHostFile(const std::string& input, const std::string& output);

}  // namespace mmetool
