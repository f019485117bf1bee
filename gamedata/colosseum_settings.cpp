/*
 * Overlays the keys present in game.json's "colosseum" block onto settings the caller already
 * holds. The file is read first, with its own error text; the whole block is then range-checked,
 * and after that each present key is read in turn. The tread and ramp widths are read into locals
 * and checked as a pair before either is stored.
 */
#include "gamedata/colosseum_settings.hpp"

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve {

bool loadColosseumSettings(const std::filesystem::path& dataDir, ColosseumSettings& s, std::string* error) {
  Json doc;
  try {
    doc = readRuleFile(dataDir / "game.json");
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  // Every refusal from here on is one value of the block.
  auto refuse = [&](const std::string& text) {
    if (error) *error = text + std::string(kSettingsValueAdvice);
    return false;
  };
  try {
    const Json* c = findKey(doc, "colosseum");
    // A missing block, or one that is not an object, keeps every current value and still counts as
    // success.
    if (!c || !c->is_object()) return true;
    checkRuleRanges(doc, RuleFile::Colosseum, "game.json");  // before any field changes
    readIfPresent(*c, "size", s.size);
    readIfPresent(*c, "arenaRadius", s.arenaRadius);
    readIfPresent(*c, "firstTierHeight", s.firstTierHeight);
    readIfPresent(*c, "tierRise", s.tierRise);
    // Locals keep a refused pair out of s: tierWidth -3 with rampWidth 2.5 sums to -0.5 and both
    // keep their old values. The negated test also refuses a NaN sum.
    float tierWidth = s.tierWidth;
    float rampWidth = s.rampWidth;
    readIfPresent(*c, "tierWidth", tierWidth);
    readIfPresent(*c, "rampWidth", rampWidth);
    // The stands are measured in steps of one tread and one ramp.
    if (!(tierWidth + rampWidth > 0.0f))
      return refuse("game.json: colosseum \"tierWidth\" + \"rampWidth\" must be above 0");
    s.tierWidth = tierWidth;
    s.rampWidth = rampWidth;
    readIfPresent(*c, "tiers", s.tiers);
    readIfPresent(*c, "outerWallHeight", s.outerWallHeight);
    readIfPresent(*c, "outerWallWidth", s.outerWallWidth);
    readIdIfPresent(*c, "wallModel", s.wallModel);
    readIdIfPresent(*c, "columnModel", s.columnModel);
    readIfPresent(*c, "wallSegments", s.wallSegments);
    readIfPresent(*c, "columns", s.columns);
    readIfPresent(*c, "wallScale", s.wallScale);
    readIfPresent(*c, "columnScale", s.columnScale);
    return true;
  } catch (const std::exception& e) {
    // A value that did not convert is named with the file and its key path, and the settings
    // advice follows.
    return refuse(ruleFileErrorText(e, "game.json", doc));
  }
}

}  // namespace ve
