#pragma once
// The legacy ids the rule files reference (docs/legacy-ids.md) and the check that an archive set
// holds each of them in a form the game can read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ve::sample {

struct LegacyIdList {
  std::vector<uint32_t> fileIds;  // every `0x........` in the first column of a table
  std::vector<uint32_t> spells;
  std::vector<uint32_t> skills;
  std::vector<std::string> classTemplates;
  std::vector<std::string> terrainTypes;
  std::vector<uint32_t> uiTexts;                          // string ids of the string tables
  std::vector<std::pair<uint32_t, uint32_t>> uiElements;  // layout id, element id
};

// False with error set when the file cannot be read or lists nothing.
bool readLegacyIdList(const std::filesystem::path& path, LegacyIdList& list, std::string& error);

// One line per listed id the archives in folder lack or cannot parse, e.g.
// "0x02000C10 (Setup): not found"; empty when every id resolves.
std::vector<std::string> missingLegacyIds(const std::filesystem::path& folder, const LegacyIdList& list);

}  // namespace ve::sample
