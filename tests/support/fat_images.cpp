/*
 * Builds FAT disk images by running mkfs.fat through the shell and checks them with other shell
 * tools. An ImageKind carries the layout through each step: makeImage() sizes, partitions and
 * formats the file, the mcopy helpers move files in and out, and fsckVolume() checks the volume. A
 * nonzero partitionSector decides everywhere whether the volume starts behind an MBR, but each
 * tool wants that start in its own form. readBytes() and restoreBytes() let a caller keep an
 * image's bytes and put them back after changes.
 */
#include "support/fat_images.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace mmetest {

namespace fs = std::filesystem;

namespace {

// Wraps a string in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One primary partition of type 06h (FAT16) from `start` to the end of the disk.
void writeMbr(const fs::path& image, uint32_t start, uint32_t sectors) {
  std::vector<uint8_t> mbr(512);
  // The partition table starts at byte 446, and this fills its first 16-byte entry: type at offset
  // 4, first sector at 8, sector count at 12. Both numbers are little-endian, so a start of 2048
  // (0x800) is stored as 00 08 00 00.
  uint8_t* e = mbr.data() + 446;
  e[4] = 0x06;
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = static_cast<uint8_t>(start >> (8 * i));
    e[12 + i] = static_cast<uint8_t>(sectors >> (8 * i));
  }
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  // Opening for both reading and writing keeps the existing contents and length; a plain output
  // stream would cut the image to 512 bytes.
  std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
  f.write(reinterpret_cast<const char*>(mbr.data()), 512);
}

}  // namespace

const std::vector<ImageKind>& imageKinds() {
  static const std::vector<ImageKind> kinds = {
      {"Floppy144", "", 1440, 0},
      {"Floppy360", "", 360, 0},
      {"Fat12OneFat4K", "-F 12 -f 1 -s 8", 720, 0},
      {"Fat16Mbr", "-F 16 -s 4", 32768, 2048},
      {"Fat32", "-F 32 -s 1", 131072, 0},
  };
  return kinds;
}

// Returns -1 when the pipe cannot be opened or the shell does not exit normally, for instance
// after a signal. The command goes to the shell as it stands, so callers must quote the paths in
// it.
int runCommand(const std::string& command, std::string* output) {
  // mkfs.fat and fsck.fat live in sbin, which an ordinary user's PATH may lack.
  std::string line = "PATH=\"$PATH:/usr/sbin:/sbin\" ";
  line.append(command).append(" 2>&1");
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer{};
  std::string text;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  // The output has been read to its end by now, so the command cannot be stuck on a full pipe
  // while pclose waits for it.
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool makeImage(const fs::path& image, const ImageKind& kind) {
  std::error_code ec;
  fs::remove(image, ec);
  // The space before the partition adds to the file's size: 32768 KiB behind sector 2048 gives
  // 33554432 + 1048576 = 34603008 bytes. The 64-bit factors keep large volumes from overflowing.
  const uint64_t bytes = uint64_t{kind.volumeKiB} * 1024 + uint64_t{kind.partitionSector} * 512;
  { std::ofstream(image, std::ios::binary); }
  // resize_file needs an existing file, hence the empty one created just before; growing it leaves
  // a hole that reads as zeros.
  fs::resize_file(image, bytes, ec);
  if (ec) return false;
  std::string command = "mkfs.fat ";
  command += kind.mkfsOptions;
  if (kind.partitionSector != 0) {
    // A KiB is two 512-byte sectors, so 32768 KiB becomes 65536 sectors. mkfs.fat takes its offset
    // in sectors too.
    writeMbr(image, kind.partitionSector, kind.volumeKiB * 2);
    command.append(" --offset ").append(std::to_string(kind.partitionSector));
  }
  command.append(" ").append(quoted(image.string())).append(" ");
  command.append(std::to_string(kind.volumeKiB));
  return runCommand(command) == 0;
}

std::string mtoolsImage(const fs::path& image, const ImageKind& kind) {
  std::string name = image.string();
  // mtools wants the offset in bytes: sector 2048 becomes @@1048576.
  if (kind.partitionSector != 0)
    name.append("@@").append(std::to_string(uint64_t{kind.partitionSector} * 512));
  return name;
}

bool mcopyOut(const fs::path& image, const ImageKind& kind, const std::string& name,
              std::vector<uint8_t>& bytes) {
  const fs::path out = image.string() + ".out";
  std::error_code ec;
  // A leftover from an earlier call is removed first, so the bytes read below come from this copy.
  fs::remove(out, ec);
  std::string command = "MTOOLS_SKIP_CHECK=1 mcopy -n -i ";
  command.append(quoted(mtoolsImage(image, kind))).append(" ").append(quoted("::" + name));
  command.append(" ").append(quoted(out.string()));
  if (runCommand(command) != 0) return false;
  bytes = readBytes(out);
  fs::remove(out, ec);
  return true;
}

bool mcopyIn(const fs::path& image, const ImageKind& kind, const fs::path& file,
             const std::string& name) {
  std::string command = "MTOOLS_SKIP_CHECK=1 mcopy -o -i ";
  command.append(quoted(mtoolsImage(image, kind))).append(" ").append(quoted(file.string()));
  command.append(" ").append(quoted("::" + name));
  return runCommand(command) == 0;
}

int fsckVolume(const fs::path& image, const ImageKind& kind, std::string& report) {
  fs::path volume = image;
  if (kind.partitionSector != 0) {
    volume = image.string() + ".volume";
    // With bs=512, skip counts sectors and can take partitionSector unchanged. conv=sparse turns
    // runs of zeros into holes, which keeps the extracted volume small on disk.
    std::string command = "dd status=none conv=sparse bs=512 skip=";
    command.append(std::to_string(kind.partitionSector)).append(" if=");
    command.append(quoted(image.string())).append(" of=").append(quoted(volume.string()));
    runCommand(command);
  }
  const int status = runCommand("fsck.fat -n " + quoted(volume.string()), &report);
  if (volume != image) {
    std::error_code ec;
    fs::remove(volume, ec);
  }
  return status;
}

std::vector<uint8_t> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // Opening at the end makes tellg() the file's size; the seek to 0 below is then needed before
  // reading. A file that cannot be opened gives an empty vector.
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void restoreBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  const std::vector<uint8_t> now = readBytes(file);
  // Blocks can be compared in place only when the lengths match; otherwise the whole file is
  // rewritten.
  if (now.size() != bytes.size()) return writeBytes(file, bytes);
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  constexpr size_t kBlock = 4096;
  for (size_t at = 0; at < bytes.size(); at += kBlock) {
    // The last block may be short: 10000 bytes are handled as 4096, 4096 and 1808.
    const size_t n = std::min(kBlock, bytes.size() - at);
    if (std::equal(bytes.begin() + static_cast<ptrdiff_t>(at),
                   bytes.begin() + static_cast<ptrdiff_t>(at + n),
                   now.begin() + static_cast<ptrdiff_t>(at)))
      continue;
    out.seekp(static_cast<std::streamoff>(at));
    out.write(reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::streamsize>(n));
  }
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace mmetest
