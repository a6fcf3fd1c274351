// `mme NAME.TMT` where the file is not there: a fresh document under that name, and when saves
// cut short (killed, a power cut) left a menu text beside the drive's files, a word on the
// status line saying where it waits.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "support/editor_fixture.h"
#include "support/staged_save.h"

namespace {

struct OpenMissingFileTest : mmetest::EditorTest {
  // Zone 1 at each pause of the editor opened with `name`.
  std::vector<std::string> openAndRun(const std::string& name) {
    std::vector<std::string> messages;
    host.onPause = [&](pc::Machine&) { messages.push_back(zone1()); };
    mme::Editor& ed = startEditor();
    try {
      mme::openStartFile(ed, name);
      mme::runMainLoop(ed);
    } catch (const pc::PowerOff&) {
    }
    return messages;
  }
};

TEST_F(OpenMissingFileTest, SaysWhereACutSaveLeftTheText) {
  const mmetest::SavedPair saved = mmetest::initialDocumentFiles();
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> messages;
  } cases[] = {
      {"nothing beside", {}, {}},
      {"the old image and the old text moved aside",
       {{".mmesave-0.old", saved.image}, {".mmesave-1.old", saved.text}},
       {"No MENU.TMT; Text in .mmesave-1.old"}},
      {"a new text never put in place",
       {{".mmesave-3.tmp", saved.text}},
       {"No MENU.TMT; Text in .mmesave-3.tmp"}},
      {"an old text and a new one",
       {{".mmesave-1.old", saved.text}, {".mmesave-0.tmp", saved.text}},
       {"No MENU.TMT; Texts in .mmesave-*"}},
      {"only an image and files of other names",
       {{".mmesave-0.old", saved.image},
        {".mmesave-x.old", saved.text},
        {"mmesave-1.old", saved.text}},
       {}},
      {"the file itself there", {{"MENU.TMT", saved.text}, {".mmesave-1.old", saved.text}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(drive.path()))
      std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : c.files) drive.write(name, bytes);
    host = pc::ScriptedHost{};
    EXPECT_EQ(openAndRun("MENU.TMT"), c.messages);
    EXPECT_STREQ(editor->doc.currentFileName, "C:MENU.TMT");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}),
              static_cast<long>(c.files.size()))
        << "the leftovers are left as they are";
  }
}

}  // namespace
