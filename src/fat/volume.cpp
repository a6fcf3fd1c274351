/*
 * Loads a volume's FAT and root directory into memory, then answers from these copies which files
 * the root lists, where an entry stands and whether the chains are consistent. Volume::read comes
 * first, since the other methods rely on the layout_, fat_ and root_ it sets. File contents are
 * read later: an entry's first cluster goes through chain, and the resulting list through
 * readChain. Device transfers pass through readSectors and writeSectors, which keep them inside
 * the volume.
 */
#include "fat/volume.h"

#include <algorithm>

namespace fat {

namespace {

// DOS keeps no directory of more slots than this.
constexpr uint32_t kMaxDirectorySlots = 65536;

// Gives a view into dir, not a copy, and does not check slot: the caller must keep it below
// dir.size() / kEntrySize.
std::span<const uint8_t, kEntrySize> slotBytes(const std::vector<uint8_t>& dir, uint32_t slot) {
  return std::span<const uint8_t, kEntrySize>(dir.data() + size_t{slot} * kEntrySize, kEntrySize);
}

}  // namespace

std::optional<Volume> Volume::read(BlockDevice& device, int partition, std::string& error) {
  auto layout = locateVolume(device, partition, error);
  if (!layout) return std::nullopt;
  Volume v(device, *layout);
  // What the image does not hold is not asked for (a boot sector may claim any size).
  const uint64_t fatEnd =
      layout->firstSector +
      (uint64_t{layout->fatStart(0)} + layout->sectorsPerFat) * layout->deviceSectorsPer();
  if (fatEnd > device.sectorCount()) {
    error = "the FAT runs past the end of the image";
    return std::nullopt;
  }
  std::vector<uint8_t> fat(size_t{layout->sectorsPerFat} * layout->bytesPerSector);
  if (!v.readSectors(layout->fatStart(0), layout->sectorsPerFat, fat.data())) {
    error = "the FAT cannot be read";
    return std::nullopt;
  }
  // The table has to be in place before readRoot, which follows a FAT32 root directory through
  // fat_.
  v.fat_ = FatTable(layout->type, std::move(fat));
  if (!v.readRoot()) {
    error = "the root directory cannot be read";
    return std::nullopt;
  }
  return v;
}

bool Volume::readSectors(uint32_t sector, uint32_t count, uint8_t* bytes) {
  // The subtraction is reached only when sector is not above the total, so it cannot wrap, while
  // sector + count could.
  if (sector > layout_.totalSectors || count > layout_.totalSectors - sector) return false;
  const uint32_t per = layout_.deviceSectorsPer();
  // The device counts 512-byte sectors: with 2048-byte volume sectors per is 4, and volume sector
  // 10 begins at firstSector + 40.
  return device_->read(layout_.firstSector + uint64_t{sector} * per, count * per, bytes);
}

bool Volume::writeSectors(uint32_t sector, uint32_t count, const uint8_t* bytes) {
  if (sector > layout_.totalSectors || count > layout_.totalSectors - sector) return false;
  const uint32_t per = layout_.deviceSectorsPer();
  return device_->write(layout_.firstSector + uint64_t{sector} * per, count * per, bytes);
}

bool Volume::readRoot() {
  rootSectors_.clear();
  if (layout_.type != FatType::Fat32) {
    for (uint32_t s = 0; s < layout_.rootSectors(); ++s)
      rootSectors_.push_back(layout_.rootStart() + s);
  } else {
    // A root that loops or leaves the volume is read as far as it is sound; check says why.
    std::vector<bool> seen(size_t{layout_.clusterCount} + 2);
    // 65536 slots of 32 bytes take 2 MiB, so clusters of 4096 bytes give a limit of 512 + 1 = 513.
    const uint32_t limit = kMaxDirectorySlots * kEntrySize / layout_.clusterBytes() + 1;
    // validCluster is asked before seen[c] to keep the index in range. It also ends the walk at an
    // end mark, which is no valid cluster number.
    for (uint32_t c = layout_.rootCluster;
         layout_.validCluster(c) && !seen[c] &&
         rootSectors_.size() < size_t{limit} * layout_.sectorsPerCluster;
         c = fat_.get(c)) {
      seen[c] = true;
      for (uint32_t s = 0; s < layout_.sectorsPerCluster; ++s)
        rootSectors_.push_back(layout_.clusterStart(c) + s);
    }
  }
  // root_ and rootSectors_ run in parallel: the bytes from i * bytesPerSector belong to volume
  // sector rootSectors_[i].
  root_.assign(rootSectors_.size() * layout_.bytesPerSector, 0);
  for (size_t i = 0; i < rootSectors_.size(); ++i)
    if (!readSectors(rootSectors_[i], 1, root_.data() + i * layout_.bytesPerSector)) return false;
  return !rootSectors_.empty();
}

// Deleted slots before the end marker are counted too. A directory filled to its last slot has no
// marker, and its full size is returned.
uint32_t Volume::usedSlots() const {
  const auto slots = static_cast<uint32_t>(root_.size() / kEntrySize);
  for (uint32_t i = 0; i < slots; ++i)
    if (root_[size_t{i} * kEntrySize] == kEndSlot) return i;
  return slots;
}

Entry Volume::entryAt(uint32_t slot) const {
  return Entry::read(slotBytes(root_, slot));
}

std::vector<FileInfo> Volume::rootFiles() const {
  std::vector<FileInfo> files;
  for (uint32_t i = 0, n = usedSlots(); i < n; ++i) {
    if (!Entry::used(slotBytes(root_, i))) continue;
    const Entry e = entryAt(i);
    if (!e.ordinaryFile()) continue;
    const std::string name = e.dosName();
    // Only a name DOS can ask for again finds its entry (no lower case, no space inside).
    if (!isValidDosName(name) || shortNameOf(name) != e.name) continue;
    if (std::none_of(files.begin(), files.end(), [&](const FileInfo& f) { return f.name == name; }))
      files.push_back({name, e.size, e.attributes});
  }
  return files;
}

std::optional<uint32_t> Volume::findSlot(const ShortName& name) const {
  for (uint32_t i = 0, n = usedSlots(); i < n; ++i) {
    if (!Entry::used(slotBytes(root_, i))) continue;
    const Entry e = entryAt(i);
    // Subdirectories and hidden files do match here, though rootFiles leaves them out, so a slot
    // found need not be a listed file.
    if (e.longName() || e.volumeLabel()) continue;
    if (e.name == name) return i;
  }
  return std::nullopt;
}

// First cluster 0 means an empty file and gives an empty list; a broken chain gives nullopt.
// Unlike readRoot, this keeps no sound beginning: a loop, a free entry or a bad-cluster mark on
// the way fails the whole chain.
std::optional<std::vector<uint32_t>> Volume::chain(uint32_t first) const {
  std::vector<uint32_t> clusters;
  if (first == 0) return clusters;
  std::vector<bool> seen(size_t{layout_.clusterCount} + 2);
  for (uint32_t c = first;;) {
    if (!layout_.validCluster(c) || seen[c]) return std::nullopt;
    seen[c] = true;
    clusters.push_back(c);
    const uint32_t next = fat_.get(c);
    if (fat_.endOfChain(next)) return clusters;
    c = next;
  }
}

std::optional<std::vector<uint8_t>> Volume::readChain(const std::vector<uint32_t>& clusters) {
  std::vector<uint8_t> bytes(clusters.size() * layout_.clusterBytes());
  for (size_t i = 0; i < clusters.size(); ++i)
    if (!readSectors(layout_.clusterStart(clusters[i]), layout_.sectorsPerCluster,
                     bytes.data() + i * layout_.clusterBytes()))
      return std::nullopt;
  return bytes;
}

std::optional<std::vector<uint8_t>> Volume::readFile(const Entry& entry) {
  const auto clusters = chain(entry.firstCluster);
  // A chain longer than the size needs is accepted, a shorter one is not. With 2048-byte clusters
  // a size of 5000 needs 3 of them, and the 6144 bytes read are then cut to 5000.
  if (!clusters || uint64_t{clusters->size()} * layout_.clusterBytes() < entry.size)
    return std::nullopt;
  // Only the clusters the size needs are read.
  std::vector<uint32_t> needed(
      clusters->begin(), clusters->begin() + static_cast<ptrdiff_t>((uint64_t{entry.size} +
                                                                     layout_.clusterBytes() - 1) /
                                                                    layout_.clusterBytes()));
  auto bytes = readChain(needed);
  if (bytes) bytes->resize(entry.size);
  return bytes;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): one walk over every chain
std::string Volume::check() {
  if (!layout_.damage.empty()) return layout_.damage;
  const uint32_t end = layout_.clusterCount + 2;
  // No cluster may follow two others: that is two chains joined.
  std::vector<uint8_t> followed(end);
  // This pass covers the whole table, so it also finds joins between clusters that no directory
  // entry leads to.
  for (uint32_t c = 2; c < end; ++c) {
    const uint32_t next = fat_.get(c);
    // These values are marks, not cluster numbers, and would fail validCluster below if they were
    // not passed over first.
    if (next == 0 || fat_.endOfChain(next) || fat_.bad(next)) continue;
    if (!layout_.validCluster(next))
      return "cluster " + std::to_string(c) + " points outside the volume";
    if (followed[next]++ != 0)
      return "two chains are cross-linked at cluster " + std::to_string(next);
  }
  // Each chain walked from its entry: the walk that first took a cluster owns it.
  std::vector<uint32_t> owner(end);
  // Walks are numbered from 1, which leaves 0 in owner for a cluster not yet taken. In a chain 5,
  // 6, 5 the walk meets its own number at 5 and reports a loop; another walk's number means a
  // cross-link.
  uint32_t walks = 0;
  auto walk = [&](uint32_t first, const std::string& name) -> std::string {
    ++walks;
    for (uint32_t c = first;;) {
      if (!layout_.validCluster(c)) return name + "'s chain leaves the volume";
      if (owner[c] == walks) return name + "'s chain loops";
      if (owner[c] != 0) return name + " is cross-linked with another file";
      owner[c] = walks;
      const uint32_t next = fat_.get(c);
      if (fat_.endOfChain(next)) return {};
      if (next == 0) return name + "'s chain runs into a free cluster";
      if (fat_.bad(next)) return name + "'s chain runs into a bad cluster";
      c = next;
    }
  };
  std::vector<std::pair<std::vector<uint8_t>, std::string>> directories;
  if (layout_.type == FatType::Fat32) {
    if (auto why = walk(layout_.rootCluster, "the root directory"); !why.empty()) return why;
  }
  directories.emplace_back(root_, "");
  while (!directories.empty()) {
    // The pair is moved out before pop_back destroys the element it came from.
    const auto [dir, path] = std::move(directories.back());
    directories.pop_back();
    // The first of two identical entries stands; the second is what an interrupted move of
    // an entry leaves, and shares its chain.
    std::vector<Entry> seen;
    for (uint32_t i = 0; i < dir.size() / kEntrySize; ++i) {
      const auto slot = slotBytes(dir, i);
      if (slot[0] == kEndSlot) break;
      if (!Entry::used(slot)) continue;
      const Entry e = Entry::read(slot);
      // Dot entries point back at directories whose chains are already owned, so walking them
      // would report cross-links in a sound volume.
      if (e.longName() || e.volumeLabel() || e.dotEntry() || e.firstCluster == 0) continue;
      const std::string name = path + e.dosName();
      if (std::any_of(seen.begin(), seen.end(), [&](const Entry& s) {
            return s.name == e.name && s.firstCluster == e.firstCluster && s.size == e.size;
          }))
        continue;
      seen.push_back(e);
      if (auto why = walk(e.firstCluster, name); !why.empty()) return why;
      // The walk sees only clusters that earlier walks took. followed also shows a predecessor
      // whose chain is walked later or belongs to no entry.
      if (followed[e.firstCluster] != 0) return name + " starts inside another chain";
      if (!e.directory()) continue;
      const auto clusters = chain(e.firstCluster);
      auto bytes = clusters ? readChain(*clusters) : std::nullopt;
      if (!bytes) return name + " cannot be read";
      // Subdirectories wait on this list instead of being entered by recursion. One that leads
      // back to a directory already walked stops the check as a cross-link, so the loop ends.
      directories.emplace_back(std::move(*bytes), name + "\\");
    }
  }
  return {};
}

}  // namespace fat
