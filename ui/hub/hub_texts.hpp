#pragma once
// The hub's texts, computed without drawing: roster and sheet lines, the bonus summary, the
// import prompt, skill lists and groups, and the export file name.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/character_build.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/progression_rules.hpp"

namespace ve {

// The equipment bonuses in one line, "no run bonus" when all are zero.
std::string describeRunBonus(const EquipmentBonuses& bonuses);

// "Found N character(s) in the old local save on this PC. Import them into your account?"
std::string importPromptText(int32_t count);

// "<name> the <heritage> <class>".
std::string characterTitleText(const CharacterRecord& character);
// "Runs .. Victories .. Bosses .. Kills .. Best mm:ss", its groups parted by three blanks.
std::string characterStatsText(const CharacterRecord& character);
// A text of groups parted by three blanks (the statistics, the tokens) in lines no wider than
// `width` by `measure`, broken only between groups, so a name stays with its number; a group
// wider than `width` has a line of its own.
std::vector<std::string> linesAtGaps(std::string_view text, float width,
                                     const std::function<float(std::string_view)>& measure);
// The account line at the top of the hub.
std::string accountLineText(bool online, std::string_view username, std::string_view server, bool saving);
// "Attribute a   Skill s   Specialization p".
std::string tokensText(const CharacterRecord& character);

// "Str ..  End ..  Coord ..  Quick ..  Focus ..  Self .." of a class template.
std::string templateStatsText(const HeritageTemplate& classTemplate);
// The names of the listed skills in list order (unknown ids skipped), ", "-joined, "-" for none.
std::string skillNamesText(std::span<const uint32_t> ids, std::span<const SkillTableEntry> skills);
// A template that neither trains nor specializes War Magic fights with a melee strike.
bool templateLacksWarMagic(const HeritageTemplate& classTemplate, const ProgressionRules& rules);

// The skills tab's two groups: named skills the run uses, and the rest; each sorted by name.
struct SkillGroups {
  std::vector<const SkillTableEntry*> runSkills;
  std::vector<const SkillTableEntry*> otherSkills;
};
SkillGroups skillGroups(std::span<const SkillTableEntry> skills, const ProgressionRules& rules);

// The skill's unlock price for this character: the class price for one of its class skills.
int32_t skillUnlockCost(const CharacterRecord& character, uint32_t skillId, const ProgressionRules& rules);

// Display name of an equipment slot index, "?" past the ring.
const char* slotName(uint32_t slot);

// The build export's file name: the name with every byte other than an ASCII letter or digit
// as "_", then "_" and the character id, so two characters never share a file.
std::string snapshotFileName(const CharacterRecord& character);

}  // namespace ve
