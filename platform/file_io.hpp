#pragma once
// Whole-file reads, and whole-file writes for files that hold secrets (owner-only).
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve {

// Opens a regular file for reading without ever blocking: a FIFO, a device or a folder in its
// place is refused like a file that cannot be opened. -1 on failure, with the reason (the
// system's error text, or "not a regular file") in `reason` when given.
int openRegularFile(const std::filesystem::path& path, std::string* reason = nullptr);

// Every byte of a regular file into `text`; false, with the reason as above, when it cannot be
// opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& text, std::string* reason = nullptr);

// Every byte of the file, unchanged; empty when it cannot be opened or read.
std::string readTextFile(const std::filesystem::path& path);

// Opens `path` for writing (created with mode 0644 when missing, truncated) without blocking on
// a FIFO that nobody reads. Null on failure, the system's error text in `reason`.
std::FILE* openForWriting(const std::filesystem::path& path, std::string* reason = nullptr);

// Writes `bytes` to `path`, opened as openForWriting opens it, so a FIFO that nobody reads fails
// at once. False on failure, the system's error text in `reason`; a regular file a failed write
// left cut off is removed.
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string* reason = nullptr);

// Writes `text` to path + ".tmp" created with mode 0600 and renames it over `path`, so
// readers see the old or the new content and nobody else can read it. Missing parent
// folders are created (mode 0700). On any failure the temporary file is removed, since it
// may hold a secret, and false is returned.
bool writePrivateFileAtomic(const std::filesystem::path& path, std::string_view text);

}  // namespace ve
