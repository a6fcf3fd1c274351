// The whole editor driven by the input: moves, presses, releases, clicks and keys anywhere,
// with drives A: and C: on directories of their own. After every step the document keeps
// its invariants; afterwards nothing stands outside the drives' directories and no save has
// left a temporary file behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/checks.h"
#include "model/document.h"
#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "screen/editor.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  Tree() {
    char pattern[] = "/tmp/fuzz-editor-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    fs::create_directory(root / "a");
    fs::create_directory(root / "c");
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// Steps from the input: an opcode byte, then its operands. No check between the steps: the
// main loop checks the document after every poll, and inside a box the empty last record
// holds the title being typed. A set top bit of a button's opcode takes the middle button;
// bit 6 of a click's opcode reports it at its cell, as a terminal does. Opcodes 8 to 11 give
// input as a terminal host does (a jump of the pointer, a press or release at a cell, the
// middle button too) and take the frame a host would show; 12 to 15 are 4 to 7 again.
void addSteps(pc::ScriptedHost& host, const uint8_t* data, size_t size) {
  constexpr pc::Button kButtons[] = {pc::Button::Left, pc::Button::Right};
  constexpr pc::Button kAllButtons[] = {pc::Button::Left, pc::Button::Right, pc::Button::Middle};
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  auto button = [&](uint8_t op) {
    const pc::Button b = kButtons[next() & 1];
    return (op & 0x80) != 0 ? pc::Button::Middle : b;
  };
  for (int steps = 0; at < size && steps < 400; ++steps) {
    const uint8_t op = next();
    const int kind = op % 16 < 12 ? op % 16 : op % 8;
    switch (kind) {
      case 0: {
        const int col = next() % pc::kColumns;
        host.move(col, next() % pc::kRows);
        break;
      }
      case 1:
        host.press(button(op));
        break;
      case 2:
        host.release(button(op));
        break;
      case 3:
        host.click(button(op));
        break;
      case 4: {
        const int col = next() % pc::kColumns;
        const int row = next() % pc::kRows;
        if ((op & 0x40) != 0)
          host.clickAtCell(col, row, kButtons[op >> 7]);
        else
          host.clickAt(col, row, kButtons[op >> 7]);
        break;
      }
      case 5:
        host.keys({next() | 1});
        break;
      case 6:
        host.keys({-(next() | 1)});
        break;
      case 8: {
        const int col = next() % pc::kColumns, row = next() % pc::kRows;
        host.act([col, row](pc::Machine& m) { m.mouse.hostJump(col, row); });
        break;
      }
      case 9:
      case 10: {
        const pc::Button button = kAllButtons[next() % 3];
        const int col = next() % pc::kColumns, row = next() % pc::kRows;
        const bool down = kind == 9;
        host.act([=](pc::Machine& m) { m.mouse.hostButtonAt(button, down, col, row); });
        break;
      }
      case 11:
        // The pointer is drawn into the frame at its cell, which must lie on the screen.
        host.check([](pc::Machine& m) {
          if (m.mouse.pointerCol() >= pc::kColumns || m.mouse.pointerRow() >= pc::kRows)
            std::abort();
          (void)m.frame();
        });
        break;
      default: {
        // A few ordinary keys at once, as a paste.
        std::string text;
        for (int n = 1 + next() % 8; n > 0; --n) text += static_cast<char>(next() | 0x20);
        host.type(text);
        break;
      }
    }
  }
}

void checkTree(const fs::path& root) {
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename() != "a" && e.path().filename() != "c") std::abort();
  for (const char* drive : {"a", "c"})
    for (const auto& e : fs::directory_iterator(root / drive))
      if (e.path().filename().string().starts_with(".mmesave")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Tree tree;  // one scratch directory for the whole run
  std::error_code ec;
  for (const char* drive : {"a", "c"})
    for (const auto& e : fs::directory_iterator(tree.root / drive)) fs::remove_all(e.path(), ec);
  {
    pc::ScriptedHost host;
    pc::Machine machine{host};
    machine.disk.mapDrive(0, tree.root / "a");
    machine.disk.mapDrive(2, tree.root / "c");
    machine.disk.selectDrive(2);
    mme::Editor editor{machine};
    addSteps(host, data, size);
    try {
      if (mme::startUp(editor)) {
        mme::runMainLoop(editor);
        mme::shutDown(editor);
        mme::checkDocument(editor.doc);
      }
    } catch (const pc::PowerOff&) {
      // The steps ran out, perhaps inside a box that was filling in a new title.
    }
  }
  checkTree(tree.root);
  return 0;
}
