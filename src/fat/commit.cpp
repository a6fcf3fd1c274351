#include "fat/commit.h"

#include <algorithm>
#include <optional>

#include "fat/volume.h"

namespace fat {

namespace {

struct Unlock {
  BlockDevice& device;
  ~Unlock() { device.unlock(); }
};

// One file of the commit and where its entry goes.
struct Placement {
  const NewFile* file = nullptr;
  ShortName name{};
  std::optional<uint32_t> oldSlot;  // its present entry
  uint32_t oldGroup = 1;            // that entry's slots with its long name
  uint32_t oldCluster = 0;
  std::optional<uint32_t> slot;  // its entry in the switch sector
  std::vector<uint32_t> clusters;
};

class Commit {
 public:
  Commit(Volume& volume, std::vector<std::vector<uint8_t>> copies,
         const std::function<void()>& afterWrite)
      : v_(volume), copies_(std::move(copies)), working_(volume.fat()), afterWrite_(afterWrite) {}

  std::string run(std::span<const NewFile> files);

 private:
  std::span<uint8_t, kEntrySize> slot(uint32_t i) {
    return std::span<uint8_t, kEntrySize>(v_.root().data() + size_t{i} * kEntrySize, kEntrySize);
  }
  uint32_t perSector() const { return v_.slotsPerSector(); }
  uint32_t slotCount() const { return static_cast<uint32_t>(v_.root().size() / kEntrySize); }
  // The long-name slots right before a short entry that belong to it, with the entry.
  uint32_t groupSize(uint32_t shortSlot);
  std::string prepare(std::span<const NewFile> files);
  std::string removeLeftoverTwins(Placement& p);
  bool planSector(uint32_t sector);
  std::string allocate();
  bool writeRootSector(uint32_t sector);
  bool writeStep(uint32_t sector, uint32_t count, const uint8_t* bytes);
  bool syncStep() { return v_.device().sync(); }
  bool moveEntries();
  bool writeData();
  bool writeFats();
  void restoreFats();
  void freeOldChains();
  void updateFsInfo();

  Volume& v_;
  std::vector<std::vector<uint8_t>> copies_;  // each FAT copy as it stands on the image
  FatTable working_;
  const std::function<void()>& afterWrite_;
  std::vector<Placement> placed_;
  uint32_t switchSector_ = 0;
};

bool Commit::writeStep(uint32_t sector, uint32_t count, const uint8_t* bytes) {
  if (!v_.writeSectors(sector, count, bytes)) return false;
  if (afterWrite_) afterWrite_();
  return true;
}

bool Commit::writeRootSector(uint32_t sector) {
  const size_t bps = v_.layout().bytesPerSector;
  return writeStep(v_.rootSectors()[sector], 1, v_.root().data() + sector * bps);
}

uint32_t Commit::groupSize(uint32_t shortSlot) {
  const uint8_t sum = longNameChecksum(v_.entryAt(shortSlot).name);
  uint32_t n = 1;
  while (n <= shortSlot) {
    const auto s = slot(shortSlot - n);
    const Entry e = Entry::read(s);
    if (!Entry::used(s) || !e.longName() || s[13] != sum) break;
    ++n;
  }
  return n;
}

// Identical entries after the first under one name are what a move that was stopped leaves:
// removed, so that no entry points at a chain once it is freed.
std::string Commit::removeLeftoverTwins(Placement& p) {
  const Entry first = v_.entryAt(*p.oldSlot);
  bool removed = false;
  for (uint32_t i = *p.oldSlot + 1, n = v_.usedSlots(); i < n; ++i) {
    if (!Entry::used(slot(i))) continue;
    const Entry e = v_.entryAt(i);
    if (e.longName() || e.volumeLabel() || e.name != p.name) continue;
    if (e.firstCluster != first.firstCluster || e.size != first.size)
      return "two different files are named " + first.dosName();
    const uint32_t group = groupSize(i);
    for (uint32_t k = i + 1 - group; k <= i; ++k) {
      slot(k)[0] = kDeletedSlot;
      if (!writeRootSector(k / perSector())) return "the image cannot be written";
    }
    removed = true;
  }
  if (removed && !syncStep()) return "the image cannot be written";
  return {};
}

std::string Commit::prepare(std::span<const NewFile> files) {
  for (const NewFile& f : files) {
    if (!isValidDosName(f.name)) return "not a DOS file name: " + f.name;
    Placement p;
    p.file = &f;
    p.name = shortNameOf(f.name);
    if (std::any_of(placed_.begin(), placed_.end(),
                    [&](const Placement& q) { return q.name == p.name; }))
      return "one name given twice";
    p.oldSlot = v_.findSlot(p.name);
    if (p.oldSlot) {
      const Entry e = v_.entryAt(*p.oldSlot);
      if (e.directory()) return f.name + " is a directory";
      if (e.attributes & (attr::kReadOnly | attr::kSystem | attr::kHidden))
        return f.name + " is read-only";
      p.oldCluster = e.firstCluster;
      if (auto why = removeLeftoverTwins(p); !why.empty()) return why;
      p.oldGroup = groupSize(*p.oldSlot);
    }
    placed_.push_back(p);
  }
  return {};
}

// Whether every entry can be in root sector `sector`: its own entries stay, the others go
// into its free slots (an old entry moved with its long name). Slots never used may be taken
// only in order from the first one, so that no used slot ever stands behind a free one.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): one plan over the sector's slots
bool Commit::planSector(uint32_t sector) {
  const uint32_t first = sector * perSector(), last = first + perSector();
  const uint32_t end = v_.usedSlots();
  std::vector<bool> taken(perSector());
  for (Placement& p : placed_) {
    p.slot.reset();
    if (p.oldSlot && *p.oldSlot >= first && *p.oldSlot < last) {
      p.slot = p.oldSlot;
      taken[*p.oldSlot - first] = true;
    }
  }
  auto freeSlot = [&](uint32_t i) {
    if (taken[i - first]) return false;
    const uint8_t b = v_.root()[size_t{i} * kEntrySize];
    return b == kDeletedSlot || (b == kEndSlot && i >= end);
  };
  // The moved entries need runs of slots; new entries one each, deleted slots before unused.
  for (int pass = 0; pass < 2; ++pass) {
    for (Placement& p : placed_) {
      if (p.slot || (pass == 0) != p.oldSlot.has_value()) continue;
      const uint32_t need = p.oldSlot ? p.oldGroup : 1;
      std::optional<uint32_t> found;
      for (int kind = 0; kind < 2 && !found; ++kind) {
        for (uint32_t i = first; i + need <= last && !found; ++i) {
          bool run = true;
          for (uint32_t k = i; k < i + need && run; ++k) run = freeSlot(k);
          if (run && (kind == 1 || v_.root()[size_t{i} * kEntrySize] == kDeletedSlot)) found = i;
        }
      }
      if (!found) return false;
      for (uint32_t k = *found; k < *found + need; ++k) taken[k - first] = true;
      p.slot = *found + need - 1;
    }
  }
  // The unused slots taken must follow the used ones without a gap.
  uint32_t unusedTaken = 0;
  for (uint32_t i = std::max(first, end); i < last; ++i) unusedTaken += taken[i - first] ? 1 : 0;
  for (uint32_t i = std::max(first, end); i < std::max(first, end) + unusedTaken; ++i)
    if (!taken[i - first]) return false;
  if (unusedTaken > 0 && end < first) return false;
  switchSector_ = sector;
  return true;
}

std::string Commit::allocate() {
  const Layout& l = v_.layout();
  uint32_t next = 2;
  for (Placement& p : placed_) {
    const uint64_t need = (uint64_t{p.file->data.size()} + l.clusterBytes() - 1) / l.clusterBytes();
    while (p.clusters.size() < need) {
      while (next < l.clusterCount + 2 && working_.get(next) != 0) ++next;
      if (next >= l.clusterCount + 2) return "the disk is full";
      p.clusters.push_back(next++);
    }
    for (size_t i = 0; i < p.clusters.size(); ++i)
      working_.set(p.clusters[i],
                   i + 1 < p.clusters.size() ? p.clusters[i + 1] : working_.endMark());
  }
  return {};
}

// An old entry outside the switch sector is copied into it, then its old slots are marked
// deleted: stopped between the two, the file has two identical entries, the first of which
// DOS finds and the next commit removes.
bool Commit::moveEntries() {
  bool moved = false;
  for (Placement& p : placed_) {
    if (!p.oldSlot || *p.slot == *p.oldSlot) continue;
    for (uint32_t k = 0; k < p.oldGroup; ++k) {
      auto to = slot(*p.slot - k);
      const auto from = slot(*p.oldSlot - k);
      std::copy(from.begin(), from.end(), to.begin());
    }
    moved = true;
  }
  if (!moved) return true;
  if (!writeRootSector(switchSector_) || !syncStep()) return false;
  for (Placement& p : placed_) {
    if (!p.oldSlot || *p.slot == *p.oldSlot) continue;
    for (uint32_t k = 0; k < p.oldGroup; ++k) {
      slot(*p.oldSlot - k)[0] = kDeletedSlot;
      if (!writeRootSector((*p.oldSlot - k) / perSector())) return false;
    }
  }
  return syncStep();
}

bool Commit::writeData() {
  const Layout& l = v_.layout();
  for (const Placement& p : placed_) {
    const auto& data = p.file->data;
    for (size_t i = 0; i < p.clusters.size();) {
      // A run of clusters that lie one after another is one write.
      size_t run = 1;
      while (i + run < p.clusters.size() && p.clusters[i + run] == p.clusters[i] + run) ++run;
      std::vector<uint8_t> bytes(run * l.clusterBytes());
      const size_t from = i * l.clusterBytes();
      std::copy(data.begin() + static_cast<ptrdiff_t>(from),
                data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), from + bytes.size())),
                bytes.begin());
      if (!writeStep(l.clusterStart(p.clusters[i]),
                     static_cast<uint32_t>(run * l.sectorsPerCluster), bytes.data()))
        return false;
      i += run;
    }
  }
  return true;
}

// Each sector of each copy that differs from the working FAT, the first copy first.
bool Commit::writeFats() {
  const Layout& l = v_.layout();
  const auto& want = working_.bytes();
  for (uint32_t copy = 0; copy < copies_.size(); ++copy) {
    for (uint32_t s = 0; s < l.sectorsPerFat; ++s) {
      const size_t at = size_t{s} * l.bytesPerSector;
      if (std::equal(want.begin() + static_cast<ptrdiff_t>(at),
                     want.begin() + static_cast<ptrdiff_t>(at + l.bytesPerSector),
                     copies_[copy].begin() + static_cast<ptrdiff_t>(at)))
        continue;
      if (!writeStep(l.fatStart(copy) + s, 1, want.data() + at)) return false;
      std::copy_n(want.begin() + static_cast<ptrdiff_t>(at), l.bytesPerSector,
                  copies_[copy].begin() + static_cast<ptrdiff_t>(at));
    }
  }
  return syncStep();
}

// After a failure before the switch: the FAT as it was, so that no cluster is lost.
void Commit::restoreFats() {
  working_ = v_.fat();
  (void)writeFats();
}

void Commit::freeOldChains() {
  for (const Placement& p : placed_) {
    if (!p.oldSlot || p.oldCluster == 0) continue;
    if (const auto old = v_.chain(p.oldCluster))
      for (uint32_t c : *old) working_.set(c, 0);
  }
  (void)writeFats();
}

// FAT32's free-cluster count and next-free hint, where the volume keeps them.
void Commit::updateFsInfo() {
  const Layout& l = v_.layout();
  if (l.type != FatType::Fat32 || l.fsInfoSector == 0) return;
  std::vector<uint8_t> info(l.bytesPerSector);
  if (!v_.readSectors(l.fsInfoSector, 1, info.data())) return;
  auto le32 = [&](size_t at) {
    return info[at] | info[at + 1] << 8 | info[at + 2] << 16 |
           static_cast<uint32_t>(info[at + 3]) << 24;
  };
  if (le32(0) != 0x41615252 || le32(484) != 0x61417272) return;
  uint32_t free = 0, lastTaken = 2;
  for (uint32_t c = 2; c < l.clusterCount + 2; ++c) {
    if (working_.get(c) == 0) ++free;
  }
  for (const Placement& p : placed_)
    for (uint32_t c : p.clusters) lastTaken = std::max(lastTaken, c);
  auto put32 = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) info[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(488, free);
  put32(492, lastTaken + 1 < l.clusterCount + 2 ? lastTaken + 1 : 2);
  if (writeStep(l.fsInfoSector, 1, info.data())) (void)syncStep();
}

std::string Commit::run(std::span<const NewFile> files) {
  if (auto why = prepare(files); !why.empty()) return why;
  const uint32_t sectors = static_cast<uint32_t>(v_.rootSectors().size());
  // The sector that already holds an entry is tried first: then nothing moves.
  std::vector<uint32_t> order;
  for (const Placement& p : placed_)
    if (p.oldSlot) order.push_back(*p.oldSlot / perSector());
  for (uint32_t s = 0; s < sectors; ++s) order.push_back(s);
  if (std::none_of(order.begin(), order.end(), [&](uint32_t s) { return planSector(s); }))
    return placed_.size() > 1 ? "no root directory sector holds them all"
                              : "the root directory is full";
  if (auto why = allocate(); !why.empty()) return why;
  if (!moveEntries()) return "the image cannot be written";
  if (!writeData() || !writeFats()) {
    restoreFats();
    return "the image cannot be written";
  }
  // The switch: one write makes every new file the one its name finds.
  const Stamp now = stampNow();
  for (Placement& p : placed_) {
    const uint32_t first = p.clusters.empty() ? 0 : p.clusters.front();
    const auto size = static_cast<uint32_t>(p.file->data.size());
    if (p.oldSlot)
      updateEntry(slot(*p.slot), first, size, now);
    else
      fillNewEntry(slot(*p.slot), p.name, first, size, now);
  }
  if (!writeRootSector(switchSector_) || !syncStep()) {
    restoreFats();
    return "the image cannot be written";
  }
  freeOldChains();
  updateFsInfo();
  return {};
}

}  // namespace

std::string commitFiles(BlockDevice& device, int partition, std::span<const NewFile> files,
                        const std::function<void()>& afterWrite) {
  if (!device.writable()) return "the image is read-only";
  if (auto why = device.lockForWriting(); !why.empty()) return why;
  const Unlock unlock{device};
  std::string error;
  auto volume = Volume::read(device, partition, error);
  if (!volume) return error;
  if (auto why = volume->check(); !why.empty()) return "the image is damaged: " + why;
  std::vector<std::vector<uint8_t>> copies{volume->fat().bytes()};
  const Layout& l = volume->layout();
  for (uint32_t copy = 1; copy < l.fatCount; ++copy) {
    std::vector<uint8_t> bytes(size_t{l.sectorsPerFat} * l.bytesPerSector);
    if (!volume->readSectors(l.fatStart(copy), l.sectorsPerFat, bytes.data()))
      return "the image cannot be read";
    copies.push_back(std::move(bytes));
  }
  return Commit(*volume, std::move(copies), afterWrite).run(files);
}

}  // namespace fat
