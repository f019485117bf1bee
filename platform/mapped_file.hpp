#pragma once
// A whole file mapped read-only into memory, for archives that are read at random and never written.
#include <cstdint>
#include <filesystem>
#include <span>

namespace ve {

class MappedFile {
 public:
  // Maps the whole file. Throws std::runtime_error with "cannot open " + path, "cannot size " + path
  // (size unknown or 0) or "cannot map " + path; whatever was obtained is released first.
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Unmaps and closes; safe to call again.
  void close();

  bool isOpen() const { return view_ != nullptr; }
  const uint8_t* data() const { return view_; }
  uint64_t size() const { return length_; }
  std::span<const uint8_t> bytes() const { return {view_, static_cast<size_t>(length_)}; }

 private:
  int fd_ = -1;
  const uint8_t* view_ = nullptr;
  uint64_t length_ = 0;
};

}  // namespace ve
