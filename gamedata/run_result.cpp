/*
 * Builds the compact JSON text of a RunResult: the loot counts and item wcids go into a nested
 * object first, then the run's fields are added to an ordered object in the order written, with
 * the build text kept as a plain string.
 */
#include "gamedata/run_result.hpp"

#include "gamedata/record_json.hpp"

namespace ve {

std::string runResultToJson(const RunResult& r) {
  OrderedJson loot = OrderedJson::object();
  loot["attributeTokens"] = r.loot.attributeTokens;
  loot["skillTokens"] = r.loot.skillTokens;
  loot["specTokens"] = r.loot.specTokens;
  loot["items"] = unsignedArray(r.loot.items);
  OrderedJson out = OrderedJson::object();
  out["characterId"] = r.characterId;
  out["seed"] = r.seed;
  out["seconds"] = floatJson(r.seconds);
  out["kills"] = r.kills;
  out["level"] = r.level;
  out["victory"] = r.victory;
  out["bossKilled"] = r.bossKilled;
  out["loot"] = std::move(loot);
  out["build"] = r.build;
  out["pyrealsSpent"] = r.pyrealsSpent;
  return compactJson(out);
}

}  // namespace ve
