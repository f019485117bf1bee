/*
 * Keeps the creation choices valid against the loaded heritage and gender tables, and turns them
 * into a character record or a service request. Lookups go through heritage() and sexCG(), which
 * return null for any index outside the current lists. Reset, randomize and every appearance
 * change end in clampAppearance. Random characters come from a xorshift32 state held in the
 * CharGenState, so successive Random presses continue one sequence.
 */
#include "ui/characters/char_gen_state.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "gamedata/character_build.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

namespace {

// xorshift32 with shifts 13, 17 and 5; the state is updated in place.
uint32_t nextDraw(uint32_t& state) {
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

// Always advances the state, even for count 0, and returns 0 in that case. Otherwise it returns r
// mod count, so count 6 gives 0..5.
int32_t drawBelow(uint32_t& state, size_t count) {
  const uint32_t r = nextDraw(state);
  return count == 0 ? 0 : static_cast<int32_t>(r % static_cast<uint32_t>(count));
}

// Negative values become 0 rather than wrapping from the end, and values at or past count wrap by
// modulo. For example, 7 with 5 options gives 2 and -3 gives 0; an empty list gives 0.
int32_t wrapChoice(int32_t value, size_t count) {
  if (count == 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(std::max(value, 0)) % static_cast<uint32_t>(count));
}

std::span<const SkillTableEntry> skillSpan(const CharScreenData& data) {
  return data.skills ? std::span<const SkillTableEntry>(*data.skills) : std::span<const SkillTableEntry>();
}

}  // namespace

int32_t lastTemplateNamed(const Heritage& heritage, std::string_view name) {
  int32_t found = -1;
  for (size_t i = 0; i < heritage.templates.size(); ++i)
    if (heritage.templates[i].name == name) found = static_cast<int32_t>(i);
  return found;
}

int32_t startingTemplate(const Heritage& heritage, const GameConfig* config) {
  // Without a config the first template is used; a name match of -1 also falls back to 0 through
  // the max.
  if (!config) return 0;
  return std::max(lastTemplateNamed(heritage, config->classTemplate), 0);
}

// Indices are clamped, so -1 gives the first template and one past the end gives the last.
const HeritageTemplate* templateAt(const Heritage& heritage, int32_t index) {
  if (heritage.templates.empty()) return nullptr;
  const int32_t last = static_cast<int32_t>(heritage.templates.size()) - 1;
  return &heritage.templates[static_cast<size_t>(std::clamp(index, 0, last))];
}

const Heritage* CharGenState::heritage(const CharScreenData& data) const {
  if (!data.heritages || heritageIndex < 0 || static_cast<size_t>(heritageIndex) >= data.heritages->size())
    return nullptr;
  return &(*data.heritages)[static_cast<size_t>(heritageIndex)];
}

const SexCG* CharGenState::sexCG(const CharScreenData& data) const {
  const Heritage* chosen = heritage(data);
  if (!chosen || genderIndex < 0 || static_cast<size_t>(genderIndex) >= chosen->genders.size()) return nullptr;
  return &chosen->genders[static_cast<size_t>(genderIndex)];
}

uint32_t CharGenState::setupId(const CharScreenData& data) const {
  const SexCG* sex = sexCG(data);
  return sex ? sex->setupId : 0;
}

// strnlen caps the length at the array size, so a name with no NUL still yields a bounded string.
std::string CharGenState::nameText() const { return std::string(name, strnlen(name, sizeof name)); }

void CharGenState::reset(const CharScreenData& data) {
  tab = 0;
  heritageIndex = 0;
  templateIndex = 0;
  genderIndex = 0;
  faceSheet = true;
  appearanceRow = 1;
  appearance = Appearance{};
  name[0] = '\0';
  message.clear();
  // heritage() is read after heritageIndex is reset to 0, so the starting template comes from the
  // first heritage. clampAppearance then fits the default appearance to that heritage's first
  // gender.
  if (const Heritage* first = heritage(data)) templateIndex = startingTemplate(*first, data.config);
  clampAppearance(data);
}

void CharGenState::clampAppearance(const CharScreenData& data) {
  const SexCG* sex = sexCG(data);
  if (!sex) return;
  Appearance& a = appearance;
  a.hair = wrapChoice(a.hair, sex->hairStyles.size());
  a.hairColor = wrapChoice(a.hairColor, sex->hairColors.size());
  a.eyes = wrapChoice(a.eyes, sex->eyeStrips.size());
  a.eyeColor = wrapChoice(a.eyeColor, sex->eyeColors.size());
  a.nose = wrapChoice(a.nose, sex->noseStrips.size());
  a.mouth = wrapChoice(a.mouth, sex->mouthStrips.size());
  // Headgear only loses out-of-range high values, which become -1 (none); -1 itself is kept.
  if (a.headgear >= static_cast<int32_t>(sex->headgear.size())) a.headgear = -1;
  a.shirt = wrapChoice(a.shirt, sex->shirts.size());
  a.pants = wrapChoice(a.pants, sex->pants.size());
  a.footwear = wrapChoice(a.footwear, sex->footwear.size());
  const size_t colours = sex->clothingColors.size();
  a.headgearColor = wrapChoice(a.headgearColor, colours);
  a.shirtColor = wrapChoice(a.shirtColor, colours);
  a.pantsColor = wrapChoice(a.pantsColor, colours);
  a.footwearColor = wrapChoice(a.footwearColor, colours);
}

void CharGenState::randomize(const CharScreenData& data) {
  if (!data.heritages || data.heritages->empty()) return;
  const std::vector<Heritage>& heritages = *data.heritages;
  // Only the first kRandomHeritageLimit heritages can be drawn; with 20 heritages the draw is
  // 0..10.
  heritageIndex = drawBelow(rngState, std::min(heritages.size(), kRandomHeritageLimit));
  const Heritage& chosen = heritages[static_cast<size_t>(heritageIndex)];
  templateIndex = drawBelow(rngState, chosen.templates.size());
  // A heritage with no genders gets index 0, which sexCG rejects, so the appearance block is
  // skipped.
  genderIndex = drawBelow(rngState, std::max<size_t>(chosen.genders.size(), 1));
  if (const SexCG* sex = sexCG(data)) {
    Appearance& a = appearance;
    a.hair = drawBelow(rngState, sex->hairStyles.size());
    a.hairColor = drawBelow(rngState, sex->hairColors.size());
    a.eyes = drawBelow(rngState, sex->eyeStrips.size());
    a.eyeColor = drawBelow(rngState, sex->eyeColors.size());
    a.nose = drawBelow(rngState, sex->noseStrips.size());
    a.mouth = drawBelow(rngState, sex->mouthStrips.size());
    a.shirt = drawBelow(rngState, sex->shirts.size());
    a.pants = drawBelow(rngState, sex->pants.size());
    a.footwear = drawBelow(rngState, sex->footwear.size());
    a.shirtColor = drawBelow(rngState, sex->clothingColors.size());
    a.pantsColor = drawBelow(rngState, sex->clothingColors.size());
    // Draws 101 values, 0..100, scaled to 0.00..1.00 in steps of 0.01.
    a.skinShade = static_cast<float>(drawBelow(rngState, 101)) * 0.01f;
    a.hairShade = static_cast<float>(drawBelow(rngState, 101)) * 0.01f;
  }
  clampAppearance(data);
}

CharacterRecord CharGenState::toCharacterRecord(const CharScreenData& data) const {
  const Heritage* chosen = heritage(data);
  const HeritageTemplate* classTemplate = chosen ? templateAt(*chosen, templateIndex) : nullptr;
  // Returns a default record when the heritage or its templates are missing.
  if (!classTemplate) return CharacterRecord{};
  // A function-local static, built once and used when data.rules is null.
  static const ProgressionRules kNoRules;
  CharacterRecord record = newCharacterRecord(nameText(), chosen->name, *classTemplate, genderIndex, skillSpan(data),
                                              data.rules ? *data.rules : kNoRules);
  record.appearance = appearance;
  return record;
}

// The heritage and class name stay empty when no heritage is chosen; gender and appearance are
// copied regardless.
CreateCharacterRequest CharGenState::toCreateRequest(const CharScreenData& data) const {
  CreateCharacterRequest request;
  request.name = nameText();
  if (const Heritage* chosen = heritage(data)) {
    request.heritage = chosen->name;
    if (const HeritageTemplate* classTemplate = templateAt(*chosen, templateIndex))
      request.className = classTemplate->name;
  }
  request.gender = genderIndex;
  request.appearance = appearance;
  return request;
}

}  // namespace ve
