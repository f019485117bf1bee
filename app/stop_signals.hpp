#pragma once
// SIGINT and SIGTERM end the frame loop in order, like a closed window, but the exit log names
// the signal, so a script can tell a kill from a player closing the game.
#include <chrono>

namespace ve {

// How long a caught signal may wait for the frame loop to take it, once the loop runs.
inline constexpr std::chrono::seconds kStopGrace{3};

// How long the end of a session waits for the service's last requests (a run result, a log-out);
// a stop the loop has not taken gives them as long again after its grace.
inline constexpr std::chrono::seconds kServiceDrain{3};

// Catches SIGINT and SIGTERM from now on. Signals that come before the loop has taken the first
// are one stop: a second TERM from a service manager never cuts the shutdown. A signal the running
// loop has not taken within kStopGrace ends the program (exit status 128 + the signal, a line on
// stderr), so a frame that takes too long can never keep a stop waiting; before the loop's first
// frame, start-up keeps its own pace.
void catchStopSignals();

// The signal caught since the last call, or 0. The frame loop calls it once a frame; its first
// call starts the grace above.
int takeStopSignal();

// Called once the frame loop has ended: a signal from now on belongs to the orderly shutdown,
// which keeps its own pace. Takes and returns a signal the loop did not take, or 0.
int endStopSignalWatch();

// The exit reason for a caught signal: "sigint", "sigterm", else "signal".
const char* stopSignalReason(int signal);

// Work that a stop must not cut off: once the grace of a stop has passed, the program waits while
// `pending` answers true, for at most `limit` more. Called from the watchdog's thread, so `pending`
// must be safe there. Null: nothing holds a stop.
void holdStopsWhile(bool (*pending)(), std::chrono::milliseconds limit);

// While one lives, the main thread waits for the player (an error box, before the loop): a stop
// ends the program at once with `exitCode`, and a process forked meanwhile (the box's own) ends
// with the program, however the program ends.
class PlayerWait {
 public:
  explicit PlayerWait(int exitCode);
  ~PlayerWait();
  PlayerWait(const PlayerWait&) = delete;
  PlayerWait& operator=(const PlayerWait&) = delete;

  // A stop was caught before the wait began: skip the wait.
  bool stopCaught() const;
};

}  // namespace ve
