// The image and the text file written on the virtual DOS disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/dos_file_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace {

using namespace mme;

// Runs the image and text writers against files on the virtual DOS disk. Replacement files are
// created first, a sink is put over each handle, the writers fill them, and a commit of both
// handles makes them appear under their final names; after a failure they are discarded instead.
// The reporter collects messages without failing the test, so a test can assert that there were
// none.
struct Silent final : FormatReporter {
  void fail(const char* message) override { failures.emplace_back(message); }
  std::vector<std::string> failures;
};

class DosSinkTest : public mmetest::EditorTest {
 protected:
  // Returns a string because that is what the drive's contents are compared with.
  std::string fixture(const std::string& name) {
    const std::vector<uint8_t> bytes = mmetest::readFixture(name);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(DosSinkTest, ImageAndTextFileReachTheDisk) {
  Editor& ed = startEditor();
  mmetest::buildExample(ed.doc, ed.state);
  layoutImage(ed.doc);
  Silent reporter;
  uint8_t imageTooLarge = 0xFF;
  const int handles[] = {ed.dos.createReplacement("MENU.TMU"),
                         ed.dos.createReplacement(menuTextName("MENU.TMU").c_str())};
  DosFileSink image(ed.dos, handles[0]);
  ASSERT_EQ(writeImage(ed.doc, image, reporter, imageTooLarge), 0);
  DosFileSink text(ed.dos, handles[1]);
  ASSERT_EQ(writeMenuText(ed.doc, text), 0);
  // Both files are committed in one call, and only after both writers have succeeded.
  ASSERT_EQ(ed.dos.commitReplacements(handles), 0);
  EXPECT_EQ(drive.read("MENU.TMU"), fixture("example.TMU"));
  EXPECT_EQ(drive.read("MENU.TMT"), fixture("example.TMT"));
}

TEST_F(DosSinkTest, AFullDiskFailsTheWriters) {
  Editor& ed = startEditor();
  mmetest::buildExample(ed.doc, ed.state);
  layoutImage(ed.doc);
  Silent reporter;
  uint8_t imageTooLarge = 0xFF;
  // The limit is set before the files are created, and both writers must then return -1.
  machine.disk.failWritesAfter(50);
  const int handles[] = {ed.dos.createReplacement("MENU.TMU"),
                         ed.dos.createReplacement("MENU.TMT")};
  DosFileSink image(ed.dos, handles[0]);
  EXPECT_EQ(writeImage(ed.doc, image, reporter, imageTooLarge), -1);
  // A full disk shows only in the return value; the reporter gets no message for it.
  EXPECT_TRUE(reporter.failures.empty());
  DosFileSink text(ed.dos, handles[1]);
  EXPECT_EQ(writeMenuText(ed.doc, text), -1);
  for (const int h : handles) ed.dos.discardReplacement(h);
}

// A handle of -1 stands for a failed create. Writing and closing must both report failure, so a
// writer given such a sink cannot seem to succeed.
TEST_F(DosSinkTest, AFileThatCouldNotBeCreatedRefusesEveryWrite) {
  Editor& ed = startEditor();
  DosFileSink sink(ed.dos, -1);
  EXPECT_FALSE(sink.write("x", 1));
  EXPECT_FALSE(sink.close());
}

}  // namespace
