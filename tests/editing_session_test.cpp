// One whole editing session that touches every editor, saved, loaded and saved again.
#include <gtest/gtest.h>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/menu_documents.h"
#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using pc::Button;

struct QuietReporter final : mme::FormatReporter {
  void fail(const char* message) override { failures.push_back(message); }
  std::vector<std::string> failures;
};

class EditingSessionTest : public MenuEditorTest {
 protected:
  void closeRecorder() {
    host.press(Button::Left).press(Button::Right).release(Button::Left).release(Button::Right);
  }
  void save(const std::string& name) {
    host.clickAt(58, 1).clickAt(61, 4).keys(std::vector<int>(15, 8)).type(name + "\r");
    host.click(Button::Left);
  }
  // The two files the formats make of the document as it stands (laid out by the save).
  std::pair<std::string, std::string> formatted() const {
    mme::MemorySink sink;
    QuietReporter reporter;
    uint8_t tooLarge = 0xFF;
    EXPECT_EQ(mme::writeImage(editor->doc, sink, reporter, tooLarge), 0);
    return {mme::menuTextBytes(editor->doc), std::string(sink.data.begin(), sink.data.end())};
  }
  mme::Macro* macro(int index) const { return mme::macroAt(editor->doc, index); }
};

TEST_F(EditingSessionTest, EveryEditorSavedLoadedAndSavedAgainGivesTheSameFiles) {
  // Menus Main and Sub; Main gets the options Save and Quit (pop-up 4 cells wide).
  addMenuByBox("Main");
  addMenuByBox("Sub");
  openSlot(0);
  host.clickAt(8, 10).click(Button::Left).type("Save\r");
  host.clickAt(8, 10).clickAt(18, 13).type("Quit\r");
  host.check([&](pc::Machine&) {
    ASSERT_EQ(mmetest::optionTitles(menu(0)), (std::vector<std::string>{"Save", "Quit"}));
  });

  // Save's details: its keys, Sub to follow, and a mouse state of its own.
  host.clickAt(8, 10).clickAt(18, 14);
  host.clickAt(22, 15).type("hi");
  closeRecorder();
  host.clickAt(22, 16).clickAt(45, 17).clickAt(3, 8);
  host.clickAt(22, 17);
  host.clickAt(70, 6).clickAt(70, 9).clickAt(3, 20);  // Lt_Btn: macro Left
  host.clickAt(70, 12).clickAt(70, 15);               // Up_Active: EMPTY
  host.clickAt(64, 20).type("3\r");                   // X sensitivity
  host.check([&](pc::Machine&) {
    const mme::MenuOption& o = *menu(0).firstOption;
    EXPECT_EQ(o.seq.keyCount, 2);
    EXPECT_EQ(o.followTarget, mme::Target(&menu(1)));
    EXPECT_EQ(o.mouseState.targets[mme::Lt_Btn], mme::Target(macro(2)));
    EXPECT_TRUE(o.mouseState.targets[mme::Rt_Btn].isNoChange());
    EXPECT_TRUE(o.mouseState.targets[mme::Up_Active].isNone());
    EXPECT_EQ(o.mouseState.xSensitivity, 3);
    EXPECT_EQ(text(6, 67, 10), "Left      ");
    EXPECT_EQ(text(8, 67, 10), "NO CHANGE ");
  });
  host.click(Button::Right).click(Button::Right).click(Button::Right);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(text(8, 67, 10), "NO DEFINED") << "the global panel again";
    EXPECT_EQ(text(7, 7, 8), std::string(8, ' ')) << "the option editor has closed";
  });

  // The global right button opens Sub; a new macro Zoom moves down.
  host.clickAt(70, 8).clickAt(70, 10).clickAt(3, 8);
  host.clickAt(20, 14).click(Button::Left).type("Zoom\r");
  host.clickAt(13, 18).clickAt(20, 18).type("zz");
  closeRecorder();
  host.click(Button::Right);
  host.clickAt(70, 14).clickAt(70, 16).clickAt(14, 18);
  host.check([&](pc::Machine&) {
    const mme::MouseState& g = editor->doc.globalMouseState;
    EXPECT_EQ(g.targets[mme::Rt_Btn], mme::Target(&menu(1)));
    EXPECT_EQ(g.kinds[mme::Rt_Btn], mme::kKindMenu);
    ASSERT_EQ(editor->doc.macroCount, 5);
    EXPECT_EQ(macro(4)->seq.keyCount, 2);
    EXPECT_EQ(g.targets[mme::Dn_Active], mme::Target(macro(4)));
    EXPECT_EQ(text(14, 67, 10), "Zoom      ");
  });

  std::pair<std::string, std::string> first, second;
  std::string savedDocument;
  save("session");
  host.check([&](pc::Machine&) {
    first = formatted();
    savedDocument = mmetest::describeDocument(editor->doc);
  });
  // Load: the first file of the list, confirmed. The File box closes.
  host.clickAt(61, 3).clickAt(70, 5).click(Button::Left);
  host.check([&](pc::Machine&) {
    EXPECT_STREQ(editor->doc.currentFileName, "C:SESSION.TMT");
    EXPECT_EQ(mmetest::describeDocument(editor->doc), savedDocument);
    EXPECT_EQ(text(8, 67, 10), "Sub       ");
  });
  save("again");
  host.check([&](pc::Machine&) { second = formatted(); });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_TRUE(pausedZone1.empty()) << ::testing::PrintToString(pausedZone1);

  EXPECT_FALSE(first.first.empty());
  EXPECT_EQ(drive.read("SESSION.TMT"), first.first);
  EXPECT_EQ(drive.read("SESSION.TMU"), first.second);
  EXPECT_EQ(drive.read("AGAIN.TMT"), drive.read("SESSION.TMT"));
  EXPECT_EQ(drive.read("AGAIN.TMU"), drive.read("SESSION.TMU"));
  EXPECT_EQ(second, first);
}

}  // namespace
