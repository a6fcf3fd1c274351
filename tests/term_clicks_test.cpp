// mme on a pseudo-terminal: clicks act where the terminal reports them or not at all, the
// editor is held while hidden, Ctrl+C twice ends it, messages stand until read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "support/example_ui.h"
#include "support/pty_session.h"

namespace {

using mmetest::fileBytes;
using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

constexpr int kRight = 2;
const std::string kCtrlC = "\x03";
const std::string kEndNotice =
    "Press Ctrl+C again to end mme; changes since the last save are lost";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = fileBytes(entry.path());
  return files;
}

// The example's session, and the steps these cases add.
class Ui : public mmetest::ExampleUi {
 public:
  void openTitleEntry() {
    send(sgrMove(20, 4));
    waitZone1("Add a New Menu");
    clickAt(20, 4);
    waitText(6, 20, "║ Add New Menu ║");
    clickAt(24, 6);
    waitText(7, 25, "╔═══Menu═══╗");
  }
};

struct ClickCase {
  const char* name;
  std::function<void(Ui&)> script;
  bool ends = false;  // mme ends with status 130
};

void PrintTo(const ClickCase& c, std::ostream* out) {
  *out << c.name << (c.ends ? ", ends" : "");
}

// Each script ends with the editor in a state that shows it took what it should.
const ClickCase kCases[] = {
    {"LeftClickOutsideTheFileBoxDoesNothing",
     [](Ui& ui) {
       ui.openFileBox();
       ui.clickAt(20, 20);  // on the Macro List
       ui.clickAt(20, 20);
       ui.waitBells(2);
       EXPECT_FALSE(has(ui.vt().rowText(24), "Are You Sure")) << ui.vt().rowText(24);
       EXPECT_EQ(ui.vt().rowText(6, 59, 9), "║ Quit  ║");
       ui.clickAt(20, 20, kRight);  // the right button still closes the box from there
       ui.waitText(2, 55, "╨──────╨");
     }},
    {"LeftClicksOutsideAnOptionBoxEraseNothing",
     [](Ui& ui) {
       ui.openOptionBox();
       const int bells = ui.vt().bells;
       ui.clickAt(40, 23);
       ui.clickAt(40, 23);
       ui.waitBells(bells + 2);
       EXPECT_FALSE(has(ui.vt().rowText(24), "Are You Sure")) << ui.vt().rowText(24);
       EXPECT_EQ(ui.vt().rowText(10, 7, 6), "║ Save");
       EXPECT_EQ(ui.vt().rowText(11, 7, 6), "║ Quit");
     }},
    {"ClickAfterThePointerWasPlacedActsWhereTheUserPoints",
     [](Ui& ui) {
       ui.openFileBox();
       ui.send(sgrMove(61, 6));
       ui.waitZone1("Exit Menu Editor");
       ui.send(sgrClick(61, 6, kRight));  // closes; the pointer is put back on File
       ui.waitText(2, 55, "╨──────╨");
       ui.send(sgrClick(61, 6));  // no motion in between: at Lt_Btn, not at File
       ui.waitText(8, 67, "║   MACRO   ║");
       EXPECT_NE(ui.vt().rowText(3, 59, 9), "║ Load  ║");
     }},
    {"NothingReachesTheEditorWhileTheTerminalIsTooSmall",
     [](Ui& ui) {
       ui.openFileBox();
       ui.send(sgrMove(61, 6));
       ui.waitZone1("Exit Menu Editor");
       ui.session().resize(60, 20);
       ui.waitText(0, 0, "mme needs a terminal of 80 x 25");
       ui.send(sgrClick(61, 6) + sgrClick(61, 6) + "abc\r");
       ui.session().resize(80, 25);
       ui.waitText(6, 59, "║ Quit  ║");
       ui.waitZone1("Exit Menu Editor");
       ui.clickAt(20, 20, kRight);
       ui.waitText(2, 55, "╨──────╨");
     }},
    {"TypingWhileTheTerminalIsTooSmallAddsNoMenu",
     [](Ui& ui) {
       ui.openTitleEntry();
       ui.session().resize(60, 20);
       ui.waitText(0, 0, "mme needs a terminal of 80 x 25");
       ui.send("Abc\r");
       ui.session().resize(80, 25);
       ui.waitText(7, 25, "╔═══Menu═══╗");
       EXPECT_EQ(ui.vt().rowText(8, 25, 12), "║          ║");
       ui.send("X\r");
       ui.waitText(6, 2, "X ");  // the entry took only what came after
     }},
    {"CtrlCTwiceEnds",
     [](Ui& ui) {
       ui.send(kCtrlC);
       ui.waitText(24, 0, kEndNotice);
       ui.send(kCtrlC);
     },
     true},
    {"OtherInputTakesTheCtrlCNoticeAway",
     [](Ui& ui) {
       ui.send(kCtrlC);
       ui.waitText(24, 0, kEndNotice);
       ui.send(sgrMove(57, 1));
       ui.waitZone1("Disk I/O or End of Menu Editing");
       EXPECT_TRUE(ui.vt().rowText(24).starts_with("Status :"));
       ui.send(kCtrlC);  // a first press again, not a second
       ui.waitText(24, 0, kEndNotice);
       ui.waitText(24, 0, "Status :");  // the time passes
     }},
    {"CtrlCIsAKeyInAnEntryBox",
     [](Ui& ui) {
       ui.openTitleEntry();
       ui.send(kCtrlC + kCtrlC);
       ui.waitBells(2);  // refused as a key that no title holds
       EXPECT_FALSE(has(ui.vt().rowText(24), "Ctrl+C"));
       ui.send("Abc\r");
       ui.waitText(6, 2, "Abc ");
     }},
    {"APressEndsAMessageAndDoesNothingElse",
     [](Ui& ui) {
       ui.openTitleEntry();
       ui.send(std::string(26, 'a'));
       ui.waitZone1("Too Long ( Max. 25 )");
       ui.send(sgrClick(24, 6));  // on Add New Menu, which a click would accept
       ui.waitText(24, 0, "Status :                                           ");
       EXPECT_EQ(ui.vt().rowText(7, 25, 12), "╔═══Menu═══╗") << "the entry is still open";
       ui.send("\r");
       ui.waitText(6, 2, "aaaaaaaaaa");
     }},
    {"AKeyEndsAMessageAndIsTyped",
     [](Ui& ui) {
       ui.openTitleEntry();
       ui.send(std::string(26, 'a'));
       ui.waitZone1("Too Long ( Max. 25 )");
       ui.send("\x7f");  // Backspace, while the message stands
       ui.waitText(24, 0, "Status :                                           ");
       ui.waitText(24, 55, std::string(24, 'a').append(" "));  // it took the 25th away
       ui.send("b");                                           // a 25th character: no message
       ui.waitText(24, 55, std::string(24, 'a').append("b"));
       EXPECT_EQ(ui.vt().rowText(24, 9, 20), std::string(20, ' '));
       ui.send("\r");
       ui.waitText(6, 2, "aaaaaaaaaa");
     }},
};

class TermClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TermClicks, ActOnlyWhereMeant) {
  const ClickCase& c = GetParam();
  Ui ui;
  ui.waitStarted();
  const auto before = filesIn(ui.drive());
  c.script(ui);
  if (c.ends) {
    const int status = ui.session().waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 130);
    mmetest::expectTerminalGivenBack(ui.session());
  } else {
    EXPECT_TRUE(ui.running()) << "the editor still runs";
  }
  EXPECT_EQ(filesIn(ui.drive()), before) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Cases, TermClicks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
