/*
 * Puts an editor on a virtual machine whose drive 2 is a temporary host directory. run() plays the
 * host's script through start, main loop and shutdown, while startEditor() stops after the start.
 * Until one of them is called `editor` is null; the zone readers need just the machine's screen.
 */
#include "support/editor_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

namespace mmetest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("mme-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempDir::exists(const std::string& name) const {
  return fs::exists(path_ / name);
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

EditorTest::EditorTest(bool monochrome) : machine(host, pc::MachineConfig{monochrome}) {
  machine.disk.mapDrive(2, drive.path());
}

void EditorTest::run() {
  editor = std::make_unique<mme::Editor>(machine);
  try {
    if (!mme::startUp(*editor)) return;
    mme::runMainLoop(*editor);
    mme::shutDown(*editor);
    // Reached only when shutDown returns: a failed start or a PowerOff from the steps above leaves
    // quit false.
    quit = true;
  } catch (const pc::PowerOff&) {
  }
}

mme::Editor& EditorTest::startEditor() {
  editor = std::make_unique<mme::Editor>(machine);
  EXPECT_TRUE(mme::startUp(*editor));
  return *editor;
}

std::string EditorTest::zone1() const {
  return trimRight(text(24, 9, 42));
}
std::string EditorTest::zone2() const {
  return trimRight(text(24, 55, 25));
}

}  // namespace mmetest
