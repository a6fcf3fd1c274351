// The host of the virtual PC in a web page: it hands the page's keys and pointer to the
// machine, shows the machine's frames on the page, and waits for the page while nothing
// happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/host_input.h"
#include "pc/machine.h"
#include "pc/work_journal.h"
#include "web/page.h"

namespace web {

class WebHost : public pc::Host, private pc::PausingHost {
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
  void present(pc::Machine& machine) override;

 private:
  // True when the machine got anything of `events`.
  bool takeInput(pc::Machine& machine, const std::vector<PageEvent>& events);
  // What a pause needs.
  int64_t clockMilliseconds() override { return page_.now(); }
  void waitForInput(pc::Machine& machine, int milliseconds) override {
    takeInput(machine, page_.wait(milliseconds));
  }

  Page& page_;
  std::optional<pc::Frame> shown_;
  std::optional<bool> readingKeysShown_;  // as the page was last told
  pc::HostInput input_;                   // keys and pointer as the page last reported them
  pc::WorkJournal* journal_ = nullptr;
};

}  // namespace web
