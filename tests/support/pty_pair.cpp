/*
 * Opens the master, makes the slave openable with grantpt and unlockpt, then opens it by name;
 * O_NOCTTY keeps either from becoming the test process's own controlling terminal.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace mmetest {

PtyPair::PtyPair() {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  resize(80, 25);
}

PtyPair::~PtyPair() {
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
}

void PtyPair::resize(int cols, int rows) const {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master, TIOCSWINSZ, &ws);
}

}  // namespace mmetest
