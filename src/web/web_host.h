// The host of the virtual PC in a web page: it hands the page's keys and pointer to the
// machine, shows the machine's frames on the page, and waits for the page while nothing
// happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pointer_input.h"
#include "pc/work_journal.h"
#include "web/page.h"

namespace web {

class WebHost : public pc::Host {
 public:
  explicit WebHost(Page& page) : page_(page) {}

  void pump(pc::Machine& machine, bool wait) override;
  void bell(pc::Machine& machine) override;
  // Ended early by a key, which the machine gets, or a button press, which it never gets.
  void pause(pc::Machine& machine, int milliseconds) override;
  bool mousePresent() const override { return true; }
  void windowTitle(pc::Machine&, std::string_view title) override {
    page_.title(std::string(title));
  }

  pc::WorkJournal* workJournal() override { return journal_; }
  void keepWorkIn(pc::WorkJournal* journal) { journal_ = journal; }

  // Shows the machine's frame when it differs from what the page shows.
  void present(pc::Machine& machine);

 private:
  // True when the machine got anything of `events`.
  bool takeInput(pc::Machine& machine, const std::vector<PageEvent>& events);
  bool deliver(pc::Machine& machine, const std::vector<PageEvent>& events, bool& keysDropped);
  bool deliverKey(pc::Machine& machine, const PageEvent& e, bool& keysDropped);

  Page& page_;
  std::optional<pc::Frame> shown_;
  std::optional<bool> readingKeysShown_;  // as the page was last told
  pc::PointerInput pointer_;              // the pointer as the page last reported it
  pc::KeyHold heldKeys_;                  // what a paste brings faster than the keyboard takes it
  pc::WorkJournal* journal_ = nullptr;
};

}  // namespace web
