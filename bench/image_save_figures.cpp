/*
 * Times saving a pair of files to a mapped drive, first in a host folder and then in each kind of
 * disk image, and prints one table row for each. The folder run comes first because its time is
 * the divisor for the last column. Each run maps drive 2 on its own disk object, then repeats the
 * same save through it while a commit hook counts steps. Scratch files live in one temporary
 * directory, removed at the end.
 */
#include "bench/image_save_figures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fat/image_file.h"
#include "pc/disk.h"
#include "support/fat_images.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A save as the editor makes it: both replacements written, then one commit.
bool savePair(pc::Disk& disk, const std::vector<uint8_t>& image, const std::vector<uint8_t>& text) {
  const int u = disk.createReplacement("EXAMPLE.TMU");
  const int t = disk.createReplacement("EXAMPLE.TMT");
  if (u < 0 || t < 0) return false;
  disk.write(u, image.data(), static_cast<int>(image.size()));
  disk.write(t, text.data(), static_cast<int>(text.size()));
  disk.close(u);
  disk.close(t);
  const int handles[] = {u, t};
  return disk.commitReplacements(handles) == 0;
}

struct SaveFigure {
  double seconds = 0;
  int writes = 0;  // the commit's steps: writes into an image, renames and syncs in a folder
};

// The median of 21 saves on `disk`, C: as it is mapped.
SaveFigure measure(pc::Disk& disk, const std::vector<uint8_t>& image,
                   const std::vector<uint8_t>& text) {
  SaveFigure figure;
  disk.onCommitStep([&](const pc::CommitStep&) { ++figure.writes; });
  std::vector<double> runs;
  for (int i = 0; i < 21; ++i) {
    // Reset for each save, so the figure holds the step count of the last save and not the sum of
    // all 21.
    figure.writes = 0;
    const auto start = Clock::now();
    // One failed save discards the runs so far and gives zeros, which the caller prints as a row
    // of zeros.
    if (!savePair(disk, image, text)) return {};
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // Only index 10 is in its sorted place afterwards, with ten runs no slower before it and ten no
  // faster after it.
  std::nth_element(runs.begin(), runs.begin() + 10, runs.end());
  figure.seconds = runs[10];
  return figure;
}

}  // namespace

void imageSaveFigures() {
  // The process id keeps benchmarks running at the same time out of each other's directory.
  const fs::path dir =
      fs::temp_directory_path() / ("mme-bench-images-" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder");
  const std::vector<uint8_t> image = mmetest::readBytes(MME_TEST_DATA "/example.TMU");
  const std::vector<uint8_t> text = mmetest::readBytes(MME_TEST_DATA "/example.TMT");
  std::printf("\nImage saves: the worked example's pair (%zu + %zu bytes), median of 21\n",
              image.size(), text.size());
  std::printf("%-16s %10s %8s %12s\n", "drive", "us/save", "steps", "x folder");
  pc::Disk folderDisk;
  folderDisk.mapDrive(2, dir / "folder");
  const SaveFigure folder = measure(folderDisk, image, text);
  std::printf("%-16s %10.1f %8d %12.2f\n", "host folder", folder.seconds * 1e6, folder.writes, 1.0);
  for (const mmetest::ImageKind& kind : mmetest::imageKinds()) {
    const fs::path file = dir / (std::string(kind.name) + ".img");
    if (!mmetest::makeImage(file, kind)) {
      std::printf("%-16s (mkfs.fat is missing)\n", kind.name);
      continue;
    }
    std::string error;
    pc::Disk disk;
    if (!disk.mapImage(2, fat::openImageFile(file, error), kind.partitionSector ? 1 : 0, error)) {
      std::printf("%-16s %s\n", kind.name, error.c_str());
      continue;
    }
    const SaveFigure figure = measure(disk, image, text);
    // A failed folder run leaves zero seconds, so the ratio prints as 0.00 instead of dividing by
    // zero; 300 us against 200 us prints 1.50.
    std::printf("%-16s %10.1f %8d %12.2f\n", kind.name, figure.seconds * 1e6, figure.writes,
                folder.seconds > 0 ? figure.seconds / folder.seconds : 0.0);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("steps: a folder's syncs, renames and removals; an image's sector writes\n");
}

}  // namespace bench
