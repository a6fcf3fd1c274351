// A power cut after a save, for real: an ext4 image on a loop device, saved to through the
// editor, then shut down as a power cut leaves it (the journal not flushed) and mounted
// again. Needs root, loop devices and mkfs.ext4; it runs in a mount namespace of its own, so
// that nothing stays mounted whatever happens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/editor_fixture.h"
#include "support/file_tree.h"
#include "support/staged_save.h"

namespace {

namespace fs = std::filesystem;

// The file system's own request to stop as at a power cut: EXT4_IOC_SHUTDOWN with
// EXT4_GOING_FLAGS_NOLOGFLUSH, what the journal holds kept and nothing more written.
constexpr unsigned long kExt4Shutdown = _IOR('X', 125, uint32_t);
constexpr uint32_t kGoingNoLogFlush = 2;

// Longer than the journal's commit interval of the mount (commit=1): the renames of the save
// are in the journal by then, while delayed allocation alone would not yet have written the
// files' data.
constexpr auto kAfterTheSave = std::chrono::milliseconds(2500);

// Exit statuses of the child that say why it could not run the case.
constexpr int kNoNamespace = 3;
constexpr int kNoMount = 4;

bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The editor saves its initial document as MENU on drive C:, the folder `drive`.
void saveThroughTheEditor(const fs::path& drive) {
  pc::ScriptedHost host;
  pc::Machine machine{host};
  machine.disk.mapDrive(2, drive);
  mme::Editor editor{machine};
  host.clickAt(58, 1).clickAt(61, 4).type("menu").keys({13}).click(pc::Button::Left);
  try {
    if (mme::startUp(editor)) mme::runMainLoop(editor);
  } catch (const pc::PowerOff&) {
  }
}

// In the child, in its own mount namespace: the old pair written and on the disk, the save,
// the power cut, and what the image holds once mounted again, written to `out`.
[[noreturn]] void saveAndCutThePower(const fs::path& image, const fs::path& mount,
                                     const fs::path& out) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    ::_exit(kNoNamespace);
  const std::string mountCommand =
      "mount -t ext4 -o loop,commit=1 '" + image.string() + "' '" + mount.string() + "'";
  if (!run(mountCommand)) ::_exit(kNoMount);
  writeFile(mount / "MENU.TMU", "the old image, saved long ago");
  writeFile(mount / "MENU.TMT", "the old text, saved long ago");
  ::sync();
  saveThroughTheEditor(mount);
  std::this_thread::sleep_for(kAfterTheSave);
  const int fd = ::open(mount.c_str(), O_RDONLY | O_DIRECTORY);
  uint32_t flags = kGoingNoLogFlush;
  if (fd < 0 || ::ioctl(fd, kExt4Shutdown, &flags) != 0) ::_exit(kNoMount);
  ::close(fd);
  if (::umount2(mount.c_str(), 0) != 0 || !run(mountCommand)) ::_exit(kNoMount);
  const mmetest::FileTree after = mmetest::snapshot(mount);
  std::ofstream listing(out, std::ios::binary);
  for (const auto& [name, entry] : after)
    if (name.rfind("lost+found", 0) != 0) listing << name << " " << entry.content.size() << "\n";
  listing.close();
  if (after.count("MENU.TMU")) writeFile(out.string() + ".TMU", after.at("MENU.TMU").content);
  if (after.count("MENU.TMT")) writeFile(out.string() + ".TMT", after.at("MENU.TMT").content);
  ::umount2(mount.c_str(), 0);
  ::_exit(0);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A save that returned is on the disk: after the cut, both new files stand whole under their
// names, and nothing of the save is left beside them.
TEST(SavePowerCutTest, AfterASaveThePowerCutKeepsTheNewPairWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: a loop-mounted ext4 image needs root";
  if (!fs::exists("/dev/loop-control") || !run("command -v mkfs.ext4"))
    GTEST_SKIP() << "skipped: no loop devices or no mkfs.ext4 (e2fsprogs) here";
  mmetest::TempDir dir;
  const fs::path image = dir.path() / "drive.img", mount = dir.path() / "drive";
  const fs::path out = dir.path() / "after";
  fs::create_directory(mount);
  {
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 16 << 20);
  }
  ASSERT_TRUE(run("mkfs.ext4 -q -F '" + image.string() + "'"));
  const pid_t pid = ::fork();
  if (pid == 0) saveAndCutThePower(image, mount, out);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == kNoNamespace)
    GTEST_SKIP() << "skipped: no mount namespace of its own can be made here";
  if (WEXITSTATUS(status) == kNoMount)
    GTEST_SKIP() << "skipped: the ext4 image cannot be loop-mounted or shut down here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const mmetest::SavedPair saved = mmetest::initialDocumentFiles();
  EXPECT_EQ(readFile(out), "MENU.TMT " + std::to_string(saved.text.size()) + "\nMENU.TMU " +
                               std::to_string(saved.image.size()) + "\n");
  EXPECT_EQ(readFile(out.string() + ".TMU"), saved.image);
  EXPECT_EQ(readFile(out.string() + ".TMT"), saved.text);
}

}  // namespace
