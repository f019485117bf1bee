/*
 * Provides the sample archive set to tests, one set per test process. It first copies the set the
 * build wrote into a fresh TempFolder, and otherwise runs the generator program on that folder.
 * The folder and any failure message are kept in function statics, so later calls return the same
 * path or the same failure without trying again.
 */
#include "tests/support/sample_archives.hpp"

#include <memory>
#include <system_error>

#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve::test {
namespace {

// The build writes the set once (VE_SAMPLE_SET_DIR, marked by "written" when whole); a copy
// keeps each test free to damage its own files.
bool copyPrebuiltSet(const std::filesystem::path& to) {
#ifdef VE_SAMPLE_SET_DIR
  const std::filesystem::path from = VE_SAMPLE_SET_DIR;
  std::error_code error;
  // Without the marker the prebuilt set may be only partly written, so nothing is copied and the
  // generator runs instead.
  if (!std::filesystem::is_regular_file(from / "written", error)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
    if (entry.path().filename() == "written") continue;
    if (!std::filesystem::copy_file(entry.path(), to / entry.path().filename(), error)) return false;
  }
  return !error;
#else
  (void)to;
  return false;
#endif
}

}  // namespace

std::filesystem::path sampleArchives(const std::string& generator, std::string* error) {
  // The statics keep the folder alive until the program exits, when the TempFolder destructor
  // removes it. A failure message is never empty, so once the generator exits non-zero it is not
  // run again.
  static std::unique_ptr<TempFolder> folder;
  static std::string failure;
  if (!folder && failure.empty()) {
    auto made = std::make_unique<TempFolder>();
    if (copyPrebuiltSet(made->path())) {
      folder = std::move(made);
    } else {
      ProcessOptions options;
      options.args = {made->path().string()};
      const ProcessResult result = runProcess(generator, options);
      if (result.exitCode == 0)
        folder = std::move(made);
      else
        failure = "sample archives not generated: " + result.err;
    }
  }
  if (error) *error = failure;
  return folder ? folder->path() : std::filesystem::path();
}

}  // namespace ve::test
