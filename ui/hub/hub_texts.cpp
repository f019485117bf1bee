/*
 * Builds the hub's display strings from character records, rules and equipment bonuses, and sorts
 * the skill table into the Skills tab's two groups. Most lines are formatted through boundedString
 * with kLineBytes as the bound. linesAtGaps splits one line into several at its triple-space gaps
 * so each fits a width, using a measure the caller supplies. The functions share no state and can
 * be called in any order.
 */
#include "ui/hub/hub_texts.hpp"

#include <algorithm>

#include "platform/bounded_text.hpp"
#include "ui/kit/clock_text.hpp"

namespace ve {

namespace {

// The hub's lines are numbers in fixed sentences: far below this.
constexpr size_t kLineBytes = 160;

// A fixed ASCII test: unlike std::isalnum it does not follow the locale, and bytes of UTF-8
// letters never pass.
bool isAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Each nonzero bonus adds one part, in this fixed order, joined with ", ". For example, damagePct
// 10 and armor 0.05 give "+10% damage, 5.0% damage reduction".
std::string describeRunBonus(const EquipmentBonuses& b) {
  std::vector<std::string> parts;
  if (b.damagePct != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.0f%% damage", b.damagePct));
  if (b.meleeDamage != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.0f melee damage", b.meleeDamage));
  // Armor is held as a fraction and shown as a percent.
  if (b.armor != 0.0f) parts.push_back(boundedString<kLineBytes>("%.1f%% damage reduction", b.armor * 100.0f));
  if (b.maxHealth != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.0f max health", b.maxHealth));
  if (b.maxMana != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.0f max mana", b.maxMana));
  if (b.manaRegen != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.1f mana/s", b.manaRegen));
  if (b.healthRegen != 0.0f) parts.push_back(boundedString<kLineBytes>("+%.1f health/s", b.healthRegen));
  if (parts.empty()) return "no run bonus";
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ", ";
    text += parts[i];
  }
  return text;
}

std::string importPromptText(int32_t count) {
  // "s" for every count but 1, so 0 reads "0 characters".
  return boundedString<kLineBytes>("Found %d character%s in the old local save on this PC. Import them into your account?", count,
                count == 1 ? "" : "s");
}

std::string characterTitleText(const CharacterRecord& c) {
  return c.name + " the " + c.heritage + " " + c.className;
}

std::string characterStatsText(const CharacterRecord& c) {
  // Whole seconds, truncated; a negative or absurd time shows as 0.
  const float best = c.bestSeconds;
  // The 2.0e9 bound keeps the cast within int32 range. A NaN fails both tests and shows as 0.
  const int32_t seconds = best > 0.0f && best < 2.0e9f ? static_cast<int32_t>(best) : 0;
  return boundedString<kLineBytes>("Runs %d   Victories %d   Bosses %d   Kills %u   Best %s", c.runs,
                                   c.victories, c.bossKills, c.totalKills, clockText(seconds).c_str());
}

// Greedy split: groups between "   " gaps join one line while the measured joined text fits the
// width. A group that alone is wider still gets its own line, since a break happens only when the
// line is not empty.
std::vector<std::string> linesAtGaps(std::string_view text, float width,
                                     const std::function<float(std::string_view)>& measure) {
  constexpr std::string_view kGap = "   ";
  std::vector<std::string> lines;
  std::string line;
  // "<=" lets text ending in a gap yield a final empty group. The loop ends because a missing gap
  // sets end to the size and start then passes it by three.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(kGap, start), text.size());
    const std::string_view group = text.substr(start, end - start);
    const std::string joined =
        line.empty() ? std::string(group) : line + std::string(kGap) + std::string(group);
    if (!line.empty() && measure(joined) > width) {
      lines.push_back(std::move(line));
      line = std::string(group);
    } else {
      line = joined;
    }
    start = end + kGap.size();
  }
  // For "A   B   C", where only "A   B" fits, the result is "A   B" then "C". Empty text gives one
  // empty line, so callers always get at least one line.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string accountLineText(bool online, std::string_view username, std::string_view server, bool saving) {
  std::string line = online ? "Logged in as " + std::string(username) + "  |  " + std::string(server)
                            : std::string("Offline test mode: nothing is saved");
  if (saving) line += "  |  saving...";
  return line;
}

std::string tokensText(const CharacterRecord& c) {
  return boundedString<kLineBytes>("Attribute %d   Skill %d   Specialization %d", c.attributeTokens, c.skillTokens, c.specTokens);
}

std::string templateStatsText(const HeritageTemplate& t) {
  return boundedString<kLineBytes>("Str %u  End %u  Coord %u  Quick %u  Focus %u  Self %u", t.strength, t.endurance, t.coordination,
                t.quickness, t.focus, t.self);
}

std::string skillNamesText(std::span<const uint32_t> ids, std::span<const SkillTableEntry> skills) {
  std::string text;
  for (uint32_t id : ids) {
    // Ids not in the table are skipped; when none matches the result is "-".
    auto it = std::find_if(skills.begin(), skills.end(), [id](const SkillTableEntry& s) { return s.id == id; });
    if (it == skills.end()) continue;
    if (!text.empty()) text += ", ";
    text += it->name;
  }
  return text.empty() ? "-" : text;
}

bool templateLacksWarMagic(const HeritageTemplate& t, const ProgressionRules& rules) {
  const uint32_t war = rules.magicSkills.war;
  auto has = [war](const std::vector<uint32_t>& ids) { return std::find(ids.begin(), ids.end(), war) != ids.end(); };
  // True only when the war magic id is in neither the trained nor the specialized list.
  return !has(t.trainedSkills) && !has(t.specializedSkills);
}

SkillGroups skillGroups(std::span<const SkillTableEntry> skills, const ProgressionRules& rules) {
  SkillGroups groups;
  for (const SkillTableEntry& skill : skills) {
    if (skill.name.empty()) continue;
    // A skill goes to the run group when its id is among the rules' run skills.
    const bool run = std::any_of(rules.runSkills.begin(), rules.runSkills.end(),
                                 [&skill](const RunSkillDef& r) { return r.id == skill.id; });
    (run ? groups.runSkills : groups.otherSkills).push_back(&skill);
  }
  auto byName = [](const SkillTableEntry* a, const SkillTableEntry* b) { return a->name < b->name; };
  // Stable sorts keep table order between entries with equal names.
  std::stable_sort(groups.runSkills.begin(), groups.runSkills.end(), byName);
  std::stable_sort(groups.otherSkills.begin(), groups.otherSkills.end(), byName);
  return groups;
}

int32_t skillUnlockCost(const CharacterRecord& c, uint32_t skillId, const ProgressionRules& rules) {
  return c.classSkills.contains(skillId) ? rules.skillUnlockCost.classSkill : rules.skillUnlockCost.otherSkill;
}

const char* slotName(uint32_t slot) {
  static constexpr const char* kNames[kEquipSlotCount] = {"Weapon", "Head", "Chest", "Hands", "Legs",
                                                          "Feet",   "Neck", "Wrist", "Ring"};
  // An out-of-range slot reads "?" rather than indexing past the table.
  return slot < kEquipSlotCount ? kNames[slot] : "?";
}

std::string snapshotFileName(const CharacterRecord& c) {
  std::string name = c.name.empty() ? std::string("character") : c.name;
  // Every byte that is not an ASCII letter or digit becomes '_'. With the id appended, "Ann Lee"
  // with id 7 gives "Ann_Lee_7.json", and two characters with the same name get different files.
  for (char& ch : name)
    if (!isAsciiAlnum(static_cast<unsigned char>(ch))) ch = '_';
  return name + "_" + std::to_string(c.id) + ".json";
}

}  // namespace ve
