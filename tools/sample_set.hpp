#pragma once
// writeSampleSet: the whole sample archive set, a stand-in for the legacy archives with no legacy
// content, holding every record the rule files name under the ids they name.
#include <filesystem>
#include <string>

namespace ve::sample {

struct SampleSetOptions {
  std::filesystem::path dataDir;   // the rule files
  std::filesystem::path idList;    // docs/legacy-ids.md: every id that must be present
  std::filesystem::path fontFile;  // the TrueType font the bitmap fonts are drawn from
};

// The defaults: the data folder the game would use, the id list beside it (../docs) and the
// DejaVu Sans of Debian's fonts-dejavu-core.
SampleSetOptions defaultSampleSetOptions();

// Writes the four archives into folder (created when missing), then reads them back and checks
// every listed id. False with error set (naming each missing id, one per line) on any failure.
// The same rule files always give byte-identical archives.
bool writeSampleSet(const std::filesystem::path& folder, const SampleSetOptions& options, std::string& error);

}  // namespace ve::sample
