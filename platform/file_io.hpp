#pragma once
// Whole-file reads, and whole-file writes for files that hold secrets (owner-only).
#include <filesystem>
#include <string>
#include <string_view>

namespace ve {

// Every byte of the file, unchanged; empty when it cannot be opened or read.
std::string readTextFile(const std::filesystem::path& path);

// Writes `text` to path + ".tmp" created with mode 0600 and renames it over `path`, so
// readers see the old or the new content and nobody else can read it. Missing parent
// folders are created (mode 0700). On any failure the temporary file is removed, since it
// may hold a secret, and false is returned.
bool writePrivateFileAtomic(const std::filesystem::path& path, std::string_view text);

}  // namespace ve
