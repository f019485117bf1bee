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

// The stop's state is one word, so the handler, the watchdog and the loop each change it in one
// step: the signal not taken yet, and three marks.
constexpr uint32_t kSignalBits = 0xFF;
constexpr uint32_t kClaimed = 1u << 8;     // the watchdog ends the program with the pending signal
constexpr uint32_t kOver = 1u << 9;        // a stop was taken or the loop has ended: later ones join it
constexpr uint32_t kLoopPolls = 1u << 10;  // the frame loop runs and takes signals
std::atomic<uint32_t> stopState{0};

int pendingOf(uint32_t state) { return static_cast<int>(state & kSignalBits); }

// Shared with the handler and the watchdog's thread; lock-free atomics are safe in a handler.
std::atomic<int> gamePid{0};
std::atomic<int> waitExitCode{-1};  // a PlayerWait's exit code while one lives
std::atomic<bool (*)()> holdPending{nullptr};
std::atomic<int64_t> holdLimitMs{0};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (::getpid() != gamePid.load()) {
    // A process a library forked (the error box's) has this handler too; it ends as by default.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  } else {
    // Only the first signal of a stop is kept; the watchdog hears of it once.
    uint32_t state = stopState.load();
    while (!(state & kOver) && pendingOf(state) == 0) {
      if (stopState.compare_exchange_weak(state, state | (static_cast<uint32_t>(signal) & kSignalBits))) {
        const char byte = static_cast<char>(signal);
        if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], &byte, 1);
        break;
      }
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
    for (;;) {
      uint32_t state = stopState.load();
      const int signal = pendingOf(state);
      if ((state & kOver) || signal == 0) break;
      if (const int code = waitExitCode.load(); code >= 0) ::_exit(code);
      const auto now = Clock::now();
      // Start-up keeps its own pace; the grace counts while the loop polls.
      if (!(state & kLoopPolls)) {
        graceEnd = now + kStopGrace;
      } else if (now > graceEnd) {
        bool (*pending)() = holdPending.load();
        const bool held = pending && pending();
        // Claimed first: a stop the loop takes at this very moment is the loop's to finish.
        if ((!held || now > graceEnd + std::chrono::milliseconds(holdLimitMs.load())) &&
            stopState.compare_exchange_strong(state, state | kClaimed))
          endNow(128 + signal, held);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// The stop not taken yet, taken now, with `marks` set and `cleared` cleared in the same step; never
// one the watchdog has claimed to end the program with.
int takePending(uint32_t marks, uint32_t cleared) {
  uint32_t state = stopState.load();
  for (;;) {
    if (state & kClaimed) return 0;
    const int signal = pendingOf(state);
    const uint32_t next = ((state & ~(kSignalBits | cleared)) | marks | (signal ? kOver : 0));
    if (stopState.compare_exchange_weak(state, next)) return signal;
  }
}

}  // namespace

void catchStopSignals() {
  gamePid = static_cast<int>(::getpid());
  stopState = 0;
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

int takeStopSignal() { return takePending(kLoopPolls, 0); }

int endStopSignalWatch() { return takePending(kOver, kLoopPolls); }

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

bool PlayerWait::stopCaught() const {
  const uint32_t state = stopState.load();
  return !(state & kOver) && pendingOf(state) != 0;
}

}  // namespace ve
