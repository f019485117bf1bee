// make-sample-archives FOLDER [--data DIR] [--ids FILE] [--font FILE]
// Writes the sample legacy archive set into FOLDER; exit code 1 names what went wrong.
#include <cstdio>
#include <string>

#include "tools/sample_set.hpp"

int main(int argc, char** argv) {
  ve::sample::SampleSetOptions options = ve::sample::defaultSampleSetOptions();
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--data") {
      options.dataDir = argv[++i];
    } else if (i + 1 < argc && arg == "--ids") {
      options.idList = argv[++i];
    } else if (i + 1 < argc && arg == "--font") {
      options.fontFile = argv[++i];
    } else if (folder.empty()) {
      folder = arg;
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: make-sample-archives FOLDER [--data DIR] [--ids FILE] [--font FILE]\n");
    return 2;
  }
  std::string error;
  if (!ve::sample::writeSampleSet(folder, options, error)) {
    std::fprintf(stderr, "make-sample-archives: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
