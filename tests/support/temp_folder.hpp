#pragma once
// A fresh folder under the temporary folder for one test's files, removed with everything in it.
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::test {

// The whole file, empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  // Writes text byte for byte to path() / relative, creating folders on the way; returns the path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;
  // The whole file, empty when it cannot be read.
  std::string read(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ve::test
