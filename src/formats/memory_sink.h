// A byte sink in memory that also keeps the size of every write (the image's chunks).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/format_report.h"

namespace mme {

class MemorySink final : public ByteSink {
 public:
  bool write(const void* bytes, int count) override {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + count);
    writes.push_back(count);
    return true;
  }
  bool close() override {
    closed = true;
    return true;
  }

  std::vector<uint8_t> data;
  std::vector<int> writes;
  bool closed = false;
};

}  // namespace mme
