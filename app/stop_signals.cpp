#include "app/stop_signals.hpp"

#include <csignal>

namespace ve {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

void onStopSignal(int signal) { caughtSignal = signal; }

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int takeStopSignal() {
  const int signal = caughtSignal;
  caughtSignal = 0;
  return signal;
}

const char* stopSignalReason(int signal) {
  if (signal == SIGINT) return "sigint";
  if (signal == SIGTERM) return "sigterm";
  return "signal";
}

}  // namespace ve
