// Disk images made by mkfs.fat for the tests and the benchmark, and mtools and fsck.fat as
// the oracles that read them back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mmetest {

// One kind of image: mkfs.fat's options and size, and where the volume starts.
struct ImageKind {
  const char* name;
  const char* mkfsOptions;  // such as "-F 12 -f 1 -s 4"
  uint32_t volumeKiB;
  uint32_t partitionSector;  // 0: a bare volume; else an MBR disk with one partition there
};

// The kinds every table of the tests runs over: floppies, FAT16 behind an MBR, FAT32.
const std::vector<ImageKind>& imageKinds();

// Makes the image (a sparse file); false when mkfs.fat fails or is missing.
bool makeImage(const std::filesystem::path& image, const ImageKind& kind);

// A shell command's exit status, its output in `output` when given.
int runCommand(const std::string& command, std::string* output = nullptr);

// mtools' view of the image's volume: "IMAGE" or "IMAGE@@OFFSET" for a partition.
std::string mtoolsImage(const std::filesystem::path& image, const ImageKind& kind);
// The file's bytes as mcopy reads them; false when it cannot.
bool mcopyOut(const std::filesystem::path& image, const ImageKind& kind, const std::string& name,
              std::vector<uint8_t>& bytes);
// Puts a host file into the image with mcopy, under `name` (a long one too).
bool mcopyIn(const std::filesystem::path& image, const ImageKind& kind,
             const std::filesystem::path& file, const std::string& name);
// fsck.fat -n on the volume (a partition copied out first): its exit status and report.
int fsckVolume(const std::filesystem::path& image, const ImageKind& kind, std::string& report);

std::vector<uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
// The file made `bytes` again by writing only the blocks that differ, so that a large sparse
// image stays cheap.
void restoreBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace mmetest
