#include "tests/support/x_server.hpp"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ve::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

}  // namespace

XServer::XServer() {
  if (!std::filesystem::exists(kXvfb)) {
    problem_ = std::string("no ") + kXvfb + " (tools/setup.sh installs xvfb)";
    return;
  }
  ProcessOptions options;
  // -displayfd: the server picks a free display and writes its number to stdout once it accepts
  // clients; no TCP, only the local socket.
  options.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
  options.timeoutSeconds = 600.0;
  server_ = std::make_unique<ChildProcess>(kXvfb, options);
  while (server_->running()) {
    const std::string out = server_->outSoFar();
    if (!out.empty() && out.back() == '\n') {
      display_ = ":" + out.substr(0, out.size() - 1);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const ProcessResult ended = server_->wait();
  problem_ = std::string(kXvfb) + " ended with " + std::to_string(ended.exitCode) + ": " + ended.err;
}

XServer::~XServer() {
  // Asked to end, the server takes its lock file and socket away.
  if (server_ && server_->running()) {
    ::kill(server_->pid(), SIGTERM);
    server_->wait();
  }
}

}  // namespace ve::test
