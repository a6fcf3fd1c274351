// The editor's side of the file formats' reports: messages in status zone 1.
#pragma once

#include "formats/format_report.h"
#include "screen/screen.h"
#include "screen/widgets.h"

namespace mme {

class StatusReporter final : public FormatReporter {
 public:
  explicit StatusReporter(Screen& scr) : scr_(scr) {}
  void fail(const char* message) override { reportFailure(scr_, message); }
  void note(const char* message) override { scr_.showStatus(message, 1); }

 private:
  Screen& scr_;
};

}  // namespace mme
