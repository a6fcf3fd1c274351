/*
 * Tests the document model: its lists of menus, macros and options, the mouse slots and follow
 * actions that point into them, and the functions that add, erase and reset. Each list ends in an
 * empty record that the counts leave out, and much of what is tested here is that this record
 * stays last. Erasing a record must also clear the references to it, wherever they are held. Tests
 * that change the structure mostly finish with checkDocument, which stops the program when a link,
 * count or reference is wrong.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/checks.h"

namespace {

using namespace mme;

// The framework builds a new fixture for each test, so every test starts from a document fresh
// from initDocument. Tests that loop over cases call clearDocument themselves.
struct DocumentTest : ::testing::Test {
  MenuData doc;
  EditorState state;
  void SetUp() override { initDocument(doc, state); }

  Macro* addMacro(const char* title) { return appendMacro(doc, title); }
  PopupMenu* addMenu(const char* title) { return appendMenu(doc, title); }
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
  // Four steps from the first macro lead to the empty last record, which macroCount does not
  // include. The menu list has no menus yet, so its empty record is both first and last.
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
  // The movement slots are bound to the four reserved macros in list order, while the buttons
  // start with no target.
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
  // A new menu already owns its empty option, though optionCount is 0. In the menu list the new
  // record goes before the empty one, so it is found at last->prev.
  ASSERT_NE(m->firstOption, nullptr);
  EXPECT_EQ(m->firstOption->next, nullptr);
  EXPECT_EQ(doc.menuCount, 1);
  EXPECT_EQ(doc.menus.last->prev, m);
  checkDocument(doc);
}

TEST_F(DocumentTest, AppendedMacroHasNoKeys) {
  Macro* m = addMacro("Fifth");
  // Unlike the reserved macros, which start with room for 24 keys, an appended one has no key
  // array at all, so its keys pointer is null.
  EXPECT_EQ(m->seq.keys, nullptr);
  EXPECT_EQ(m->seq.keyCount, 0);
  EXPECT_EQ(doc.macroCount, 5);
}

TEST_F(DocumentTest, ResetBindsMovementsByPositionNotTitle) {
  // The title no longer says "Up" and the slot is emptied, so the reset can only find the right
  // macro by its place in the list.
  setTitle(doc.macros.first->title, "Renamed");
  doc.globalMouseState.targets[Up_Active] = Target();
  resetGlobalMouseState(doc);
  EXPECT_TRUE(doc.globalMouseState.targets[Up_Active].names(doc.macros.first));
}

TEST_F(DocumentTest, ReleaseTargetClearsOnlyWhenErased) {
  Macro* down = macroAt(doc, 1);
  // The result says whether a slot named the record, not whether one was cleared: with false it is
  // true and the slot stays, with true the slot is emptied, and a third call finds nothing left to
  // release.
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
  // Only the target is cleared; the kind beside it still says menu, so a kind alone does not prove
  // that the slot names something.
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
  // Only references to the given record go: this slot names a macro, not the erased menu's
  // stand-by, and must survive.
  EXPECT_TRUE(o->mouseState.targets[Rt_Btn].names(macroAt(doc, 0)));
}

TEST_F(DocumentTest, ClearDocumentGivesTheInitialDocumentAgain) {
  addMenu("Main");
  addMacro("Fifth");
  std::strcpy(doc.currentFileName, "C:MENU.TMT");
  // Both the document and the editor state are changed first, since clearDocument has to reset the
  // two together: currentMenu would otherwise point to a menu the document no longer has.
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

// The walk stops at the record without a successor, which is the empty last one, so its title is
// not listed and a list without menus gives an empty vector. The list must hold at least that
// record, as first is followed unchecked.
std::vector<std::string> menuTitles(const MenuData& doc) {
  std::vector<std::string> titles;
  for (const PopupMenu* m = doc.menus.first; m->next != nullptr; m = m->next)
    titles.emplace_back(m->title);
  return titles;
}

std::vector<std::string> macroTitles(const MenuData& doc) {
  std::vector<std::string> titles;
  for (const Macro* m = doc.macros.first; m->next != nullptr; m = m->next)
    titles.emplace_back(m->title);
  return titles;
}

std::vector<std::string> optionTitles(const PopupMenu& menu) {
  std::vector<std::string> titles;
  for (const MenuOption* o = menu.firstOption; o->next != nullptr; o = o->next)
    titles.emplace_back(o->title);
  return titles;
}

using Titles = std::vector<std::string>;

TEST_F(DocumentTest, EraseMenuUnlinksAndReleasesEveryReferenceToIt) {
  struct Case {
    int erased;
    Titles left;
  };
  // The first, middle and last menu are erased in turn, since each has different neighbours to
  // relink.
  const Case cases[] = {{0, {"B", "C"}}, {1, {"A", "C"}}, {2, {"A", "B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erased);
    clearDocument(doc, state);
    PopupMenu* menus[] = {addMenu("A"), addMenu("B"), addMenu("C")};
    PopupMenu* gone = menus[c.erased];
    // The option that holds the references must outlive the erased menu, so it goes into another
    // one: erasing index 2 keeps (2 + 1) % 3 = 0, menu A.
    PopupMenu* kept = menus[(c.erased + 1) % 3];
    MenuOption* o = appendOption(*kept, "Opt");
    o->followTarget = gone;
    o->followKind = kKindMenu;
    o->mouseState.targets[Lt_Btn] = gone;
    // This slot names the surviving menu, to show that the erase releases references by record and
    // not by kind.
    o->mouseState.targets[Rt_Btn] = kept;
    doc.globalMouseState.targets[Mid_Btn] = gone;
    EXPECT_TRUE(eraseMenu(doc, gone));
    EXPECT_EQ(menuTitles(doc), c.left);
    EXPECT_EQ(doc.menuCount, 2);
    EXPECT_TRUE(o->followTarget.isNone());
    EXPECT_TRUE(o->mouseState.targets[Lt_Btn].isNone());
    EXPECT_TRUE(o->mouseState.targets[Rt_Btn].names(kept));
    EXPECT_TRUE(doc.globalMouseState.targets[Mid_Btn].isNone());
    checkDocument(doc);
  }
}

TEST_F(DocumentTest, EraseMenuThatNothingNamesSaysSo) {
  addMenu("A");
  // False means that no reference had to be released, not that the erase failed: the menu is gone
  // from the list all the same.
  EXPECT_FALSE(eraseMenu(doc, addMenu("B")));
  EXPECT_EQ(menuTitles(doc), Titles{"A"});
  EXPECT_EQ(doc.menus.last->prev, doc.menus.first);
  EXPECT_FALSE(eraseMenu(doc, doc.menus.first));
  // With the last menu gone only the empty record remains, so it is first and last at once and has
  // nothing before it.
  EXPECT_EQ(doc.menus.first, doc.menus.last);
  EXPECT_EQ(doc.menus.last->prev, nullptr);
  checkDocument(doc);
}

TEST_F(DocumentTest, EraseMacroUnlinksAndReleasesEveryReferenceToIt) {
  Macro* fifth = addMacro("Fifth");
  addMacro("Sixth");
  PopupMenu* menu = addMenu("Main");
  MenuOption* o = appendOption(*menu, "Opt");
  // The macro is named from a follow action, an option's slot and a global slot, the three places
  // a reference can be left behind.
  o->followTarget = fifth;
  o->followKind = kKindMacro;
  o->mouseState.targets[Up_Active] = fifth;
  doc.globalMouseState.targets[Lt_Btn] = fifth;
  EXPECT_TRUE(eraseMacro(doc, fifth));
  EXPECT_EQ(macroTitles(doc), (Titles{"Up", "Down", "Left", "Right", "Sixth"}));
  EXPECT_EQ(doc.macroCount, 5);
  EXPECT_TRUE(o->followTarget.isNone());
  EXPECT_TRUE(o->mouseState.targets[Up_Active].isNone());
  EXPECT_TRUE(doc.globalMouseState.targets[Lt_Btn].isNone());
  checkDocument(doc);
  // The first macro of the list: the head moves on. Dn_Active and the others keep theirs.
  EXPECT_TRUE(eraseMacro(doc, doc.macros.first));
  EXPECT_EQ(macroTitles(doc), (Titles{"Down", "Left", "Right", "Sixth"}));
  EXPECT_EQ(doc.macros.first->prev, nullptr);
  EXPECT_TRUE(doc.globalMouseState.targets[Up_Active].isNone());
  // Targets hold the record itself and not its index, so Dn_Active still names "Down" now that it
  // has moved to the head of the list.
  EXPECT_TRUE(doc.globalMouseState.targets[Dn_Active].names(doc.macros.first));
  checkDocument(doc);
}

TEST_F(DocumentTest, InsertOptionBeforeOrAfterAnyRecord) {
  struct Case {
    const char* name;
    int place;  // index of the record inserted at; 2 is the empty last option
    InsertPlace where;
    Titles titles;
  };
  // Inserting after B and before the empty record must give the same list, as they are the same
  // gap. No case inserts after the empty record, because the list has to end with it.
  const Case cases[] = {
      {"before the first", 0, InsertPlace::Before, {"New", "A", "B"}},
      {"after the first", 0, InsertPlace::After, {"A", "New", "B"}},
      {"after the last real", 1, InsertPlace::After, {"A", "B", "New"}},
      {"before the empty last", 2, InsertPlace::Before, {"A", "B", "New"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearDocument(doc, state);
    PopupMenu& menu = *addMenu("Main");
    appendOption(menu, "A");
    appendOption(menu, "B");
    MenuOption* place = menu.firstOption;
    for (int i = 0; i < c.place; ++i) place = place->next;
    MenuOption* fresh = newOption();
    setTitle(fresh->title, "New");
    insertOption(menu, place, fresh, c.where);
    EXPECT_EQ(optionTitles(menu), c.titles);
    EXPECT_EQ(menu.optionCount, 3);
    checkDocument(doc);
  }
}

TEST_F(DocumentTest, EraseOptionAnywhereInTheList) {
  for (int erased = 0; erased < 3; ++erased) {
    SCOPED_TRACE(erased);
    clearDocument(doc, state);
    PopupMenu& menu = *addMenu("Main");
    MenuOption* options[] = {appendOption(menu, "A"), appendOption(menu, "B"),
                             appendOption(menu, "C")};
    KeySequence& keys = options[erased]->seq;  // freed with it: the sanitizers see a leak
    // The erased option gets a key array of its own, so that eraseOption has more to free than the
    // record.
    keys.reserve(24);
    keys.keys[0] = 13;
    keys.keyCount = 1;
    eraseOption(menu, options[erased]);
    Titles left = {"A", "B", "C"};
    left.erase(left.begin() + erased);
    EXPECT_EQ(optionTitles(menu), left);
    EXPECT_EQ(menu.optionCount, 2);
    checkDocument(doc);
  }
}

TEST_F(DocumentTest, AppendOptionGoesBeforeTheEmptyLastOption) {
  PopupMenu& menu = *addMenu("Main");
  MenuOption* empty = menu.firstOption;
  MenuOption* a = appendOption(menu, "A");
  // The menu held only its empty option, so the new one becomes the head and the empty one follows
  // it.
  EXPECT_EQ(menu.firstOption, a);
  EXPECT_EQ(a->next, empty);
  // A new option's slots start as "no change", which is a different mark from no target.
  EXPECT_EQ(a->mouseState.targets[Lt_Btn], Target::noChange());
  EXPECT_EQ(menu.optionCount, 1);
  checkDocument(doc);
}

// Each breaks one promise of the document; the check must name it and stop.
TEST_F(DocumentTest, CheckDocumentStopsAtEveryBrokenPromise) {
  if (!kChecksOn) GTEST_SKIP() << "built without MME_CHECKS";
  // In this style the child process runs the test anew from its start instead of going on from a
  // fork of the running one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(MenuData&)> breakIt;
  };
  // These records belong to no document. They are static so that the lambdas below can name them
  // without a capture.
  static PopupMenu foreignMenu;
  static Macro foreignMacro;
  // Each case makes a single change to a document with one menu "Main" holding A and B. For the
  // key cases, the first macro has one key, so keys[1] is where the terminator belongs, and a
  // count of 24 fills the whole array and leaves no room for one.
  const Case cases[] = {
      {"menu count", [](MenuData& d) { ++d.menuCount; }},
      {"macro count", [](MenuData& d) { --d.macroCount; }},
      {"option count", [](MenuData& d) { ++d.menus.first->optionCount; }},
      {"a prev link", [](MenuData& d) { d.macros.first->next->prev = nullptr; }},
      {"an option's prev link",
       [](MenuData& d) { d.menus.first->firstOption->next->prev = nullptr; }},
      {"the list's last record", [](MenuData& d) { d.menus.last = d.menus.first; }},
      {"the empty menu has a title", [](MenuData& d) { setTitle(d.menus.last->title, "X"); }},
      {"the empty macro has keys", [](MenuData& d) { d.macros.last->seq.keyCount = 1; }},
      {"a title without its NUL",
       [](MenuData& d) { std::memset(d.macros.first->title, 'x', kTitleSize); }},
      {"keys not terminated", [](MenuData& d) { d.macros.first->seq.keys[1] = 13; }},
      {"keys beyond the array", [](MenuData& d) { d.macros.first->seq.keyCount = 24; }},
      {"a key count without keys",
       [](MenuData& d) { d.menus.first->firstOption->seq.keyCount = 2; }},
      {"a global slot names a foreign menu",
       [](MenuData& d) { d.globalMouseState.targets[Lt_Btn] = &foreignMenu; }},
      {"a follow action names the empty menu",
       [](MenuData& d) { d.menus.first->firstOption->followTarget = d.menus.last; }},
      {"an option slot names a foreign macro",
       [](MenuData& d) {
         d.menus.first->firstOption->mouseState.targets[Rt_Active] = &foreignMacro;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case breaks a document of its own, because the change is made in this process too and
    // would otherwise carry over to the next case.
    MenuData d;
    EditorState st;
    initDocument(d, st);
    PopupMenu* m = appendMenu(d, "Main");
    appendOption(*m, "A");
    appendOption(*m, "B");
    // The document must pass before it is broken, so that the death below can only come from the
    // change.
    checkDocument(d);
    c.breakIt(d);
    EXPECT_DEATH(checkDocument(d), "invariant failed");
  }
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
  // This option is in no menu, so no document frees it and the test must do so itself.
  MenuOption* option = newOption();
  EXPECT_EQ(option->mouseState.targets[Rt_Active], Target::noChange());
  EXPECT_EQ(option->ownMouseState, 0);
  freeOptions(option);
}

TEST(TitleTest, SetTitleCutsTo25) {
  char title[kTitleSize];
  // The input has 30 characters; the first 25, a to y, are kept. The array is not initialised, so
  // the comparison also relies on setTitle writing the closing NUL.
  setTitle(title, "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_STREQ(title, "abcdefghijklmnopqrstuvwxy");
}

}  // namespace
