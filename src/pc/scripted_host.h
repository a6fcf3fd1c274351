// A host that plays a script: input steps for the machine and checkpoints that look at it.
// Steps are handed over one at a time, whenever the program waits for input, so that a
// checkpoint sees the machine after the program has done all it does with the input before.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace pc {

class ScriptedHost : public Host {
 public:
  using Check = std::function<void(Machine&)>;

  ScriptedHost& move(int col, int row);
  ScriptedHost& press(Button button);
  ScriptedHost& release(Button button);
  // A press and its release in one step: two polls see them.
  ScriptedHost& click(Button button);
  // Move, then click, as two steps.
  ScriptedHost& clickAt(int col, int row, Button button = Button::Left);
  // A click as a terminal reports it: press and release each with the cell, in one step.
  ScriptedHost& clickAtCell(int col, int row, Button button = Button::Left);
  // Keys typed at once; those the full keyboard cannot take are held while the program
  // reads keys, as a terminal's paste is, and dropped with the bell otherwise.
  ScriptedHost& keys(std::vector<int> codes);
  // One key typed with Shift held or not, where its code does not tell it.
  ScriptedHost& keystroke(int code, bool shift);
  ScriptedHost& type(const std::string& text);
  ScriptedHost& check(Check check);
  // Runs `action` on the machine as a step of its own (for faults injected mid-script).
  ScriptedHost& act(Check action);

  void pump(Machine& machine, bool wait) override;
  void bell(Machine&) override { ++bells; }
  void pause(Machine& m, int) override {
    ++pauses;
    if (onPause) onPause(m);
  }
  bool mousePresent() const override { return mouse; }
  void standardOutput(Machine&, std::string_view bytes) override { output.append(bytes); }
  void windowTitle(Machine&, std::string_view title) override { titles.emplace_back(title); }
  WorkJournal* workJournal() override { return journal; }

  bool done() const { return next_ >= steps_.size(); }

  bool mouse = true;
  int bells = 0;
  int pauses = 0;
  // Looks at the machine during each pause, when a message shown for its length stands.
  Check onPause;
  std::string output;
  std::vector<std::string> titles;  // every window title the program gave, in order
  WorkJournal* journal = nullptr;   // none unless a test gives one

 private:
  struct Step {
    std::function<void(Machine&)> run;
    bool isInput;
  };
  ScriptedHost& add(std::function<void(Machine&)> run, bool isInput);

  std::vector<Step> steps_;
  size_t next_ = 0;
  KeyHold held_;
};

}  // namespace pc
