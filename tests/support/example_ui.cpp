/*
 * Drives mme through a pseudo-terminal as a user would: it sends pointer bytes, then waits until
 * the emulated screen shows the expected reply. The steps build on one another, openOptionBox() on
 * loadExample() and that on openFileBox(), so calling the last one runs them all.
 */
#include "support/example_ui.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace mmetest {

namespace {

constexpr uint32_t kLightGrey = 0xAAAAAA;

// The example put on the drive before mme starts; mme's arguments for that drive.
std::vector<std::string> driveWithExample(const TempDir& drive) {
  drive.write("MENU.TMT", fileBytes(std::filesystem::path(MME_TEST_DATA) / "example.TMT"));
  return {"--drive", "C=" + drive.path().string()};
}

}  // namespace

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// drive_ is declared before s_, so the directory exists when driveWithExample() fills it, and the
// menu file is in place before the session starts.
ExampleUi::ExampleUi() : s_(driveWithExample(drive_)) {}

void ExampleUi::waitText(int row, int col, const std::string& text) {
  ASSERT_TRUE(s_.waitForText(row, col, text));
}

void ExampleUi::waitRowHas(int row, const std::string& text, bool present) {
  ASSERT_TRUE(present ? s_.waitForTextOnRow(row, text) : s_.waitForNoTextOnRow(row, text));
}

void ExampleUi::waitBells(int count) {
  ASSERT_TRUE(s_.waitFor(std::to_string(count) + " bells", [&] { return s_.vt.bells >= count; }))
      << s_.vt.bells;
}

void ExampleUi::waitStarted() {
  ASSERT_TRUE(s_.waitFor("the main screen with the pointer in the middle", [&] {
    return s_.vt.altScreen && s_.vt.mouseMode != 0 && s_.vt.cell(40, 12).bg == kLightGrey;
  }));
}

void ExampleUi::clickAt(int col, int row, int button) {
  send(sgrMove(col, row) + sgrClick(col, row, button));
}

void ExampleUi::openFileBox() {
  send(sgrMove(57, 1));
  waitZone1("Disk I/O or End of Menu Editing");
  clickAt(57, 1);
  waitText(3, 59, "║ Load  ║");
}

void ExampleUi::loadExample() {
  openFileBox();
  clickAt(61, 3);
  waitRowHas(5, "MENU.TMT");
  // The first click on the file brings up the loading prompt; the second waits for that prompt and
  // confirms the load.
  clickAt(70, 5);
  waitZone1("L_Btn/Loading, R_Btn/Abort");
  clickAt(70, 5);
  waitText(6, 2, "Main");
}

void ExampleUi::openOptionBox() {
  loadExample();
  clickAt(5, 6);
  waitText(10, 7, "║ Save");
  clickAt(8, 10);
  waitText(16, 13, "║ Erase  ║");
}

bool ExampleUi::running() {
  // WNOHANG makes waitpid return 0 while the child runs. Once it has exited, this call reaps it
  // and later ones return -1, so the answer stays false.
  return waitpid(s_.pid(), nullptr, WNOHANG) == 0;
}

}  // namespace mmetest
