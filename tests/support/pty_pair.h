// A pseudo-terminal's two ends, 80 x 25, closed with the pair.
#pragma once

namespace mmetest {

struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Sets the size the slave side reports (TIOCSWINSZ).
  void resize(int cols, int rows) const;

  int master = -1, slave = -1;  // -1 once closed (a test may hang up the master itself)
};

}  // namespace mmetest
