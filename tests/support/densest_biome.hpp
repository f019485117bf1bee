#pragma once
// The densest biome file the loader lets through: the shipped grassland with every table at its
// bound of entries and every value that adds work to a start at its end of the range table (the
// least spacings, the most octaves, landmarks, lifestones, density). Map generation and the
// start are measured on it.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gamedata/biome.hpp"
#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve::test {

// The least or the most the biome's row for `path` allows.
inline double biomeBound(std::string_view path, bool most) {
  for (const RuleRange& row : ruleRanges()) {
    if (row.file == RuleFile::Biome && row.path == path) return most ? row.most : row.least;
  }
  throw std::logic_error("no biome row for " + std::string(path));
}

inline uint32_t biomeCountBound(std::string_view path) {
  return static_cast<uint32_t>(biomeBound(path, true));
}

inline Json densestBiomeJson() {
  Json doc = readJsonFile(std::filesystem::path(VE_SOURCE_DIR) / "data" / "biomes" / "grassland.json");
  // The table filled to its bound with copies of its first entry.
  const auto fill = [](Json& table, std::string_view path) {
    const Json first = table.at(0);
    table = Json::array();
    for (uint32_t i = 0; i < biomeCountBound(path); ++i) table.push_back(first);
  };
  fill(doc["terrain"]["layers"], "terrain.layers");
  doc["heightmap"]["baseOctaves"] = biomeCountBound("heightmap.baseOctaves");
  doc["heightmap"]["ridgeOctaves"] = biomeCountBound("heightmap.ridgeOctaves");
  fill(doc["scatter"], "scatter");
  for (Json& layer : doc["scatter"]) {
    // Without collision nothing reserves ground: every sampled point the density keeps is placed.
    layer["spacing"] = biomeBound("scatter[].spacing", false);
    layer["density"] = biomeBound("scatter[].density", true);
    layer["maxSlope"] = biomeBound("scatter[].maxSlope", true);
    layer["collide"] = false;
    fill(layer["models"], "scatter[].models");
  }
  Json& landmarks = doc["landmarks"];
  landmarks["count"] = {biomeCountBound("landmarks.count[]"), biomeCountBound("landmarks.count[]")};
  landmarks["minSpacing"] = 0;
  fill(landmarks["templates"], "landmarks.templates");
  for (Json& landmark : landmarks["templates"]) {
    landmark["radius"] = 0;
    fill(landmark["parts"], "landmarks.templates[].parts");
  }
  Json& items = doc["interactables"];
  items["lifestone"]["count"] = biomeCountBound("interactables.lifestone.count");
  items["lifestone"]["pitCount"] = biomeCountBound("interactables.lifestone.pitCount");
  return doc;
}

}  // namespace ve::test
