/*
 * Queues closures as steps and runs them from pump. The building methods append through add and
 * return the host, so calls chain; a waiting pump goes on from next_, running checks until one
 * input step has run, and throws PowerOff once the steps run out. Key steps capture this, so the
 * host must not be moved or copied after they are queued.
 */
#include "pc/scripted_host.h"

namespace pc {

ScriptedHost& ScriptedHost::add(std::function<void(Machine&)> run, bool isInput) {
  steps_.push_back({std::move(run), isInput});
  return *this;
}

ScriptedHost& ScriptedHost::move(int col, int row) {
  return add([col, row](Machine& m) { m.mouse.hostMove(col, row); }, true);
}

ScriptedHost& ScriptedHost::press(Button button) {
  return add([button](Machine& m) { m.mouse.hostButton(button, true); }, true);
}

ScriptedHost& ScriptedHost::release(Button button) {
  return add([button](Machine& m) { m.mouse.hostButton(button, false); }, true);
}

ScriptedHost& ScriptedHost::click(Button button) {
  return add(
      [button](Machine& m) {
        m.mouse.hostButton(button, true);
        m.mouse.hostButton(button, false);
      },
      true);
}

ScriptedHost& ScriptedHost::clickAt(int col, int row, Button button) {
  return move(col, row).click(button);
}

ScriptedHost& ScriptedHost::clickAtCell(int col, int row, Button button) {
  return add(
      [=](Machine& m) {
        m.mouse.hostButtonAt(button, true, col, row);
        m.mouse.hostButtonAt(button, false, col, row);
      },
      true);
}

ScriptedHost& ScriptedHost::keys(std::vector<int> codes) {
  return add(
      [this, codes = std::move(codes)](Machine& m) {
        bool dropped = false;
        // offer stands first in the || so that every code is offered even after one was dropped;
        // the bell then sounds once for the batch.
        for (int c : codes) dropped = !held_.offer(m.keyboard, c) || dropped;
        if (dropped) bell(m);
      },
      true);
}

ScriptedHost& ScriptedHost::keystroke(int code, bool shift) {
  return add(
      [this, code, shift](Machine& m) {
        if (!held_.offer(m.keyboard, Keystroke{code, shift})) bell(m);
      },
      true);
}

ScriptedHost& ScriptedHost::type(const std::string& text) {
  std::vector<int> codes;
  // Read as unsigned char, so that bytes above 127 do not become negative codes.
  for (unsigned char c : text) codes.push_back(c);
  return keys(std::move(codes));
}

ScriptedHost& ScriptedHost::check(Check check) {
  return add(std::move(check), false);
}

ScriptedHost& ScriptedHost::act(Check action) {
  return add(std::move(action), true);
}

void ScriptedHost::pump(Machine& machine, bool wait) {
  if (!held_.feed(machine.keyboard)) bell(machine);
  if (!wait) return;  // input is handed over only when the program has settled
  while (next_ < steps_.size()) {
    // next_ moves on before the step runs, so a step that throws is not run again.
    Step& step = steps_[next_++];
    step.run(machine);
    if (step.isInput) return;
  }
  throw PowerOff();
}

}  // namespace pc
