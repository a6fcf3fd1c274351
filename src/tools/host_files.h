// mmetool's reading and writing of host files, by the paths the user gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mmetool {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> readHostFile(const std::string& path);

// Writes the whole file or, failing, reports why on standard error.
bool writeHostFile(const std::string& path, const void* bytes, size_t count);

}  // namespace mmetool
