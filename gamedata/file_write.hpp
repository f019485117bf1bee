#pragma once
// Whole-file replacement through a temporary file beside the target, so readers see
// either the old or the new content.
#include <filesystem>
#include <string>
#include <string_view>

namespace ve {

// Writes `text` to path + ".tmp" in binary mode and renames it over `path`. On failure
// returns false with "cannot write " + the temporary path, or "cannot replace " + the path for
// a failed rename (the temporary file then stays), then ": " and the system's reason, in `error`
// when given.
bool replaceFileContents(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

// Settings files: creates missing parent folders first, then replaces the file; why it failed
// as replaceFileContents says it, or "cannot make the folder <folder>: " and the system's reason.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);

}  // namespace ve
