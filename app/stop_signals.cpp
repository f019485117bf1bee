#include "app/stop_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ve {
namespace {

using Clock = std::chrono::steady_clock;

// Shared with the handler and the watchdog's thread; lock-free atomics are safe in a handler.
std::atomic<int> gamePid{0};
std::atomic<int> pendingSignal{0};  // the stop not taken yet, 0 when none, -1 once the watchdog ends
std::atomic<bool> stopOver{false};  // a stop was taken or the loop has ended: later signals are part of it
std::atomic<bool> loopPolls{false};
std::atomic<int> waitExitCode{-1};  // a PlayerWait's exit code while one lives
std::atomic<bool (*)()> holdPending{nullptr};
std::atomic<int64_t> holdLimitMs{0};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onStopSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (::getpid() != gamePid.load()) {
    // A process a library forked (the error box's) has this handler too; it ends as by default.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  } else if (!stopOver.load()) {
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, signal) && wakePipe[1] >= 0) {
      const char byte = static_cast<char>(signal);
      (void)!::write(wakePipe[1], &byte, 1);
    }
  }
  errno = savedErrno;
}

// The box of a start-up error runs in a process SDL forks: tied to the main thread that waits for
// it, it ends when the game does, even when the game is killed.
void onFork() {
  if (waitExitCode.load() < 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != gamePid.load()) ::_exit(1);
}

[[noreturn]] void endNow(int status, bool workLeft) {
  const char text[] = "stop signal not taken within the grace: a frame took too long; the game ends now";
  const char left[] = ", before its last requests to the game service were done";
  (void)!::write(STDERR_FILENO, text, sizeof text - 1);
  if (workLeft) (void)!::write(STDERR_FILENO, left, sizeof left - 1);
  (void)!::write(STDERR_FILENO, "\n", 1);
  ::_exit(status);
}

// The frame loop takes a signal at the start of its next frame. A frame may take far longer than
// the player will wait (a huge window under a software rasterizer): once the loop runs, a signal it
// has not taken within the grace ends the program here, without the orderly shutdown, once the
// work that holds a stop is done or its limit has passed.
void watchStops() {
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(wakePipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    auto graceEnd = Clock::now() + kStopGrace;
    while (!stopOver.load()) {
      const int signal = pendingSignal.load();
      if (signal == 0) break;
      if (const int code = waitExitCode.load(); code >= 0) ::_exit(code);
      const auto now = Clock::now();
      // Start-up keeps its own pace; the grace counts while the loop polls.
      if (!loopPolls.load()) {
        graceEnd = now + kStopGrace;
      } else if (now > graceEnd) {
        bool (*pending)() = holdPending.load();
        const bool held = pending && pending();
        // Claimed first: a stop the loop takes at this very moment is the loop's to finish.
        int claimed = signal;
        if ((!held || now > graceEnd + std::chrono::milliseconds(holdLimitMs.load())) &&
            pendingSignal.compare_exchange_strong(claimed, -1))
          endNow(128 + static_cast<unsigned char>(signal), held);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// The stop not taken yet, taken now; never one the watchdog has claimed to end the program with.
int takePending() {
  int signal = pendingSignal.load();
  while (signal > 0 && !pendingSignal.compare_exchange_weak(signal, 0)) {
  }
  if (signal <= 0) return 0;
  stopOver = true;
  return signal;
}

}  // namespace

void catchStopSignals() {
  gamePid = static_cast<int>(::getpid());
  pendingSignal = 0;
  stopOver = false;
  loopPolls = false;
  static std::once_flag watcher;
  std::call_once(watcher, [] {
    ::pthread_atfork(nullptr, nullptr, onFork);
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) return;
    std::thread(watchStops).detach();
  });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  // The handler stays: a second signal is part of the same stop. Interrupted calls go on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int takeStopSignal() {
  loopPolls = true;
  return takePending();
}

int endStopSignalWatch() {
  loopPolls = false;
  stopOver = true;
  return takePending();
}

const char* stopSignalReason(int signal) {
  if (signal == SIGINT) return "sigint";
  if (signal == SIGTERM) return "sigterm";
  return "signal";
}

void holdStopsWhile(bool (*pending)(), std::chrono::milliseconds limit) {
  holdLimitMs = limit.count();
  holdPending = pending;
}

PlayerWait::PlayerWait(int exitCode) {
  if (!stopCaught()) waitExitCode = exitCode;
}

PlayerWait::~PlayerWait() { waitExitCode = -1; }

bool PlayerWait::stopCaught() const { return !stopOver.load() && pendingSignal.load() != 0; }

}  // namespace ve
