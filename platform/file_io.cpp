#include "platform/file_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/bounded_text.hpp"

namespace ve {

namespace fs = std::filesystem;

int openRegularFile(const fs::path& path, std::string* reason) {
  // Non-blocking, so that opening a FIFO nobody writes to returns at once.
  // No controlling terminal from a terminal device given as a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (reason) *reason = errno == ELOOP ? "is a loop of symbolic links" : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    if (reason) *reason = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (reason) {
      *reason = S_ISDIR(info.st_mode)    ? "is a folder"
                : S_ISFIFO(info.st_mode) ? "is a FIFO (named pipe), not a file"
                                         : "not a regular file";
    }
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string tooLargeReason(size_t limit) {
  const std::string size = limit % (size_t{1} << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                          : std::to_string(limit) + " bytes";
  return "is larger than " + size + ", more than a file of this kind ever holds";
}

bool nothingAt(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool readWholeFile(const fs::path& path, std::string& text, std::string* reason, size_t limit) {
  text.clear();
  const int fd = openRegularFile(path, reason);
  if (fd < 0) return false;
  auto tooLarge = [&] {
    if (reason) *reason = tooLargeReason(limit);
    ::close(fd);
    text.clear();
    return false;
  };
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<uintmax_t>(info.st_size) > limit) return tooLarge();
  char buffer[16384];
  for (;;) {
    // One byte past the limit tells a file that grew since the size was taken.
    const size_t left = limit - std::min(limit, text.size());
    const ssize_t n = ::read(fd, buffer, left >= sizeof buffer ? sizeof buffer : left + 1);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (reason) *reason = std::strerror(errno);
      ::close(fd);
      text.clear();
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > limit) return tooLarge();
  }
  ::close(fd);
  return true;
}

std::string readTextFile(const fs::path& path, size_t limit) {
  std::string text;
  readWholeFile(path, text, nullptr, limit);
  return text;
}

namespace {

// Opened without blocking: a FIFO without a reader fails with ENXIO instead of waiting for one.
// Writes block again unless `keepNonBlocking`. No controlling terminal from a terminal given as a file.
int openWriteDescriptor(const fs::path& path, std::string* reason, bool keepNonBlocking = false) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  if (!keepNonBlocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Bytes written before the first failure; errno tells why. On a descriptor without O_NONBLOCK
// `waitSeconds` plays no part; with it, a reader that takes nothing more is waited for that long
// (a regular file never makes a write wait). The wait starts again whenever bytes go out, so a
// slow reader gets everything however long it takes, and one that stops ends the write.
size_t writeAll(int fd, std::string_view text, double waitSeconds = kWaitForReader) {
  using Clock = std::chrono::steady_clock;
  auto lastTaken = Clock::now();
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const double waited = std::chrono::duration<double>(Clock::now() - lastTaken).count();
      if (waited >= waitSeconds) return done;
      pollfd ready{.fd = fd, .events = POLLOUT, .revents = 0};
      const double left = std::min(waitSeconds - waited, 1.0);
      if (::poll(&ready, 1, static_cast<int>(std::ceil(left * 1000.0))) < 0 && errno != EINTR) return done;
      continue;
    }
    if (n <= 0) return done;
    done += static_cast<size_t>(n);
    lastTaken = Clock::now();
  }
  return done;
}

}  // namespace

bool writeWholeFile(const fs::path& path, std::string_view bytes, std::string* reason,
                    double readerWaitSeconds) {
  const bool bounded = readerWaitSeconds < kWaitForReader;
  const int fd = openWriteDescriptor(path, reason, bounded);
  if (fd < 0) return false;
  errno = 0;
  const size_t written = writeAll(fd, bytes, readerWaitSeconds);
  // The system's error of the first failing step; -1 for a write that stopped without one.
  int failure = written == bytes.size() ? 0 : (errno != 0 ? errno : -1);
  const bool readerStalled = failure == EAGAIN || failure == EWOULDBLOCK;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  const bool regular = known && S_ISREG(info.st_mode);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return true;
  if (reason) {
    // What the pipe took is known, not what its reader has read of it.
    *reason = readerStalled
                  ? std::string(known && S_ISFIFO(info.st_mode) ? "the pipe" : "the device") + " took " +
                        std::to_string(written) + " of " + std::to_string(bytes.size()) +
                        " bytes, then nothing more for " + boundedString<32>("%g", readerWaitSeconds) + " s"
              : failure > 0 ? std::strerror(failure)
                            : "write failed";
  }
  // A cut-off file is no file; only a file of ours goes, never a device.
  if (regular) ::unlink(path.c_str());
  return false;
}

bool writePrivateFileAtomic(const fs::path& path, std::string_view text, std::string* error) {
  auto fail = [&](const std::string& step, const std::string& reason) {
    if (error) *error = step + ": " + reason;
    return false;
  };
  if (path.has_parent_path()) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    if (!fs::exists(folder, ec)) {
      if (fs::create_directories(folder, ec); ec)
        return fail("cannot make the folder " + folder.string(), ec.message());
      fs::permissions(folder, fs::perms::owner_all, ec);
    }
  }
  const std::string tempName = path.string() + ".tmp";
  // An old temporary file may carry looser permissions; start from a fresh one.
  ::unlink(tempName.c_str());
  const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + tempName, std::strerror(errno));
  errno = 0;
  const bool written = writeAll(fd, text) == text.size();
  // The system's reason of the first failing step; -1 for a write that stopped without one.
  int failure = written ? 0 : errno != 0 ? errno : -1;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(tempName.c_str());
    return fail("cannot write " + tempName, failure > 0 ? std::strerror(failure) : "write failed");
  }
  if (::rename(tempName.c_str(), path.c_str()) != 0) {
    const int renameFailure = errno;
    ::unlink(tempName.c_str());
    return fail("cannot replace " + path.string(), std::strerror(renameFailure));
  }
  return true;
}

}  // namespace ve
