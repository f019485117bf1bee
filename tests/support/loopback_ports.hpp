#pragma once
// Loopback TCP ports for failure tests: one nothing listens on, and a listener that never
// accepts (connections complete in the kernel, then nothing is ever answered).
#include <cstdint>

namespace ve::test {

// A 127.0.0.1 port bound once and released, so connecting to it is refused.
int closedLoopbackPort();

class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  // A connection has been made to it (it waits in the backlog, never accepted).
  bool connectedTo() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ve::test
