// Where a program keeps the work it has not saved, outside the PC's drives, so that the next
// start for the same place brings it back after a closed window, a crash or a reload: a
// service of the host (files under the user's state folder, a browser's storage).
#pragma once

#include <string>
#include <string_view>

namespace pc {

class WorkJournal {
 public:
  virtual ~WorkJournal() = default;

  // What an earlier run kept here and never discarded; empty when nothing was.
  virtual std::string keptBefore() = 0;
  // `bytes` are kept in place of what was, at the latest a second from now, and before the
  // program ends by any way the host can see coming.
  virtual void keep(std::string_view bytes) = 0;
  // Nothing is kept any more: the work is saved or given up.
  virtual void discard() = 0;
  // False when the host has nowhere to keep the work (no state folder, every journal of the
  // place in use by other runs): keep and discard then do nothing.
  virtual bool usable() const = 0;
  // The document stands as the file `fileName` ("C:MENU.TMT") holds it, just loaded or saved:
  // a host that reopens the last file at start remembers it.
  virtual void loadedOrSaved(std::string_view /*fileName*/) {}
};

}  // namespace pc
