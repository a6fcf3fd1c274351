// The save on a host directory that others share: planted links and FIFOs, host names that
// differ only in case, read-only files, modes, a file size limit. Each case runs the editor in
// a child process (as an ordinary user where it needs one) and then compares every entry
// inside and outside the drive's directory with what it must be.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/file_tree.h"
#include "support/other_user.h"
#include "support/staged_save.h"
#include "term/signal_shield.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAbortSave = "Disk I/O Error, Abort Save";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

enum class Runner { AsItIs, AsOrdinaryUser, WithFileSizeLimit };

// Saves the initial document under `typed` on drive C: mapped to `drive`, in a child
// process; the messages of status zone 1 at each pause, one a line.
std::string saveInChild(const fs::path& drive, const std::string& typed, Runner runner) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::umask(022);
    if (runner == Runner::AsOrdinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    if (runner == Runner::WithFileSizeLimit) {
      const rlimit limit{64, 64};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    }
    std::string messages;
    {
      pc::ScriptedHost host;
      pc::Machine machine{host};
      machine.disk.mapDrive(2, drive);
      mme::Editor editor{machine};
      host.onPause = [&](pc::Machine& m) {
        messages += mmetest::trimRight(mmetest::rowText(m, 24, 9, 42)) + "\n";
      };
      host.clickAt(58, 1).clickAt(61, 4).type(typed).keys({13}).click(pc::Button::Left);
      try {
        if (mme::startUp(editor)) mme::runMainLoop(editor);
      } catch (const pc::PowerOff&) {
      }
    }
    (void)!::write(fds[1], messages.data(), messages.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string messages;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) messages.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child ended with status " + std::to_string(status);
  return messages;
}

void link(const fs::path& at, const fs::path& to) {
  fs::create_symlink(to, at);
}

void fifo(const fs::path& at) {
  ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
}

void file(const fs::path& at, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(at, std::ios::binary) << bytes;
  ::chmod(at.c_str(), mode);
}

struct SaveCase {
  const char* name;
  // Fills the drive's directory and the one beside it.
  std::function<void(const fs::path& drive, const fs::path& outside)> plant;
  const char* typed;
  std::vector<std::string> messages;  // none: saved
  // The entries (relative to the root) that the save writes, 'I' for the image, 'T' for the
  // text file, and the mode each then has. Every other entry stays exactly as it was.
  std::map<std::string, std::pair<char, mode_t>> written;
  Runner runner = Runner::AsItIs;
  bool needsRoot = false;
};

TEST(SaveSafetyTest, TheSaveTouchesOnlyTheFilesItsNameFinds) {
  const SaveCase cases[] = {
      {"links planted at the temporary names, pointing outside",
       [](const fs::path& d, const fs::path& o) {
         file(o / "victim", "outside");
         for (const char* name : {"~MMESAVE.$MU", "~MMESAVE.$MT", ".mmesave-0.tmp"})
           link(d / name, o / "victim");
         link(d / ".mmesave-1.tmp", o / "created");  // dangling
         link(d / ".mmesave-2.tmp", o / "created2");
       },
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0644}}, {"drive/MENU.TMT", {'T', 0644}}}},
      {"FIFOs at the temporary names",
       [](const fs::path& d, const fs::path&) {
         for (const char* name :
              {"~MMESAVE.$MU", "~MMESAVE.$MT", ".mmesave-0.tmp", ".mmesave-1.tmp"})
           fifo(d / name);
       },
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0644}}, {"drive/MENU.TMT", {'T', 0644}}}},
      {"host names differing only in case",
       [](const fs::path& d, const fs::path&) {
         file(d / "old.tmt", "lower text");
         file(d / "OLD.TMT", "upper text");
         file(d / "old.tmu", "lower image");
         file(d / "OLD.TMU", "upper image");
       },
       "old",
       {},
       {{"drive/OLD.TMU", {'I', 0644}}, {"drive/OLD.TMT", {'T', 0644}}}},
      {"a mixed-case host name is kept",
       [](const fs::path& d, const fs::path&) {
         file(d / "mixed.tmt", "text");
         file(d / "Mixed.TMU", "image");
       },
       "mixed",
       {},
       {{"drive/Mixed.TMU", {'I', 0644}}, {"drive/mixed.tmt", {'T', 0644}}}},
      {"modes 0640 and 0600 are kept",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text", 0640);
         file(d / "MENU.TMU", "image", 0600);
       },
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0600}}, {"drive/MENU.TMT", {'T', 0640}}}},
      {"an image without write bits",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text");
         file(d / "MENU.TMU", "image", 0444);
       },
       "menu",
       {"File Open Error (~.TMU)", kAbortSave},
       {}},
      {"a text file without write bits",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text", 0444);
         file(d / "MENU.TMU", "image");
       },
       "menu",
       {"File Open Error (~.TMT)", kAbortSave},
       {}},
      {"root's files of mode 0444, saved by an ordinary user",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text", 0444);
         file(d / "MENU.TMU", "image", 0444);
       },
       "menu",
       {"File Open Error (~.TMU)", kAbortSave},
       {},
       Runner::AsOrdinaryUser,
       true},
      {"root's text file of mode 0644, saved by an ordinary user",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text", 0644);
         file(d / "MENU.TMU", "image", 0666);
       },
       "menu",
       {"File Open Error (~.TMT)", kAbortSave},
       {},
       Runner::AsOrdinaryUser,
       true},
      {"a new save by an ordinary user",
       [](const fs::path&, const fs::path&) {},
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0644}}, {"drive/MENU.TMT", {'T', 0644}}},
       Runner::AsOrdinaryUser},
      {"a file size limit",
       [](const fs::path& d, const fs::path&) {
         file(d / "MENU.TMT", "text");
         file(d / "MENU.TMU", "image");
       },
       "menu",
       {kAbortSave},
       {},
       Runner::WithFileSizeLimit},
      {"a directory where the image goes",
       [](const fs::path& d, const fs::path&) {
         fs::create_directory(d / "MENU.TMU");
         file(d / "MENU.TMT", "text");
       },
       "menu",
       {"File Open Error (~.TMU)", kAbortSave},
       {}},
      {"a FIFO where the image goes",
       [](const fs::path& d, const fs::path&) { fifo(d / "menu.tmu"); },
       "menu",
       {"File Open Error (~.TMU)", kAbortSave},
       {}},
      // The link itself is replaced; its target's mode is not the new file's.
      {"a link to a file outside, under the save's own name",
       [](const fs::path& d, const fs::path& o) {
         file(o / "own.tmt", "outside text", 0640);
         link(d / "MENU.TMT", o / "own.tmt");
       },
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0644}}, {"drive/MENU.TMT", {'T', 0644}}}},
      {"a link planted by another user, to that user's file of mode 0666",
       [](const fs::path& d, const fs::path& o) {
         file(o / "theirs", "outside text", 0666);
         ::lchown((o / "theirs").c_str(), kNobody, kNoGroup);
         link(d / "OLD.TMT", o / "theirs");
         ::lchown((d / "OLD.TMT").c_str(), kNobody, kNoGroup);
       },
       "old",
       {},
       {{"drive/OLD.TMU", {'I', 0644}}, {"drive/OLD.TMT", {'T', 0644}}},
       Runner::AsItIs,
       true},
      {"a case twin of another user's beside the user's own file",
       [](const fs::path& d, const fs::path&) {
         file(d / "MINE.TMT", "another user's text", 0666);
         ::chown((d / "MINE.TMT").c_str(), kNobody, kNoGroup);
         file(d / "mine.tmt", "the user's text");
       },
       "mine",
       {},
       {{"drive/MINE.TMU", {'I', 0644}}, {"drive/mine.tmt", {'T', 0644}}},
       Runner::AsItIs,
       true},
      {"leftovers of a save that was killed",
       [](const fs::path& d, const fs::path&) {
         file(d / ".mmesave-0.tmp", "a new text never put in place");
         file(d / ".mmesave-0.old", "an old text moved aside");
         file(d / "MENU.TMT", "text");
       },
       "menu",
       {},
       {{"drive/MENU.TMU", {'I', 0644}}, {"drive/MENU.TMT", {'T', 0644}}}},
  };
  const mmetest::SavedPair saved = mmetest::initialDocumentFiles();
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root) {
      std::cout << "skipped \"" << c.name << "\": it needs root to own the files\n";
      continue;
    }
    mmetest::TempDir tree;
    const fs::path drive = tree.path() / "drive", outside = tree.path() / "outside";
    fs::create_directory(drive);
    fs::create_directory(outside);
    c.plant(drive, outside);
    if (c.runner == Runner::AsOrdinaryUser && root) {
      ::chmod(tree.path().c_str(), 0755);
      ::chmod(drive.c_str(), 0777);
      // The editor names the drive by its full path, which the temporary directory may close.
      if (const auto why = mmetest::whyOthersCannotReach(drive)) {
        std::cout << "skipped \"" << c.name << "\": " << *why << "\n";
        continue;
      }
    }
    const auto before = mmetest::snapshot(tree.path());

    std::string expectedMessages;
    for (const std::string& m : c.messages) expectedMessages += m + "\n";
    EXPECT_EQ(saveInChild(drive, c.typed, c.runner), expectedMessages);

    auto expected = before;
    for (const auto& [path, what] : c.written) {
      mmetest::TreeEntry& e = expected[path];
      const bool replaced = before.count(path) && before.at(path).kind == 'f';
      e.kind = 'f';
      e.content = what.first == 'I' ? saved.image : saved.text;
      e.mode = what.second;
      if (!replaced) {
        const bool dropped = c.runner == Runner::AsOrdinaryUser && root;
        e.uid = dropped ? kNobody : ::geteuid();
        e.gid = dropped ? kNoGroup : ::getegid();
      }
    }
    mmetest::expectSameTree(expected, mmetest::snapshot(tree.path()));
  }
}

// Owner and group stay those of the file replaced, for a user allowed to set them; but root
// never takes another user's file as the model of its own: that save writes root's file,
// 0666 less the umask.
TEST(SaveSafetyTest, AReplacedFileKeepsItsOwnerAndGroupWhereAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    uid_t expectedOwner;
    gid_t expectedGroup;
    mode_t expectedMode;
  };
  const Case cases[] = {
      {"root's own files of another group", 0, 4321, 0, 4321, 0664},
      {"another user's files", 1234, 4321, 0, ::getegid(), 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mmetest::TempDir tree;
    for (const char* name : {"MENU.TMT", "MENU.TMU"}) {
      file(tree.path() / name, "old", 0664);
      ASSERT_EQ(::chown((tree.path() / name).c_str(), c.owner, c.group), 0);
    }
    EXPECT_EQ(saveInChild(tree.path(), "menu", Runner::AsItIs), "");
    for (const char* name : {"MENU.TMT", "MENU.TMU"}) {
      struct stat st {};
      ASSERT_EQ(::lstat((tree.path() / name).c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, c.expectedOwner) << name;
      EXPECT_EQ(st.st_gid, c.expectedGroup) << name;
      EXPECT_EQ(st.st_mode & 07777, c.expectedMode) << name;
    }
  }
}

// SIGTERM (as a closed terminal window's SIGHUP) at each step of a commit: with the terminal
// host's shield the signal lands after the commit, and both new files stand in place with
// nothing left beside them. Without it, the same signal cuts the commit in two: the hook
// does land inside the window.
TEST(SaveSafetyTest, ASignalDuringTheCommitLandsAfterIt) {
  for (const bool shielded : {true, false}) {
    // Every step of the commit but its last, after which there is nothing left to cut: two
    // files synced, two moved aside, two put in place, the folder synced, an old file removed.
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE(std::string(shielded ? "shielded" : "unshielded") + ", step " +
                   std::to_string(step));
      mmetest::TempDir dir;
      file(dir.path() / "A.TMU", "old image");
      file(dir.path() / "A.TMT", "old text");
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::signal(SIGTERM, SIG_DFL);
        pc::Disk disk;
        term::SignalShield shield;
        disk.mapDrive(2, dir.path());
        if (shielded) disk.setSaveShield(&shield);
        const auto handles = mmetest::stageNewFiles(disk);
        int steps = 0;
        disk.onCommitStep([&](const pc::CommitStep&) {
          if (steps++ == step) ::kill(::getpid(), SIGTERM);
        });
        disk.commitReplacements(handles);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      const mmetest::FileTree after = mmetest::snapshot(dir.path());
      const bool whole = after.size() == 2 && after.count("A.TMU") && after.count("A.TMT") &&
                         after.at("A.TMU").content == "new image" &&
                         after.at("A.TMT").content == "new text";
      EXPECT_EQ(whole, shielded);
    }
  }
}

}  // namespace
