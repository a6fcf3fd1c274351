// mme on a pseudo-terminal with drive C: on a directory of its own that holds the worked
// example as MENU.TMT, and the user's steps to reach its boxes.
#pragma once

#include <filesystem>
#include <string>

#include "support/editor_fixture.h"
#include "support/pty_session.h"

namespace mmetest {

// The bytes of a host file; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

class ExampleUi {
 public:
  ExampleUi();

  PtySession& session() { return s_; }
  EmulatedTerminal& vt() { return s_.vt; }
  const std::filesystem::path& drive() const { return drive_.path(); }

  void send(const std::string& bytes) { s_.send(bytes); }
  // Each wait fails the test when what it waits for never comes.
  void waitText(int row, int col, const std::string& text);
  void waitZone1(const std::string& text) { waitText(24, 9, text); }
  void waitRowHas(int row, const std::string& text, bool present = true);
  void waitBells(int count);
  // The main screen with the pointer in the middle.
  void waitStarted();
  // The user's pointer goes to the cell and clicks there (0 left, 1 middle, 2 right).
  void clickAt(int col, int row, int button = 0);

  void openFileBox();
  void loadExample();
  // The option list editor of the example's menu and the command box of its first option,
  // at (13, 11): Modify on row 14, Erase on row 16.
  void openOptionBox();
  bool running();

 private:
  TempDir drive_;
  PtySession s_;
};

}  // namespace mmetest
