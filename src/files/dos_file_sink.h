// A byte sink on a file handle of the virtual DOS disk, reached through the Screen services.
#pragma once

#include "formats/format_report.h"
#include "screen/screen.h"

namespace mme {

class DosFileSink final : public ByteSink {
 public:
  DosFileSink(Screen& scr, int handle) : scr_(scr), handle_(handle) {}
  bool write(const void* bytes, int count) override {
    return handle_ >= 0 && scr_.writeFile(handle_, bytes, count) == count;
  }
  bool close() override {
    if (handle_ < 0) return false;
    const int result = scr_.closeFile(handle_);
    handle_ = -1;
    return result >= 0;
  }

 private:
  Screen& scr_;
  int handle_;
};

}  // namespace mme
