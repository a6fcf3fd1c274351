#include "model/document.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace mme;

struct DocumentTest : ::testing::Test {
  MenuData doc;
  EditorState state;
  void SetUp() override { initDocument(doc, state); }

  Macro* addMacro(const char* title) {
    setTitle(doc.macros.last->title, title);
    Macro* m = doc.macros.last;
    appendMacro(doc);
    return m;
  }
  PopupMenu* addMenu(const char* title) {
    setTitle(doc.menus.last->title, title);
    PopupMenu* m = doc.menus.last;
    appendMenu(doc);
    return m;
  }
};

TEST_F(DocumentTest, InitialDocumentHasTheFourReservedMacros) {
  struct {
    const char* title;
    KeyCode key;
  } expected[] = {{"Up", -72}, {"Down", -80}, {"Left", -75}, {"Right", -77}};
  Macro* m = doc.macros.first;
  for (const auto& e : expected) {
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->title, e.title);
    EXPECT_EQ(m->seq.keyCount, 1);
    EXPECT_EQ(m->seq.keyCapacity, 24);
    EXPECT_EQ(m->seq.keys[0], e.key);
    m = m->next;
  }
  EXPECT_EQ(m, doc.macros.last);
  EXPECT_EQ(m->next, nullptr);
  EXPECT_STREQ(m->title, "");
  EXPECT_EQ(doc.macroCount, 4);
  EXPECT_EQ(doc.menuCount, 0);
  EXPECT_EQ(doc.menus.first, doc.menus.last);
  EXPECT_EQ(doc.menus.first->firstOption, nullptr);
  checkDocument(doc);
}

TEST_F(DocumentTest, DefaultGlobalMouseState) {
  const MouseState& s = doc.globalMouseState;
  EXPECT_TRUE(s.targets[Lt_Btn].isNone());
  EXPECT_TRUE(s.targets[Mid_Btn].isNone());
  EXPECT_TRUE(s.targets[Rt_Btn].isNone());
  EXPECT_TRUE(s.targets[Up_Active].names(macroAt(doc, 0)));
  EXPECT_TRUE(s.targets[Dn_Active].names(macroAt(doc, 1)));
  EXPECT_TRUE(s.targets[Lt_Active].names(macroAt(doc, 2)));
  EXPECT_TRUE(s.targets[Rt_Active].names(macroAt(doc, 3)));
  EXPECT_EQ(s.xSensitivity, 5);
  EXPECT_EQ(s.ySensitivity, 10);
}

TEST_F(DocumentTest, AppendedMenuTakesItsDefaults) {
  PopupMenu* m = addMenu("Main");
  EXPECT_EQ(m->x, 30);
  EXPECT_EQ(m->y, 12);
  EXPECT_EQ(m->attribute, 7);
  EXPECT_EQ(m->popupWidth, 4);
  EXPECT_EQ(m->optionCount, 0);
  ASSERT_NE(m->firstOption, nullptr);
  EXPECT_EQ(m->firstOption->next, nullptr);
  EXPECT_EQ(doc.menuCount, 1);
  EXPECT_EQ(doc.menus.last->prev, m);
  checkDocument(doc);
}

TEST_F(DocumentTest, AppendedMacroHasNoKeys) {
  Macro* m = addMacro("Fifth");
  EXPECT_EQ(m->seq.keys, nullptr);
  EXPECT_EQ(m->seq.keyCount, 0);
  EXPECT_EQ(doc.macroCount, 5);
}

TEST_F(DocumentTest, ResetBindsMovementsByPositionNotTitle) {
  setTitle(doc.macros.first->title, "Renamed");
  doc.globalMouseState.targets[Up_Active] = Target();
  resetGlobalMouseState(doc);
  EXPECT_TRUE(doc.globalMouseState.targets[Up_Active].names(doc.macros.first));
}

TEST_F(DocumentTest, ReleaseTargetClearsOnlyWhenErased) {
  Macro* down = macroAt(doc, 1);
  EXPECT_TRUE(releaseTarget(doc, down, false));
  EXPECT_TRUE(doc.globalMouseState.targets[Dn_Active].names(down));
  EXPECT_TRUE(releaseTarget(doc, down, true));
  EXPECT_TRUE(doc.globalMouseState.targets[Dn_Active].isNone());
  EXPECT_FALSE(releaseTarget(doc, down, true));
}

TEST_F(DocumentTest, ReleaseTargetKeepsTheKindCharacter) {
  PopupMenu* m = addMenu("Main");
  doc.globalMouseState.targets[Rt_Btn] = Target(m);
  doc.globalMouseState.kinds[Rt_Btn] = kKindMenu;
  EXPECT_TRUE(releaseTarget(doc, m, true));
  EXPECT_TRUE(doc.globalMouseState.targets[Rt_Btn].isNone());
  EXPECT_EQ(doc.globalMouseState.kinds[Rt_Btn], kKindMenu);
}

TEST_F(DocumentTest, ReleaseOptionReferencesClearsFollowActionsAndOwnSlots) {
  PopupMenu* main = addMenu("Main");
  PopupMenu* sub = addMenu("Sub");
  MenuOption* o = main->firstOption;  // the empty option is walked too: it must not keep one
  o->followTarget = Target(sub);
  o->followKind = kKindMenu;
  o->mouseState.targets[Lt_Btn] = Target(sub);
  o->mouseState.targets[Rt_Btn] = Target(macroAt(doc, 0));
  releaseOptionReferences(doc, sub);
  EXPECT_TRUE(o->followTarget.isNone());
  EXPECT_TRUE(o->mouseState.targets[Lt_Btn].isNone());
  EXPECT_TRUE(o->mouseState.targets[Rt_Btn].names(macroAt(doc, 0)));
}

TEST_F(DocumentTest, ClearDocumentGivesTheInitialDocumentAgain) {
  addMenu("Main");
  addMacro("Fifth");
  std::strcpy(doc.currentFileName, "C:MENU.TMT");
  state.currentMenu = doc.menus.first;
  state.menuListFirst = 3;
  clearDocument(doc, state);
  EXPECT_EQ(doc.menuCount, 0);
  EXPECT_EQ(doc.macroCount, 4);
  EXPECT_STREQ(doc.currentFileName, "");
  EXPECT_EQ(state.currentMenu, nullptr);
  EXPECT_EQ(state.menuListFirst, 0);
  EXPECT_TRUE(doc.globalMouseState.targets[Up_Active].names(doc.macros.first));
  checkDocument(doc);
}

TEST(TargetTest, MarksAndKinds) {
  PopupMenu menu;
  Macro macro;
  EXPECT_TRUE(Target().isNone());
  EXPECT_TRUE(Target::noChange().isNoChange());
  EXPECT_FALSE(Target::noChange().isNone());
  EXPECT_EQ(Target(&menu).menu(), &menu);
  EXPECT_EQ(Target(&menu).macro(), nullptr);
  EXPECT_EQ(Target(&macro).macro(), &macro);
  MenuOption* option = newOption();
  EXPECT_EQ(option->mouseState.targets[Rt_Active], Target::noChange());
  EXPECT_EQ(option->ownMouseState, 0);
  freeOptions(option);
}

TEST(TitleTest, SetTitleCutsTo25) {
  char title[kTitleSize];
  setTitle(title, "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_STREQ(title, "abcdefghijklmnopqrstuvwxy");
}

}  // namespace
