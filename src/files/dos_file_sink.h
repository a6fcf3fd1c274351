// A byte sink on a file handle of the virtual DOS disk, reached through the DOS services.
#pragma once

#include "formats/format_report.h"
#include "screen/dos.h"

namespace mme {

class DosFileSink final : public ByteSink {
 public:
  DosFileSink(Dos& dos, int handle) : dos_(dos), handle_(handle) {}
  bool write(const void* bytes, int count) override {
    return handle_ >= 0 && dos_.writeFile(handle_, bytes, count) == count;
  }
  bool close() override {
    if (handle_ < 0) return false;
    const int result = dos_.closeFile(handle_);
    handle_ = -1;
    return result >= 0;
  }

 private:
  Dos& dos_;
  int handle_;
};

}  // namespace mme
