#pragma once
// SIGINT and SIGTERM end the frame loop in order, like a closed window, but the exit log names
// the signal, so a script can tell a kill from a player closing the game.
#include <chrono>

namespace ve {

// How long a caught signal may wait for the frame loop to take it, once the loop runs.
inline constexpr std::chrono::seconds kStopGrace{3};

// Catches SIGINT and SIGTERM from now on; a second signal of the same kind ends the program at
// once, and a signal the running loop has not taken within kStopGrace ends it too (exit status
// 128 + the signal, a line on stderr), so a frame that takes too long can never keep a stop waiting.
void catchStopSignals();

// The signal caught since the last call, or 0. The frame loop calls it once a frame; its first
// call starts the grace above.
int takeStopSignal();

// Called once the frame loop has ended: a signal from now on waits for the orderly shutdown
// however long it takes (a second one of the same kind still ends the program at once). Takes
// and returns a signal the loop did not take, or 0.
int endStopSignalWatch();

// The exit reason for a caught signal: "sigint", "sigterm", else "signal".
const char* stopSignalReason(int signal);

}  // namespace ve
