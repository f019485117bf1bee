#include "app/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace ve {
namespace {

// Set in the handler and by the loop; lock-free atomics are safe in a signal handler.
std::atomic<int> caughtSignal{0};
std::atomic<int> signalsCaught{0};
std::atomic<int> signalsTaken{0};
std::atomic<bool> loopPolls{false};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  // Counted before it is published: whoever takes the signal also sees it counted, so the
  // watchdog never waits on a signal already taken.
  signalsCaught.fetch_add(1);
  caughtSignal.store(signal);
  const char byte = static_cast<char>(signal);
  if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

// The frame loop takes a signal at the start of its next frame. A frame may take far longer than
// the player will wait (a huge window under a software rasterizer): once the loop runs, a signal it
// has not taken within the grace ends the program here, without the orderly shutdown.
void watchStops() {
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(wakePipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const int caught = signalsCaught.load();
    auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (signalsTaken.load() < caught) {
      // Start-up and the shutdown after the loop keep their own pace; the grace counts while the
      // loop polls.
      if (!loopPolls.load()) deadline = std::chrono::steady_clock::now() + kStopGrace;
      if (std::chrono::steady_clock::now() > deadline) {
        const char text[] = "stop signal not taken within the grace: a frame took too long; the game ends now\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        ::_exit(128 + static_cast<unsigned char>(byte));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

int takePending() {
  const int signal = caughtSignal.exchange(0);
  if (signal != 0) signalsTaken = signalsCaught.load();
  return signal;
}

}  // namespace

void catchStopSignals() {
  static std::once_flag watcher;
  std::call_once(watcher, [] {
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) return;
    std::thread(watchStops).detach();
  });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;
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
  return takePending();
}

const char* stopSignalReason(int signal) {
  if (signal == SIGINT) return "sigint";
  if (signal == SIGTERM) return "sigterm";
  return "signal";
}

}  // namespace ve
