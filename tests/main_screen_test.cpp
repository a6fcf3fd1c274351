/*
 * Checks the main screen and the action panel, cell by cell or by fields. The whole-screen tests
 * compare text and colours with a stored picture in which letters stand for attributes, and a
 * legend gives each letter its value for the display in use. The panel tests start the editor and
 * call the drawing functions themselves, so they need no script and no run().
 */
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "macros/macro_list.h"
#include "macros/mouse_action.h"
#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;

struct Fixture {
  std::vector<std::string> text, attrs;
};

// The file has a comment line, then 25 rows of text, then the rows of attribute letters. The size
// is tested before each push, so the 26th row is the first to go to attrs. A file that cannot be
// opened gives two empty vectors.
Fixture loadFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MME_TEST_DATA) / name);
  Fixture f;
  std::string line;
  std::getline(in, line);  // comment
  while (std::getline(in, line)) (f.text.size() < 25 ? f.text : f.attrs).push_back(line);
  return f;
}

using MainScreenTest = EditorTest;

TEST_F(MainScreenTest, FreshMainScreenInColour) {
  const Fixture f = loadFixture("main_screen.txt");
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(mmetest::compareScreen(m, f.text, f.attrs, "t=0B p=0A f=1A s=5A r=5E .=07"), "");
  });
  run();
}

struct MonochromeMainScreenTest : EditorTest {
  MonochromeMainScreenTest() : EditorTest(true) {}
};

TEST_F(MonochromeMainScreenTest, FreshMainScreenInMonochrome) {
  Fixture f = loadFixture("main_screen.txt");
  // Title and panels share 07 with the untouched cells, fields and status line share 78.
  for (auto& row : f.attrs)
    for (char& c : row) {
      // After this folding only '.' and 'f' are left of the five legend letters, so the monochrome
      // legend needs just two values.
      if (c == 't' || c == 'p') c = '.';
      if (c == 's' || c == 'r') c = 'f';
    }
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(mmetest::compareScreen(m, f.text, f.attrs, ".=07 f=78"), "");
  });
  run();
}

TEST_F(MainScreenTest, TitleRowAndCaptionsStandWhereTheyShould) {
  host.check([&](pc::Machine&) {
    EXPECT_EQ(text(1), "│     Olvanta  Mouse  Menu  Editor  Version  1.30      ║ File ║" +
                           std::string(16, ' ') + "│");
    EXPECT_EQ(text(4, 3, 1), "←");
    EXPECT_EQ(text(4, 43, 1), "→");
    EXPECT_EQ(text(14, 3, 1), "←");
    EXPECT_EQ(text(14, 43, 1), "→");
    EXPECT_EQ(text(4, 18, 11), "Menu   List");
    EXPECT_EQ(text(14, 18, 11), "Macro  List");
    // The arrows are control codes in the video memory, 0x1B and 0x1A, which text() turns into the
    // printed signs.
    EXPECT_EQ(machine.video.cell(3, 4).ch, 0x1B);
    EXPECT_EQ(machine.video.cell(43, 4).ch, 0x1A);
  });
  run();
}

struct OptionFormTest : EditorTest {
  void SetUp() override { startEditor(); }
};

TEST_F(OptionFormTest, OptionFormShowsItsCaptionNoChangeAndNull) {
  mme::MouseState state;
  // Fills the targets with no change first, so the two set below differ from the rest. A default
  // Target means none and reads NO DEFINED.
  for (auto& t : state.targets) t = mme::Target::noChange();
  mme::Macro* down = mme::macroAt(editor->doc, 1);
  state.targets[mme::Mid_Btn] = down;
  state.targets[mme::Rt_Btn] = mme::Target();
  state.xSensitivity = 0;
  state.ySensitivity = 7;
  mme::drawMouseStatePanel(*editor, state, mme::PanelForm::Option);
  EXPECT_EQ(text(4, 49, 31), "┌────▌ Modify Mouse State ▐───┐");
  EXPECT_EQ(text(6, 67, 10), "NO CHANGE ");
  EXPECT_EQ(text(8, 52, 25), "Rt_Btn     :   NO DEFINED");
  EXPECT_EQ(text(10, 52, 25), "Mid_Btn    :   Down      ");
  // Zero reads as NULL in this form, right-aligned in five cells; the global form prints the
  // digit.
  EXPECT_EQ(text(20, 63, 5), " NULL");
  EXPECT_EQ(text(20, 73, 5), "    7");
}

TEST_F(OptionFormTest, GlobalFormCutsLongTitlesAndShowsZeroAsANumber) {
  mme::setTitle(editor->doc.macros.first->title, "A very long macro title");
  editor->doc.globalMouseState.xSensitivity = 0;
  mme::drawActionValues(*editor, mme::PanelForm::Global, editor->doc.globalMouseState);
  // The field is ten cells wide, so the title ends at "A very lon" and the eleventh cell must stay
  // blank.
  EXPECT_EQ(text(12, 67, 11), "A very lon ");
  EXPECT_EQ(text(20, 63, 5), "    0");
}

}  // namespace
