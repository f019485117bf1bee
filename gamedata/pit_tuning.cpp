#include "gamedata/pit_tuning.hpp"

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve {

namespace {

// The keys in their order; a value of the wrong type ends the read, keeping what came before.
void readPit(const Json& pit, PitTuning& t) {
  readIfPresent(pit, "healthScale", t.healthScale);
  readIfPresent(pit, "arenaRadius", t.arenaRadius);
  readIfPresent(pit, "trickle", t.trickle);
  readIfPresent(pit, "trickleInterval", t.trickleInterval);
  readIfPresent(pit, "cloneSpeed", t.cloneSpeed);
  readIfPresent(pit, "casterRange", t.casterRange);
  readIfPresent(pit, "meleeRange", t.meleeRange);
  readIfPresent(pit, "rangeSlack", t.rangeSlack);
  readIfPresent(pit, "healThreshold", t.healThreshold);
  readIfPresent(pit, "dodgeWindow", t.dodgeWindow);
  readIfPresent(pit, "dodgeRadius", t.dodgeRadius);
  // Each triple is stored only when all three entries read; further entries are ignored.
  std::array<float, 3> reaction = t.reaction;
  readIfPresent(pit, "reaction", reaction);
  t.reaction = reaction;
  std::array<float, 3> aimError = t.aimError;
  readIfPresent(pit, "aimError", aimError);
  t.aimError = aimError;
}

}  // namespace

bool loadPitTuning(const std::filesystem::path& dataDir, PitTuning& t, std::string* error) {
  Json doc;
  try {
    doc = readJsonFile(dataDir / "game.json");
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  try {
    const Json* pit = findKey(doc, "pit");
    if (!pit || !pit->is_object()) return true;
    // The triples are arrays: a number there is named as such, not taken for a one-entry table
    // by the range check.
    for (const char* key : {"reaction", "aimError"})
      if (const Json* v = findKey(*pit, key))
        readUnderKey(
            key, [&] { requireArray(*v); }, v);
    checkRuleRanges(doc, RuleFile::Pit, "game.json");  // before any field changes
    readPit(*pit, t);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = ruleFileErrorText(e, "game.json", doc) + std::string(kSettingsValueAdvice);
    return false;
  }
}

}  // namespace ve
