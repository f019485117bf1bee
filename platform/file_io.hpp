#pragma once
// Whole-file reads, and whole-file writes for files that hold secrets (owner-only).
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace ve {

// The most a settings file (server.json, session.json, the token key) may hold: a real one is
// a few hundred bytes, so a bigger file is not one of ours and is never read whole.
inline constexpr size_t kSettingsFileBytes = size_t{1} << 20;

// A write that waits for its reader as long as it takes.
inline constexpr double kWaitForReader = std::numeric_limits<double>::infinity();
// How long the game's own output (a screenshot, the bench report, the exit log) waits for a reader
// that takes nothing more, so a stalled FIFO never holds a frame or the shutdown for ever while a
// slow one still gets everything.
inline constexpr double kReaderWaitSeconds = 10.0;

// Opens a regular file for reading without ever blocking: a FIFO, a device or a folder in its
// place is refused like a file that cannot be opened. -1 on failure, with the reason (the
// system's error text, or what is there instead: "is a folder", "is a FIFO (named pipe), not a
// file", "is a loop of symbolic links") in `reason` when given.
int openRegularFile(const std::filesystem::path& path, std::string* reason = nullptr);

// Every byte of a regular file of at most `limit` bytes into `text`; false, with the reason as
// above, when it cannot be opened or read, or with "is larger than <limit>" when it holds more
// (checked before reading, and no more than limit + 1 bytes are ever read, so a file that grows
// meanwhile is caught too).
bool readWholeFile(const std::filesystem::path& path, std::string& text, std::string* reason = nullptr,
                   size_t limit = kSettingsFileBytes);

// The reason readWholeFile gives for a file above `limit`.
std::string tooLargeReason(size_t limit);

// True when nothing at all is at `path` (not even a broken link), so there is nothing to report.
bool nothingAt(const std::filesystem::path& path);

// Every byte of the file, unchanged; empty when it cannot be opened or read or holds more than
// `limit` bytes.
std::string readTextFile(const std::filesystem::path& path, size_t limit = kSettingsFileBytes);

// Writes `bytes` to `path` (created with mode 0644 when missing, truncated), opened without
// blocking, so a FIFO that nobody reads fails at once. False on failure, the system's error text in `reason`;
// a regular file a failed write left cut off is removed. A reader that stops taking the bytes (of a FIFO,
// say) is waited for at most `readerWaitSeconds` from the last bytes it took, then the write fails with
// "the pipe took N of M bytes, then nothing more for S s" ("the device" for anything but a FIFO); by
// default it is waited for as long as it takes.
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string* reason = nullptr,
                    double readerWaitSeconds = kWaitForReader);

// Writes `text` to path + ".tmp" created with mode 0600 and renames it over `path`, so
// readers see the old or the new content and nobody else can read it. Missing parent
// folders are created (mode 0700). On any failure the temporary file is removed, since it
// may hold a secret, and false is returned with why in `error` when given: "cannot make the
// folder <folder>: ", "cannot write <path>.tmp: " or "cannot replace <path>: ", then the
// system's reason.
bool writePrivateFileAtomic(const std::filesystem::path& path, std::string_view text,
                            std::string* error = nullptr);

}  // namespace ve
