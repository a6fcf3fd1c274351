// mmetool on hostile paths: directories, devices, FIFOs and read-only files given as input or
// output, a file size limit, an output that cannot be written, inputs larger than any valid
// file. Each case compares every entry of the directory afterwards with what it must be.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/editor_fixture.h"
#include "support/file_tree.h"
#include "support/menu_documents.h"
#include "support/other_user.h"

namespace {

namespace fs = std::filesystem;

// These ids serve twice: as the user the tool runs as after dropping root, and as the other owner
// of a file that root replaces.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string fixture(const std::string& name) {
  const std::vector<uint8_t> bytes = mmetest::readFixture(name);
  return {bytes.begin(), bytes.end()};
}

// The mode is set by chmod after writing, so the umask has no say in it and even a file of mode
// 0444 can be filled first.
void file(const fs::path& at, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(at, std::ios::binary) << bytes;
  ::chmod(at.c_str(), mode);
}

// AsOrdinaryUser drops root only when the tests run as root; otherwise the tool simply runs as the
// current user.
enum class Runner { AsItIs, AsOrdinaryUser, WithFileSizeLimit };

// The status is the exit code, or 128 plus the signal number when a signal ended the tool. Codes
// 120 to 123 come from the child's own setup and mean that mmetool was not started.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// mmetool (the build's, unless `program` names another) with `args` in directory `dir`;
// standard output to `stdoutPath` (a file of the scratch directory when empty), standard
// error into the scratch directory.
ToolRun runTool(const fs::path& dir, const std::vector<std::string>& args, Runner runner,
                const fs::path& scratch, std::string stdoutPath = "",
                std::string program = MME_BIN_DIR "/mmetool") {
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  // When standard output goes elsewhere, the scratch file is not written by this run and out does
  // not hold what the tool printed.
  if (stdoutPath.empty()) stdoutPath = out;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Files are opened and the directory entered while the child still has its full rights, so
    // this also works for paths the ordinary user could not reach. A relative stdoutPath would be
    // resolved before the chdir, not against dir.
    const int o = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(dir.c_str()) != 0)
      ::_exit(120);
    // The groups are dropped first and the user last, because after setuid the process no longer
    // has the right to change its groups.
    if (runner == Runner::AsOrdinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(121);
    if (runner == Runner::WithFileSizeLimit) {
      // The limit of 64 bytes survives execv and holds for every regular file the tool writes,
      // including the one that receives standard error, so its message must fit too. Crossing it
      // raises SIGXFSZ, whose default action would end the tool by a signal instead of the
      // expected status 1.
      const rlimit limit{64, 64};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
    }
    std::vector<std::string> all{std::move(program)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    // The loop must take references: argv points into the strings of all, which stay put until
    // execv, while pointers into copies would dangle.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(123);
  }
  // Waiting first ensures that both output files are complete before they are read.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream o(out, std::ios::binary), e(err, std::ios::binary);
  run.out.assign(std::istreambuf_iterator<char>(o), {});
  run.err.assign(std::istreambuf_iterator<char>(e), {});
  return run;
}

// The fields after written have defaults, so an entry in the table names them only when it
// differs; being positional, it must then give those before it as well.
struct ToolCase {
  const char* name;
  // Creates the entries of the still empty directory; the tool runs there, so args can use plain
  // relative names.
  std::function<void(const fs::path& dir)> plant;
  std::vector<std::string> args;
  int status;
  const char* message;  // found in standard error
  // Entries the command writes and their bytes; every other entry stays as it was.
  std::map<std::string, std::string> written;
  Runner runner = Runner::AsItIs;
  bool needsRoot = false;
  const char* stdoutTo = "";  // a path for standard output instead of a scratch file
};

TEST(MmetoolFilesTest, OutputsAreReplacedWholeOrNotAtAll) {
  // The two fixtures belong together: compiling the text must give exactly the bytes of the image.
  const std::string text = fixture("example.TMT"), image = fixture("example.TMU");
  auto menu = [&](const fs::path& d) { file(d / "MENU.TMT", text); };
  // An empty written means that the directory must come out unchanged, even after a success such
  // as -o -. The plant functions hold references to text, image and menu, which therefore have to
  // outlive the table.
  const ToolCase cases[] = {
      {"a directory as the input of compile",
       [](const fs::path& d) { fs::create_directory(d / "DIR.TMT"); },
       {"compile", "DIR.TMT"},
       1,
       "Disk I/O Error ( Cannot Open ~.TMT File )",
       {}},
      {"a directory as the input of format",
       [](const fs::path& d) { fs::create_directory(d / "DIR.TMT"); },
       {"format", "DIR.TMT"},
       1,
       "Disk I/O Error ( Cannot Open ~.TMT File )",
       {}},
      {"a directory as the input of dump",
       [](const fs::path& d) { fs::create_directory(d / "DIR.TMU"); },
       {"dump", "DIR.TMU"},
       1,
       "cannot open (Is a directory)",
       {}},
      {"an empty directory as -o",
       [&](const fs::path& d) { menu(d), fs::create_directory(d / "out"); },
       {"compile", "-o", "out", "MENU.TMT"},
       1,
       "out: cannot write (not a regular file)",
       {}},
      {"an empty directory where the image goes",
       [&](const fs::path& d) { menu(d), fs::create_directory(d / "MENU.TMU"); },
       {"compile", "MENU.TMT"},
       1,
       "cannot write (not a regular file)",
       {}},
      {"a FIFO as -o",
       [&](const fs::path& d) { menu(d), ::mkfifo((d / "pipe").c_str(), 0644); },
       {"format", "-o", "pipe", "MENU.TMT"},
       1,
       "cannot write (not a regular file)",
       {}},
      {"a copy of /dev/full as -o",
       [&](const fs::path& d) {
         // Creating a device node takes root, so this entry sets needsRoot. The node must still be
         // a device afterwards and not have been replaced by an image.
         menu(d);
         ::mknod((d / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7));
       },
       {"compile", "-o", "full", "MENU.TMT"},
       1,
       "cannot write (not a regular file)",
       {},
       Runner::AsItIs,
       true},
      {"a read-only image",
       [&](const fs::path& d) { menu(d), file(d / "MENU.TMU", "old image", 0444); },
       {"compile", "MENU.TMT"},
       1,
       "cannot write (read-only)",
       {}},
      {"root's image of mode 0644, compiled by an ordinary user",
       [&](const fs::path& d) { menu(d), file(d / "MENU.TMU", "old image", 0644); },
       {"compile", "MENU.TMT"},
       1,
       "cannot write (read-only)",
       {},
       Runner::AsOrdinaryUser,
       true},
      {"a file size limit",
       [&](const fs::path& d) { menu(d), file(d / "MENU.TMU", "old image"); },
       {"compile", "MENU.TMT"},
       1,
       "cannot write (File too large)",
       {},
       Runner::WithFileSizeLimit},
      {"a replaced image keeps its mode",
       [&](const fs::path& d) { menu(d), file(d / "MENU.TMU", "old image", 0640); },
       {"compile", "MENU.TMT"},
       0,
       "",
       {{"MENU.TMU", image}}},
      {"-o - is standard output", menu, {"compile", "-o", "-", "MENU.TMT"}, 0, "", {}},
      {"dump to a full standard output",
       [&](const fs::path& d) { file(d / "MENU.TMU", image); },
       {"dump", "MENU.TMU"},
       1,
       "standard output: cannot write",
       {},
       Runner::AsItIs,
       false,
       "/dev/full"},
      {"format to a full standard output",
       menu,
       {"format", "MENU.TMT"},
       1,
       "standard output: cannot write",
       {},
       Runner::AsItIs,
       false,
       "/dev/full"},
      {"check to a full standard output: trouble, not a finding",
       [&](const fs::path& d) { file(d / "MENU.TMT", std::string("LF\n") + text); },
       {"check", "MENU.TMT"},
       2,
       "standard output: cannot write",
       {},
       Runner::AsItIs,
       false,
       "/dev/full"},
      {"compile -o - to a full standard output",
       menu,
       {"compile", "-o", "-", "MENU.TMT"},
       1,
       "standard output: cannot write",
       {},
       Runner::AsItIs,
       false,
       "/dev/full"},
      {"compile of a text file named as its image",
       [&](const fs::path& d) { file(d / "MENU.TMU", text); },
       {"compile", "MENU.TMU"},
       1,
       "MENU.TMU: compile would write over its own input",
       {}},
      {"format -o a second name of the input",
       [&](const fs::path& d) { menu(d), fs::create_hard_link(d / "MENU.TMT", d / "SAME.TMT"); },
       {"format", "-o", "SAME.TMT", "MENU.TMT"},
       1,
       "format would write over its own input",
       {}},
      {"export -o a link to the input",
       [&](const fs::path& d) { menu(d), fs::create_symlink("MENU.TMT", d / "menu.mms"); },
       {"export", "-o", "menu.mms", "MENU.TMT"},
       1,
       "export would write over its own input",
       {}},
      {"import -o the input by another path",
       [&](const fs::path& d) { file(d / "menu.mms", fixture("example.mms")); },
       {"import", "-o", "./menu.mms", "menu.mms"},
       1,
       "import would write over its own input",
       {}},
      {"decompile -o the input",
       [&](const fs::path& d) { file(d / "MENU.TMU", image); },
       {"decompile", "-o", "MENU.TMU", "MENU.TMU"},
       1,
       "decompile would write over its own input",
       {}},
      {"an output name over the system's limit",
       menu,
       {"compile", "-o", std::string(256, 'n'), "MENU.TMT"},
       1,
       "cannot write (File name too long)",
       {}},
      {"dump of /dev/zero",
       [](const fs::path&) {},
       {"dump", "/dev/zero"},
       1,
       "too large (over 65535 bytes",
       {}},
      {"format of /dev/zero",
       [](const fs::path&) {},
       {"format", "/dev/zero"},
       1,
       "too large (over 1048576 bytes",
       {}},
      {"an image over 64K",
       [&](const fs::path& d) { file(d / "BIG.TMU", image + std::string(65536, '\0')); },
       {"dump", "BIG.TMU"},
       1,
       "too large (over 65535 bytes",
       {}},
      {"a text file over the limit",
       [&](const fs::path& d) {
         // The padding alone is as long as the limit of 1048576 bytes, so together with the text
         // the file is over it.
         file(d / "BIG.TMT", text + std::string(mme::kMaxTextFileSize, ' '));
       },
       {"compile", "BIG.TMT"},
       1,
       "too large (over 1048576 bytes",
       {}},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root) {
      std::cout << "skipped \"" << c.name << "\": it needs root\n";
      continue;
    }
    // The ordinary user runs a copy it can reach: the build tree may be closed to it. It is
    // given the directories by their relative names (the child enters them as root).
    const bool dropsRoot = c.runner == Runner::AsOrdinaryUser && root;
    // Declared outside the block below because the copy has to exist until the tool has finished.
    std::optional<mmetest::ReachableCopy> copy;
    if (dropsRoot) {
      copy.emplace(MME_BIN_DIR "/mmetool");
      if (copy->path().empty()) {
        std::cout << "skipped \"" << c.name << "\": " << copy->problem() << "\n";
        continue;
      }
    }
    mmetest::TempDir dir, scratch;
    c.plant(dir.path());
    // With the directory open to everyone, the ordinary user could create and rename entries in
    // it. A refusal must therefore come from the image file's own mode.
    if (dropsRoot) {
      ::chmod(dir.path().c_str(), 0777);
      ::chmod(scratch.path().c_str(), 0777);
    }
    // Taken after planting and the chmod calls, so a difference later on can only come from the
    // command.
    const auto before = mmetest::snapshot(dir.path());
    const ToolRun run = runTool(dir.path(), c.args, c.runner, scratch.path(), c.stdoutTo,
                                copy ? copy->path().string() : MME_BIN_DIR "/mmetool");
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty message is found in any text, so successful cases pass here whatever standard error
    // holds.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A failed command must not have printed part of a result. Cases that send standard output
    // elsewhere are left out, as run.out does not hold it.
    if (c.status != 0 && std::string(c.stdoutTo).empty()) {
      EXPECT_EQ(run.out, "");
    }
    auto expected = before;
    // Only the content is exchanged; the rest of the entry stays as recorded before the run.
    for (const auto& [path, bytes] : c.written) expected[path].content = bytes;
    mmetest::expectSameTree(expected, mmetest::snapshot(dir.path()));
  }
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. With a umask
// of 022 a new file gets 0666 & ~022 = 0644.
mode_t createdMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new output whose name is as long as the system allows, beside the input: the temporary
// file beside it has a short name of its own.
TEST(MmetoolFilesTest, AnOutputNameOfTheSystemsLongestIsWritten) {
  mmetest::TempDir dir, scratch;
  file(dir.path() / "MENU.TMT", fixture("example.TMT"));
  // Linux file systems commonly allow 255 bytes in a name. A temporary name made by adding a
  // suffix to the output's name would go over that at 255 and, with more than five characters, at
  // 250 as well.
  for (const size_t length : {250u, 255u}) {
    const std::string name(length, 'n');
    const ToolRun run =
        runTool(dir.path(), {"compile", "-o", name, "MENU.TMT"}, Runner::AsItIs, scratch.path());
    // Both runs share the directory, which in the end must hold three entries: the input and the
    // two outputs.
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    EXPECT_EQ(dir.read(name), fixture("example.TMU")) << length;
  }
  // Nothing else was left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// The owner and mode a replaced output keeps are the entry's own: a link passes on nothing
// of its target, and root never takes another user's file as the model of its own.
TEST(MmetoolFilesTest, AReplacedOutputTakesOnlyItsOwnEntrysOwnerAndMode) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    bool otherOwner;  // the entry replaced belongs to another user (root only)
    bool link;        // the output is a link to that file
    mode_t mode;      // of the file replaced, or the link's target
    mode_t expected;  // of the output afterwards
  };
  // Only the user's own plain file passes on its mode. In the other cases the output is treated as
  // new and gets the mode that the umask leaves, even though the old file had 0600 or 0666.
  const Case cases[] = {
      {"a link to a file of mode 0600", false, true, 0600, createdMode()},
      {"the user's own file of mode 0640", false, false, 0640, 0640},
      {"another user's file of mode 0666, replaced by root", true, false, 0666, createdMode()},
      {"a link to another user's file of mode 0666, replaced by root", true, true, 0666,
       createdMode()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && !root) {
      std::cout << "skipped \"" << c.name << "\": it needs root\n";
      continue;
    }
    mmetest::TempDir dir, scratch;
    file(dir.path() / "MENU.TMT", fixture("example.TMT"));
    // For a link the file with the given mode is the target and OUT.TMU is made below; otherwise
    // the file is the output itself.
    const fs::path model = dir.path() / (c.link ? "target" : "OUT.TMU");
    file(model, "old", c.mode);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(model.c_str(), kNobody, kNoGroup), 0);
    }
    // The relative target is resolved from the link's own directory, so it means the file beside
    // it.
    if (c.link) fs::create_symlink("target", dir.path() / "OUT.TMU");
    const ToolRun run = runTool(dir.path(), {"compile", "-o", "OUT.TMU", "MENU.TMT"},
                                Runner::AsItIs, scratch.path());
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st {};
    // lstat does not follow links: had the tool written through the link, the entry would still be
    // a link and the next check would fail.
    ASSERT_EQ(::lstat((dir.path() / "OUT.TMU").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the permission, set-id and sticky bits and removes the file type.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    // In the cases with another owner this must be root and not kNobody, so the old owner was not
    // carried over.
    EXPECT_EQ(st.st_uid, ::geteuid());
    if (c.link) {
      EXPECT_EQ(dir.read("target"), "old") << "the link's target is left as it was";
    }
  }
}

TEST(MmetoolFilesTest, DashAsOutputWritesTheImageToStandardOutput) {
  mmetest::TempDir dir, scratch;
  file(dir.path() / "MENU.TMT", fixture("example.TMT"));
  const ToolRun run =
      runTool(dir.path(), {"compile", "-o", "-", "MENU.TMT"}, Runner::AsItIs, scratch.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The table above runs the same command but looks only at the directory and status; here the
  // bytes on standard output must be the image and nothing else.
  EXPECT_EQ(run.out, fixture("example.TMU"));
}

// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the streams mmetool was given,
// written as they are, and the entries stay what they are. The case runs as root in a mount
// namespace of its own with a /dev of its own, so that a fault replaces nothing of the
// system's.
TEST(MmetoolFilesTest, StreamNamesAsOutputAreTheOpenStreams) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: a /dev of its own needs root";
  struct Case {
    const char* output;
    const char* receives;  // "stdout", "stderr", or "" when refused
  };
  const Case cases[] = {
      {"/dev/stdout", "stdout"}, {"/dev/stderr", "stderr"},     {"/dev/fd/1", "stdout"},
      {"/dev/fd/2", "stderr"},   {"/proc/self/fd/1", "stdout"}, {"/dev/fd/9", ""},  // not open
  };
  mmetest::TempDir dir, scratch;
  file(dir.path() / "MENU.TMT", fixture("example.TMT"));
  const std::string image = fixture("example.TMU");
  // Expectations that fail in a forked child do not reach the parent's test result, so the child
  // writes its findings to this file and the parent reads them.
  const fs::path report = scratch.path() / "report";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The new namespace comes first, and its mounts are made private before /dev is covered; with
    // shared propagation the tmpfs would also appear over the system's /dev. Status 3 tells the
    // parent that this could not be set up.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("mmetest", "/dev", "tmpfs", 0, "mode=0755") != 0)
      ::_exit(3);
    // The fresh /dev is empty, so the usual links into /proc are made by hand. They lead to the
    // descriptors of whichever process opens them.
    const fs::path links[][2] = {{"/dev/stdout", "/proc/self/fd/1"},
                                 {"/dev/stderr", "/proc/self/fd/2"},
                                 {"/dev/fd", "/proc/self/fd"}};
    for (const auto& [at, to] : links) fs::create_symlink(to, at);
    std::string faults;
    for (const Case& c : cases) {
      // The tool is forked from this child and inherits its namespace, so it sees the private
      // /dev.
      const ToolRun run = runTool(dir.path(), {"compile", "-o", c.output, "MENU.TMT"},
                                  Runner::AsItIs, scratch.path());
      const std::string what = c.output + std::string(": ");
      const std::string got = std::string(c.receives) == "stderr" ? run.err : run.out;
      // The stream must equal the image byte for byte, so when the image goes to standard error no
      // message may be mixed into it.
      if (*c.receives != '\0' && (run.status != 0 || got != image))
        faults += what + "status " + std::to_string(run.status) + ", " +
                  std::to_string(got.size()) + " bytes, " + run.err + "\n";
      // Descriptor 9 is expected to be closed in the tool, so the name must be refused with status
      // 1 and nothing on standard output.
      if (*c.receives == '\0' &&
          (run.status != 1 || !run.out.empty() ||
           run.err.find("cannot write (Bad file descriptor)") == std::string::npos))
        faults += what + "not refused: " + run.err + "\n";
      // With an error code, read_symlink returns an empty path instead of throwing when the entry
      // is no link. That differs from the expected target and so becomes a line in the report.
      std::error_code ec;
      for (const auto& [at, to] : links)
        if (fs::read_symlink(at, ec) != to) faults += what + at.string() + " is no longer a link\n";
      // The three entries are the links made above; a temporary file left beside them would raise
      // the count.
      if (std::distance(fs::directory_iterator("/dev"), {}) != 3) faults += what + "/dev grew\n";
    }
    // The unnamed stream is closed at the end of this statement, so the report is complete before
    // _exit. _exit runs no destructors, so dir and scratch are left to the parent, which still
    // needs them.
    std::ofstream(report) << faults;
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "skipped: no mount namespace can be made here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(report);
  // An empty report means no findings; comparing the text itself makes the findings appear in the
  // failure output. The status check before it ensures that the child came to its end.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
  EXPECT_EQ(dir.read("MENU.TMT"), fixture("example.TMT"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "nothing written beside";
}

// The limit stands far above the text of every document whose image can be saved: here one
// as heavy in text as a 64K image allows (menus of 20 options, each with its own mouse state
// and a follow action, titles of 25 characters).
TEST(MmetoolFilesTest, TheTextOfTheLargestSavableDocumentStaysWellBelowTheLimit) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  size_t largestText = 0;
  // Has no bound of its own: each round adds a full menu until the image no longer fits.
  for (int menus = 1;; ++menus) {
    // The last record is the empty one at the end of the list; it is filled here, and appendMenu()
    // adds the next empty one.
    mme::PopupMenu* menu = doc.menus.last;
    // Counting from 10001 keeps five digits, so each title is different and has 5 + 5 + 15 = 25
    // characters.
    mme::setTitle(menu->title,
                  ("Menu " + std::to_string(10000 + menus) + " with a long ti").c_str());
    mme::appendMenu(doc);
    mme::MenuOption* option = menu->firstOption;
    for (int o = 0; o < mme::kMaxOptions; ++o) {
      mme::setTitle(option->title, "An option of 25 letters..");
      option->followTarget = mme::Target(menu);
      option->followKind = '1';
      for (auto& t : option->mouseState.targets) t = mme::Target(doc.macros.first);
      // The lowest 16-bit value is also the longest in decimal text, six characters with its sign.
      option->mouseState.xSensitivity = -32768;
      option->mouseState.ySensitivity = -32768;
      // The options follow the same pattern: the record just filled gets an empty successor,
      // linked both ways, and optionCount does not include that last one.
      option->next = new mme::MenuOption{};
      option->next->prev = option;
      option = option->next;
      ++menu->optionCount;
    }
    // The test comes before the measurement, so largestText belongs to the last document that
    // still fitted.
    if (mme::layoutImage(doc) > mme::kMaxImageSize) break;
    largestText = mme::menuTextBytes(doc).size();
  }
  // If even one menu were too large, the size would stay 0 and the next check would pass without
  // having measured anything.
  EXPECT_GT(largestText, 0u);
  // A factor of four below 1048576 means that the text must stay under 262144 bytes.
  EXPECT_LT(largestText * 4, mme::kMaxTextFileSize) << largestText;
}

}  // namespace
