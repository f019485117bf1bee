#pragma once
// SIGINT and SIGTERM end the frame loop in order, like a closed window, but the exit log names
// the signal, so a script can tell a kill from a player closing the game.
namespace ve {

// Catches SIGINT and SIGTERM from now on; a second signal of the same kind ends the program at
// once, so a loop that no longer gets round to checking can still be stopped.
void catchStopSignals();

// The signal caught since the last call, or 0.
int takeStopSignal();

// The exit reason for a caught signal: "sigint", "sigterm", else "signal".
const char* stopSignalReason(int signal);

}  // namespace ve
