#include "gamedata/pit_tuning.hpp"

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve {

namespace {

// A triple is stored only when all three entries read; further entries are ignored.
bool readTriple(const Json& pit, const char* key, std::array<float, 3>& field) {
  const Json* v = findKey(pit, key);
  if (!v) return true;
  if (!v->is_array() || v->size() < 3) return false;
  field = {jsonFloat((*v)[0]), jsonFloat((*v)[1]), jsonFloat((*v)[2])};
  return true;
}

}  // namespace

bool loadPitTuning(const std::filesystem::path& dataDir, PitTuning& t, std::string* error) {
  try {
    Json doc = readJsonFile(dataDir / "game.json");
    const Json* pit = findKey(doc, "pit");
    if (!pit || !pit->is_object()) return true;
    checkRuleRanges(doc, RuleFile::Pit, "game.json");  // before any field changes
    readIfPresent(*pit, "healthScale", t.healthScale);
    readIfPresent(*pit, "arenaRadius", t.arenaRadius);
    readIfPresent(*pit, "trickle", t.trickle);
    readIfPresent(*pit, "trickleInterval", t.trickleInterval);
    readIfPresent(*pit, "cloneSpeed", t.cloneSpeed);
    readIfPresent(*pit, "casterRange", t.casterRange);
    readIfPresent(*pit, "meleeRange", t.meleeRange);
    readIfPresent(*pit, "rangeSlack", t.rangeSlack);
    readIfPresent(*pit, "healThreshold", t.healThreshold);
    readIfPresent(*pit, "dodgeWindow", t.dodgeWindow);
    readIfPresent(*pit, "dodgeRadius", t.dodgeRadius);
    if (readTriple(*pit, "reaction", t.reaction) && readTriple(*pit, "aimError", t.aimError)) return true;
    if (error) *error = "game.json: \"pit\" \"reaction\" and \"aimError\" must be arrays of three numbers";
    return false;
  } catch (const std::exception& e) {
    if (error) *error = ruleFileErrorText(e, "game.json");
    return false;
  }
}

}  // namespace ve
