// mme on a pseudo-terminal, with the pointer at absolute cells: a click on a lit item acts,
// a question and an entry box take a click anywhere, the middle button closes the key
// recorder, and a key typed while a message stands is the next key read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/example_ui.h"
#include "support/pty_session.h"

namespace {

using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

constexpr int kMiddle = 1;
constexpr int kRight = 2;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The example's session, and the steps these cases add.
class Ui : public mmetest::ExampleUi {
 public:
  void waitStarted() {
    ExampleUi::waitStarted();
    waitText(1, 57, "File");
  }
  // Its detail box, at (19, 14): Macro on row 15, Follow Action on row 16, Modify Mouse
  // State on row 17.
  void openOptionDetails() {
    openOptionBox();
    clickAt(15, 14);
    waitText(15, 19, "║ Modify  Macro:");
  }
  void openFileCommand(int row, const std::string& question) {
    openFileBox();
    clickAt(61, row);
    waitZone1(question);
  }
};

struct PointerCase {
  const char* name;
  std::function<void(Ui&)> script;
  bool quits = false;  // mme ends through Quit, with status 0
};

void PrintTo(const PointerCase& c, std::ostream* out) {
  *out << c.name;
}

// Each script ends with the editor in a state that shows it took what it should.
const PointerCase kCases[] = {
    {"AKeyTypedWhileAMessageStandsIsTheNextKeyRead",
     [](Ui& ui) {
       ui.clickAt(64, 20);
       ui.waitText(21, 67, "╔══X_SEN═══╗");
       ui.send("99999");
       ui.waitZone1("Too Large ( Max=32767 )");
       ui.send("4\r");  // while the message stands: the 4 is typed, the Enter accepts it
       ui.waitText(20, 52, "Sens. : X-     4");
     }},
    {"AClickOnTheWordsMouseStateActs",
     [](Ui& ui) {
       ui.openOptionDetails();
       ui.clickAt(38, 17);  // "State", far right of the columns the PC's pointer reached
       ui.waitText(4, 49, "┌────▌ Modify Mouse State ▐───┐");
       ui.clickAt(60, 10, kRight);
       ui.waitText(4, 49, "┌────▌ Pre-Defined Action ▐───┐");
       ui.clickAt(30, 15);  // "Macro"
       ui.waitRowHas(4, "Define Macro");
     }},
    {"AClickOnTheWordMenuOfAddNewMenuActs",
     [](Ui& ui) {
       ui.send(sgrMove(20, 4));
       ui.waitZone1("Add a New Menu");
       ui.clickAt(20, 4);
       ui.waitText(6, 20, "║ Add New Menu ║");
       ui.clickAt(31, 6);
       ui.waitText(7, 25, "╔═══Menu═══╗");
       ui.send("New\r");
       ui.waitText(6, 2, "New ");
     }},
    // The entry box opens from the Add New Menu box, whose range the PC's pointer was kept
    // in: a click on the entry field, or anywhere, accepts the typed text.
    {"AClickOnTheEntryFieldAcceptsTheText",
     [](Ui& ui) {
       ui.clickAt(20, 4);
       ui.waitText(6, 20, "║ Add New Menu ║");
       ui.clickAt(31, 6);
       ui.waitText(7, 25, "╔═══Menu═══╗");
       ui.send("Xy");
       ui.waitText(8, 34, "Xy");
       ui.clickAt(30, 8);
       ui.waitText(6, 2, "Xy ");
     }},
    {"AClickFarFromTheEntryBoxAcceptsTheText",
     [](Ui& ui) {
       ui.clickAt(20, 4);
       ui.waitText(6, 20, "║ Add New Menu ║");
       ui.clickAt(31, 6);
       ui.waitText(7, 25, "╔═══Menu═══╗");
       ui.send("Far");
       ui.waitText(8, 33, "Far");
       ui.clickAt(75, 23);
       ui.waitText(6, 2, "Far ");
     }},
    {"ARightClickFarFromTheEntryBoxCancels",
     [](Ui& ui) {
       ui.clickAt(20, 4);
       ui.waitText(6, 20, "║ Add New Menu ║");
       ui.clickAt(31, 6);
       ui.waitText(7, 25, "╔═══Menu═══╗");
       ui.send("No");
       ui.waitText(8, 34, "No");
       ui.clickAt(75, 23, kRight);
       ui.waitText(7, 20, "╚══════════════╝");  // the entry box is gone, nothing was added
       EXPECT_FALSE(has(ui.vt().rowText(6), "No "));
     }},
    {"AbortIsAnsweredByAClickOnTheMacroList",
     [](Ui& ui) {
       ui.loadExample();
       ui.openFileCommand(5, "Are You Sure ? (L_Btn/YES)");
       ui.clickAt(20, 20);
       ui.waitText(6, 67, "NO DEFINED");  // Lt_Btn was Main: the initial document
       ui.waitText(2, 55, "╨──────╨");
       EXPECT_FALSE(has(ui.vt().rowText(6), "Main"));
     }},
    {"EraseIsAnsweredByAClickOnThePreDefinedActionPanel",
     [](Ui& ui) {
       ui.openOptionBox();
       ui.clickAt(15, 16);
       ui.waitZone1("Are You Sure ? (L_Btn/Yes)");
       ui.clickAt(70, 10);
       ui.waitText(10, 7, "║ Quit");  // Save is gone
     }},
    {"QuitIsAnsweredByAClickOnTheTitleBar",
     [](Ui& ui) {
       ui.openFileCommand(6, "Are You Sure ? ( L_Btn/Yes )");
       ui.clickAt(10, 1);
     },
     true},
    {"AMiddleClickClosesTheKeyRecorder",
     [](Ui& ui) {
       ui.clickAt(2, 16);  // the macro Up
       ui.waitText(18, 8, "║ Modify ║");
       ui.clickAt(11, 18);
       ui.waitRowHas(4, "Define Macro");
       const std::string keys = ui.vt().rowText(5, 3, 20);
       ui.clickAt(30, 10, kMiddle);
       ui.waitRowHas(4, "Define Macro", false);
       ui.waitText(18, 8, "║ Modify ║");  // back in the macro's box
       ui.clickAt(11, 18);
       ui.waitRowHas(4, "Define Macro");
       EXPECT_EQ(ui.vt().rowText(5, 3, 20), keys) << "nothing recorded, deleted or toggled";
     }},
};

class TermPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(TermPointer, ActsWhereTheUserMeans) {
  const PointerCase& c = GetParam();
  Ui ui;
  ui.waitStarted();
  c.script(ui);
  if (c.quits) {
    const int status = ui.session().waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    mmetest::expectTerminalGivenBack(ui.session());
  } else {
    EXPECT_EQ(waitpid(ui.session().pid(), nullptr, WNOHANG), 0) << "the editor still runs";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TermPointer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
