#pragma once
// Runs the real program as a child process under a time limit, capturing its output.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ve::test {

struct ProcessOptions {
  std::vector<std::string> args;                            // without the program itself
  // Set in the child. The child inherits ASAN_OPTIONS with detect_leaks=0 added, unless set here.
  std::vector<std::pair<std::string, std::string>> env;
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

// A child started without waiting for it, so a test can play the other side while it runs.
// The options' time limit counts from the start; a child still running when this is destroyed
// is killed.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const ProcessOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // False once the child has ended (or was killed at the time limit, or never started).
  bool running();
  // Waits for the end (the time limit still applies) and collects the exit and the output.
  ProcessResult wait();
  // What the child has written to stdout and stderr so far.
  std::string outSoFar() const;
  std::string errSoFar() const;

 private:
  ProcessOptions options_;
  std::string outPath_, errPath_;
  int pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  bool timedOut_ = false;
  bool terminated_ = false;
  double start_ = 0.0;
};

// True once the process has the named file mapped (a sign of how far start-up got).
bool processMaps(int pid, const std::string& fileName);

// The processes whose parent is `pid` now.
std::vector<int> childProcesses(int pid);

// True when `pid` runs no more: gone, or dead and waiting to be reaped.
bool processEnded(int pid);

// Headless settings for the game: SDL's offscreen driver and no X display.
ProcessOptions headlessGame(std::vector<std::string> args);

}  // namespace ve::test
