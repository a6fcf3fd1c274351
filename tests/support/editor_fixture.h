// A fresh editor on a fresh virtual PC, driven by a script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "shell/main_loop.h"
#include "support/screen_grid.h"

namespace mmetest {

// A directory of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

class EditorTest : public ::testing::Test {
 protected:
  explicit EditorTest(bool monochrome = false);

  // Runs the whole editor until the script is used up (or the user quits).
  void run();
  // Starts the editor without running the main loop, for tests of single functions.
  mme::Editor& startEditor();

  std::string text(int row, int col = 0, int width = pc::kColumns) const {
    return rowText(machine, row, col, width);
  }
  std::string attrs(int row, int col = 0, int width = pc::kColumns) const {
    return rowAttrs(machine, row, col, width);
  }
  // Zone 1 and zone 2 of the status line, trailing blanks cut.
  std::string zone1() const;
  std::string zone2() const;

  TempDir drive;
  pc::ScriptedHost host;
  pc::Machine machine;
  std::unique_ptr<mme::Editor> editor;
  bool quit = false;  // the editor left its main loop on its own
};

std::string trimRight(std::string s);

}  // namespace mmetest
