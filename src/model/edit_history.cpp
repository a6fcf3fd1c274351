/*
 * Keeps a document's edits in one deque that applied_ divides into steps to undo and steps to
 * redo. Recording ends in push, which compares the new text with content_ and stores the differing
 * span; undo and redo move applied_ by one and splice a span back. bytes_ must equal the sum of
 * the steps' bytes(), so code that adds, drops or resizes a step adjusts it too.
 */
#include "model/edit_history.h"

#include <algorithm>
#include <utility>

namespace mme {

namespace {

// The length of what `a` and `b` share at their start, and then at their end (never
// overlapping the start).
size_t commonPrefix(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

size_t commonSuffix(const std::string& a, const std::string& b, size_t prefix) {
  // Taking the prefix off first keeps the spans apart: from "aa" to "aaa" the prefix is 2 and the
  // suffix 0, where a suffix of 2 would make the subtractions in push wrap around.
  const size_t n = std::min(a.size(), b.size()) - prefix;
  size_t i = 0;
  while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

size_t identityBytes(const FileIdentity& f) {
  return f.fileName.size() + f.savedContent.size();
}

}  // namespace

size_t EditHistory::Step::bytes() const {
  size_t total = sizeof(Step) + name.size() + removed.size() + inserted.size();
  if (files) total += identityBytes(files->before) + identityBytes(files->after);
  return total;
}

void EditHistory::restart(std::string content, FileIdentity file) {
  content_ = std::move(content);
  file_ = std::move(file);
  steps_.clear();
  applied_ = 0;
  bytes_ = 0;
  ++revision_;
}

bool EditHistory::record(std::string name, const std::string& content) {
  if (content == content_) return false;
  Step step;
  step.name = std::move(name);
  push(std::move(step), content);
  return true;
}

void EditHistory::recordReplacement(std::string name, const std::string& content,
                                    FileIdentity file) {
  Step step;
  step.name = std::move(name);
  // Needs the old file_, so it comes before the assignment below. Equal text still makes a step
  // here, since the file may differ.
  step.files = Files{file_, file};
  file_ = std::move(file);
  push(std::move(step), content);
}

void EditHistory::push(Step step, const std::string& content) {
  forgetRedoable();
  // From "cat" to "cart" the prefix is 2 and the suffix 1, so the step removes "" and inserts "r"
  // at 2.
  const size_t prefix = commonPrefix(content_, content);
  const size_t suffix = commonSuffix(content_, content, prefix);
  step.at = prefix;
  step.removed = content_.substr(prefix, content_.size() - prefix - suffix);
  step.inserted = content.substr(prefix, content.size() - prefix - suffix);
  content_ = content;
  // Counted before the step is moved from.
  bytes_ += step.bytes();
  steps_.push_back(std::move(step));
  ++applied_;
  ++revision_;
  keepWithinBounds();
}

void EditHistory::forgetRedoable() {
  while (steps_.size() > applied_) {
    bytes_ -= steps_.back().bytes();
    steps_.pop_back();
  }
}

void EditHistory::keepWithinBounds() {
  // Only steps that can be undone go: the next redo is never lost.
  while (applied_ > 0 && (steps_.size() > kMaxSteps || (steps_.size() > 1 && bytes_ > kMaxBytes))) {
    bytes_ -= steps_.front().bytes();
    steps_.pop_front();
    // applied_ counts from the front, so it falls with each step dropped there.
    --applied_;
  }
}

EditHistory::Step* EditHistory::lastReplacementApplied() {
  for (size_t i = applied_; i-- > 0;)
    if (steps_[i].files) return &steps_[i];
  return nullptr;
}

EditHistory::Step* EditHistory::firstReplacementToRedo() {
  for (size_t i = applied_; i < steps_.size(); ++i)
    if (steps_[i].files) return &steps_[i];
  return nullptr;
}

// Steps between two replacements share one file, held as `after` in the replacement before them
// and as `before` in the next. Both are updated, so crossing either one arrives at the new file.
void EditHistory::saved(FileIdentity file) {
  const auto resize = [this](FileIdentity& f, const FileIdentity& now) {
    bytes_ = bytes_ - identityBytes(f) + identityBytes(now);
    f = now;
  };
  if (Step* s = lastReplacementApplied()) resize(s->files->after, file);
  if (Step* s = firstReplacementToRedo()) resize(s->files->before, file);
  file_ = std::move(file);
  keepWithinBounds();
}

std::optional<EditHistory::Walked> EditHistory::undo() {
  if (applied_ == 0) return std::nullopt;
  // The offset fits only because steps are walked strictly in order, with content_ just as this
  // step left it.
  const Step& step = steps_[--applied_];
  content_.replace(step.at, step.inserted.size(), step.removed);
  if (step.files) file_ = step.files->before;
  ++revision_;
  return Walked{step.name, step.files.has_value()};
}

std::optional<EditHistory::Walked> EditHistory::redo() {
  if (applied_ == steps_.size()) return std::nullopt;
  const Step& step = steps_[applied_++];
  content_.replace(step.at, step.removed.size(), step.inserted);
  if (step.files) file_ = step.files->after;
  ++revision_;
  return Walked{step.name, step.files.has_value()};
}

}  // namespace mme
