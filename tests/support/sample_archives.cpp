#include "tests/support/sample_archives.hpp"

#include <memory>

#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve::test {

std::filesystem::path sampleArchives(const std::string& generator, std::string* error) {
  static std::unique_ptr<TempFolder> folder;
  static std::string failure;
  if (!folder && failure.empty()) {
    auto made = std::make_unique<TempFolder>();
    ProcessOptions options;
    options.args = {made->path().string()};
    const ProcessResult result = runProcess(generator, options);
    if (result.exitCode == 0)
      folder = std::move(made);
    else
      failure = "sample archives not generated: " + result.err;
  }
  if (error) *error = failure;
  return folder ? folder->path() : std::filesystem::path();
}

}  // namespace ve::test
