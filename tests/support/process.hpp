#pragma once
// Runs the real program as a child process under a time limit, capturing its output.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ve::test {

struct ProcessOptions {
  std::vector<std::string> args;                            // without the program itself
  std::vector<std::pair<std::string, std::string>> env;     // set in the child
  std::vector<std::string> unsetEnv;                        // removed from the child
  double timeoutSeconds = 60.0;                             // then SIGKILL
  // Called every few milliseconds with the child's pid while it runs; returning true sends
  // SIGTERM once.
  std::function<bool(int pid)> terminateWhen;
};

struct ProcessResult {
  int exitCode = -1;     // -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

ProcessResult runProcess(const std::string& program, const ProcessOptions& options);

// True once the process has the named file mapped (a sign of how far start-up got).
bool processMaps(int pid, const std::string& fileName);

// Headless settings for the game: SDL's offscreen driver and no X display.
ProcessOptions headlessGame(std::vector<std::string> args);

}  // namespace ve::test
