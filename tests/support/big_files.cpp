/*
 * Linux helpers for tests on oversized input. A sparse file is made by extending an empty file,
 * resident memory is read from /proc, and peak growth runs the work in a forked child and reads
 * that child's maximum resident size from wait4.
 */
#include "tests/support/big_files.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace ve::test {

std::filesystem::path writeSparseFile(const std::filesystem::path& path, size_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // ftruncate extends the empty file without writing anything, so its bytes read as zeros.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot make " + path.string());
  }
  ::close(fd);
  return path;
}

size_t residentBytesNow() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  // The second statm field counts resident pages; if the file can't be read, both values stay 0.
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

size_t peakGrowthBytes(const std::function<void()>& work) {
  const size_t before = residentBytesNow();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork to measure memory");
  // _exit ends the child without running exit handlers or flushing inherited stdio buffers. An
  // escaping exception becomes status 1.
  if (child == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for the measuring child");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the measured work failed");
  const size_t peak = static_cast<size_t>(usage.ru_maxrss) * 1024;  // Linux reports KiB
  // Clamped at zero when the child's peak stays below the parent's starting level.
  return peak > before ? peak - before : 0;
}

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace ve::test
