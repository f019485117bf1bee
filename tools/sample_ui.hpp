#pragma once
// The sample set's user-interface content: the art of the legacy-look kit (panel frames, bars,
// buttons, item slots, knobs, the choice card), the master UI property list, the string tables
// with our own texts for every key the screens look up, and the character select and creation
// layouts with every element the screens use, built partly on a base layout of templates.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_archives.hpp"

namespace ve::sample {

// Display names of the sample heritages; they are also the heritages' names.
inline const std::vector<std::string> kSampleHeritages = {"Vale Folk", "Coastborn", "Steppe Rider"};

void addUiArt(SampleArchives& archives);
void addMasterProperties(SampleArchives& archives);
void addUiStringTables(SampleArchives& archives);
void addUiLayouts(SampleArchives& archives);

}  // namespace ve::sample
