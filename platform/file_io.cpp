#include "platform/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ve {

namespace fs = std::filesystem;

std::string readTextFile(const fs::path& path) {
  // stdio rather than streams: a stream reading a folder throws instead of failing.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[16384];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return {};
  return text;
}

namespace {

bool writeAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writePrivateFileAtomic(const fs::path& path, std::string_view text) {
  std::error_code ignored;  // a failure shows up when the file is opened
  if (path.has_parent_path() && !fs::exists(path.parent_path(), ignored)) {
    fs::create_directories(path.parent_path(), ignored);
    fs::permissions(path.parent_path(), fs::perms::owner_all, ignored);
  }
  const std::string tempName = path.string() + ".tmp";
  // An old temporary file may carry looser permissions; start from a fresh one.
  ::unlink(tempName.c_str());
  const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text);
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = (::rename(tempName.c_str(), path.c_str()) == 0);
  if (!ok) ::unlink(tempName.c_str());
  return ok;
}

}  // namespace ve
