// make-sample-archives FOLDER [--data DIR] [--ids FILE] [--font FILE]
// Writes the sample legacy archive set into FOLDER; exit code 1 names what went wrong.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sample_set.hpp"

namespace {

constexpr const char* kUsage = "usage: make-sample-archives FOLDER [--data DIR] [--ids FILE] [--font FILE]\n";

}  // namespace

int main(int argc, char** argv) {
  ve::sample::SampleSetOptions options = ve::sample::defaultSampleSetOptions();
  std::string folder;
  bool usable = true;
  for (int i = 1; i < argc && usable; ++i) {
    const std::string arg = argv[i];
    std::filesystem::path* value = arg == "--data"   ? &options.dataDir
                                   : arg == "--ids"  ? &options.idList
                                   : arg == "--font" ? &options.fontFile
                                                     : nullptr;
    if (value) {
      if (i + 1 >= argc)
        usable = false;  // an option without its value
      else
        *value = argv[++i];
    } else if (arg.empty() || arg[0] == '-' || !folder.empty()) {
      usable = false;  // an unknown option, or a second folder
    } else {
      folder = arg;
    }
  }
  if (!usable || folder.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  if (!ve::sample::writeSampleSet(folder, options, error)) {
    std::fprintf(stderr, "make-sample-archives: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
