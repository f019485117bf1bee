#include "gamedata/file_write.hpp"

#include <unistd.h>

#include <system_error>

#include "platform/file_io.hpp"

namespace ve {

namespace fs = std::filesystem;

bool replaceFileContents(const fs::path& path, std::string_view text, std::string* error) {
  const std::string tempName = path.string() + ".tmp";
  // Whatever an earlier run left under the temporary name goes first: a FIFO there would block
  // the write, and it would be renamed into the file's place.
  ::unlink(tempName.c_str());
  std::string reason;
  if (!writeWholeFile(tempName, text, &reason)) {
    if (error) *error = "cannot write " + tempName + ": " + reason;
    return false;
  }
  std::error_code ec;
  fs::rename(tempName, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool writeFileAtomic(const fs::path& path, std::string_view text, std::string* error) {
  std::error_code ec;
  if (path.has_parent_path() && (fs::create_directories(path.parent_path(), ec), ec)) {
    if (error) *error = "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  if (replaceFileContents(path, text, error)) return true;
  // The half-written copy may hold a secret; never leave it behind.
  fs::remove(path.string() + ".tmp", ec);
  return false;
}

}  // namespace ve
