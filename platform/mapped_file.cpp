#include "platform/mapped_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/file_io.hpp"

namespace ve {

MappedFile::MappedFile(const std::filesystem::path& path) {
  auto fail = [&](const char* what) {
    close();
    throw std::runtime_error(what + path.string());
  };
  // Only a regular file: a folder is no file to read, and a FIFO would block start-up.
  fd_ = openRegularFile(path);
  if (fd_ < 0) fail("cannot open ");
  struct stat info {};
  if (::fstat(fd_, &info) != 0) fail("cannot size ");
  if (info.st_size <= 0) fail("cannot size ");
  const auto length = static_cast<uint64_t>(info.st_size);
  void* view = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) fail("cannot map ");
  view_ = static_cast<const uint8_t*>(view);
  length_ = length;
  // Archives are read by directory walks and single-file lookups, not front to back.
  ::madvise(view, static_cast<size_t>(length_), MADV_RANDOM);
}

MappedFile::~MappedFile() { close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      view_(std::exchange(other.view_, nullptr)),
      length_(std::exchange(other.length_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    view_ = std::exchange(other.view_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

void MappedFile::close() {
  if (view_) ::munmap(const_cast<uint8_t*>(view_), static_cast<size_t>(length_));
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  view_ = nullptr;
  length_ = 0;
}

}  // namespace ve
