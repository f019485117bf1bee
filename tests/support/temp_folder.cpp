/*
 * Gives each test a uniquely named folder under the platform temporary folder, removed with all
 * its contents on destruction. The folder is made by mkdtemp from a ve-test-XXXXXX pattern.
 * Helpers write and read whole files in it byte for byte.
 */
#include "tests/support/temp_folder.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/os.hpp"

namespace ve::test {

TempFolder::TempFolder() {
  std::string pattern = (tempFolder() / "ve-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern is a mutable string whose own buffer is
  // passed.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::filesystem::path& relative, std::string_view text) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempFolder::read(const std::filesystem::path& relative) const { return readFile(path_ / relative); }

}  // namespace ve::test
