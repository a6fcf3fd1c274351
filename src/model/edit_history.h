// The steps of editing a document, as undo and redo walk them: the document's text form
// after each step, kept as the span that each step changed, within a bound of steps and of
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace mme {

// The file a document belongs to: its name as the title bar shows it, and its text as it was
// last loaded or saved (what the unsaved mark compares with).
struct FileIdentity {
  std::string fileName;
  std::string savedContent;
  bool operator==(const FileIdentity&) const = default;
};

class EditHistory {
 public:
  // The steps kept, the oldest forgotten first; and the bytes their spans, names and files
  // may take together (the newest step is kept whatever it takes).
  static constexpr size_t kMaxSteps = 100;
  static constexpr size_t kMaxBytes = size_t{16} << 20;

  // Forgets every step: the document stands as `content`, of `file`.
  void restart(std::string content, FileIdentity file);

  // The document as the last step, undo or redo left it.
  const std::string& content() const { return content_; }
  const FileIdentity& file() const { return file_; }

  // The document was changed in place and now reads `content`: a step named `name`, which
  // forgets the steps that could be redone. False, and nothing kept, when it reads the same.
  bool record(std::string name, const std::string& content);
  // The document was replaced by another, of another file (a load, an abort): a step that
  // brings the file back with the document when it is undone or redone.
  void recordReplacement(std::string name, const std::string& content, FileIdentity file);
  // The document was saved: from now on it belongs to `file`, and so do the steps that
  // reach it without crossing a replacement.
  void saved(FileIdentity file);

  // What an undo or a redo left: the step's name, and whether it changed the file.
  struct Walked {
    std::string name;
    bool fileChanged = false;
  };
  std::optional<Walked> undo();
  std::optional<Walked> redo();

  size_t undoable() const { return applied_; }
  size_t redoable() const { return steps_.size() - applied_; }
  size_t bytes() const { return bytes_; }
  // Goes up with every change of the document the history was told of or made: a step,
  // an undo, a redo, a restart.
  uint64_t revision() const { return revision_; }

 private:
  struct Files {
    FileIdentity before, after;
  };
  struct Step {
    std::string name;
    size_t at = 0;               // where the changed span begins
    std::string removed;         // the span before the step
    std::string inserted;        // the span after it
    std::optional<Files> files;  // a replacement's files
    size_t bytes() const;
  };

  void push(Step step, const std::string& content);
  void forgetRedoable();
  void keepWithinBounds();
  Step* lastReplacementApplied();
  Step* firstReplacementToRedo();

  std::string content_;
  FileIdentity file_;
  std::deque<Step> steps_;
  size_t applied_ = 0;  // steps_[0, applied_) can be undone, the rest redone
  size_t bytes_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace mme
