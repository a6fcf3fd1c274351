// The record: a first line naming it and its version, then one field a line, each text as
// its length and its bytes:
//   mme unsaved work 1
//   drive C
//   name 10:C:MENU.TMT
//   saved 123:<bytes>
//   text 456:<bytes>
#include "formats/kept_work.h"

#include <charconv>
#include <utility>

namespace mme {

namespace {

constexpr std::string_view kFirstLine = "mme unsaved work 1\n";

void appendText(std::string& out, std::string_view label, std::string_view text) {
  out += label;
  out += ' ';
  out += std::to_string(text.size());
  out += ':';
  out += text;
  out += '\n';
}

// Reads the fields off the front of the bytes; every take fails once one has.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  bool literal(std::string_view expected) {
    if (!ok_ || rest_.substr(0, expected.size()) != expected) return ok_ = false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  bool text(std::string_view label, size_t limit, std::string& into) {
    if (!literal(label) || !literal(" ")) return false;
    size_t length = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
    const size_t digits = static_cast<size_t>(end - rest_.data());
    // Plain decimal, as written: no sign, no leading zero.
    if (error != std::errc() || digits == 0 || (digits > 1 && rest_[0] == '0') || length > limit)
      return ok_ = false;
    rest_.remove_prefix(digits);
    if (!literal(":") || rest_.size() < length) return ok_ = false;
    into.assign(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return literal("\n");
  }
  char character() {
    if (!ok_ || rest_.empty()) {
      ok_ = false;
      return 0;
    }
    const char c = rest_[0];
    rest_.remove_prefix(1);
    return c;
  }
  bool finished() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace

std::string keptWorkBytes(const KeptWork& work) {
  std::string out(kFirstLine);
  out += "drive ";
  out += static_cast<char>('A' + work.drive);
  out += '\n';
  appendText(out, "name", work.fileName);
  appendText(out, "saved", work.savedText);
  appendText(out, "text", work.text);
  return out;
}

bool readKeptWork(std::string_view bytes, KeptWork& work) {
  FieldReader r(bytes);
  KeptWork read;
  r.literal(kFirstLine);
  r.literal("drive ");
  const char letter = r.character();
  if (letter < 'A' || letter > 'Z') return false;
  read.drive = static_cast<uint8_t>(letter - 'A');
  r.literal("\n");
  r.text("name", kMaxKeptFileName, read.fileName);
  r.text("saved", kMaxKeptText, read.savedText);
  r.text("text", kMaxKeptText, read.text);
  if (!r.finished() || read.fileName.find('\0') != std::string::npos) return false;
  work = std::move(read);
  return true;
}

}  // namespace mme
