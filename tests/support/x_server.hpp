#pragma once
// A private X server (Xvfb) for tests that need a real display: it takes the first free display
// number itself and goes when the object does.
#include <memory>
#include <string>

#include "tests/support/process.hpp"

namespace ve::test {

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The DISPLAY value (":N"), empty when no server could start.
  const std::string& display() const { return display_; }
  // Why no server could start, for the test's skip message.
  const std::string& problem() const { return problem_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
  std::string problem_;
};

}  // namespace ve::test
