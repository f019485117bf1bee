#include "tests/support/fifo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace ve::test {

void makeFifo(const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

int openStalledReader(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::fcntl(fd, F_SETPIPE_SZ, 4096);
  return fd;
}

int openFullStalledReader(const std::filesystem::path& fifo) {
  const int reader = openStalledReader(fifo);
  if (reader < 0) return -1;
  // The bytes stay in the pipe after their writer has gone, as long as the reader is open.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) {
    ::close(reader);
    return -1;
  }
  const char page[4096] = {};
  while (::write(writer, page, sizeof page) > 0) {
  }
  ::close(writer);
  return reader;
}

bool returnsWhileUnread(int reader, const std::function<void()>& fn, double seconds) {
  std::future<void> done = std::async(std::launch::async, fn);
  if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
    done.get();
    return true;
  }
  char bytes[4096];
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    while (::read(reader, bytes, sizeof bytes) > 0) {
    }
  return false;
}

bool returnsWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& fn,
                            double seconds) {
  std::future<void> done = std::async(std::launch::async, fn);
  if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
    done.get();
    return true;
  }
  // Both ends at once: a blocked reader or writer gets its partner; closing ends its stream.
  // Closing it soon after ends a reader's stream, so fn can finish.
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (fd >= 0) ::close(fd);
  done.wait();
  return false;
}

}  // namespace ve::test
