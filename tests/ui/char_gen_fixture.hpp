/*
 * Builds in-memory character-generation tables for the creation screen's tests. makeHeritage gives
 * each heritage the same three templates and one gender entry per name, cycling Male, Female,
 * Other. Each gender's lists have different sizes, so a count read back shows which list was used.
 * CharGenTables owns the heritages, skills, config and rules, and bind points its CharScreenData
 * at them. Tests can change the vectors in place after construction, because data points at the
 * vectors themselves.
 */
#pragma once
// Character-generation tables built in memory for the creation screen's tests: heritages with
// list sizes that tell the draws and clamps apart, a few class templates and skills.
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "ui/characters/char_gen_state.hpp"

namespace ve::test {

inline SexCG makeSex(const std::string& name, uint32_t setupId) {
  SexCG sex;
  sex.name = name;
  sex.setupId = setupId;
  // Sizes differ on purpose: for example, 5 hair colours, 4 eye colours and 9 clothing colours
  // can't be mistaken for one another.
  sex.hairStyles.resize(7);
  sex.hairColors.resize(5);
  sex.eyeStrips.resize(3);
  sex.eyeColors.resize(4);
  sex.noseStrips.resize(2);
  sex.mouthStrips.resize(6);
  sex.headgear.resize(2);
  sex.shirts.resize(3);
  sex.pants.resize(2);
  sex.footwear.resize(5);
  sex.clothingColors.resize(9);
  return sex;
}

inline HeritageTemplate makeTemplate(const std::string& name, std::vector<uint32_t> trained,
                                     std::vector<uint32_t> specialized) {
  HeritageTemplate t;
  t.name = name;
  // Every template has the same attributes; only the trained and specialized skill lists differ.
  t.strength = 50;
  t.endurance = 45;
  t.coordination = 30;
  t.quickness = 20;
  t.focus = 10;
  t.self = 40;
  t.trainedSkills = std::move(trained);
  t.specializedSkills = std::move(specialized);
  return t;
}

inline Heritage makeHeritage(const std::string& name, size_t genders = 2) {
  Heritage heritage;
  heritage.name = name;
  // Template index 1 ("War Mage") trains skill 2 and specializes skill 1; "Soldier" trains skill
  // 3.
  heritage.templates = {makeTemplate("Adventurer", {}, {}), makeTemplate("War Mage", {2}, {1}),
                        makeTemplate("Soldier", {3}, {})};
  const char* genderNames[] = {"Male", "Female", "Other"};
  // Names repeat every three genders; setup ids count up by one from the first.
  for (size_t g = 0; g < genders; ++g) heritage.genders.push_back(makeSex(genderNames[g % 3], 0x02000001 + g));
  return heritage;
}

inline SkillTableEntry makeSkill(uint32_t id, const std::string& name, uint32_t attribute1, uint32_t attribute2,
                                 uint32_t divisor) {
  SkillTableEntry skill;
  skill.id = id;
  skill.name = name;
  skill.description = name + " description";
  skill.multiplier1 = 1;
  // A skill with no second attribute (attribute2 0) gets multiplier2 0, as skill 5 does.
  skill.multiplier2 = attribute2 ? 1 : 0;
  skill.divisor = divisor;
  skill.attribute1 = attribute1;
  skill.attribute2 = attribute2;
  return skill;
}

// Tables, rules and the context record over them.
struct CharGenTables {
  std::vector<Heritage> heritages;
  // Skill 5 has an empty name and only one attribute.
  std::vector<SkillTableEntry> skills{makeSkill(1, "War Magic", 5, 6, 4), makeSkill(2, "Life Magic", 5, 6, 4),
                                      makeSkill(3, "Melee Defense", 4, 3, 3), makeSkill(4, "Axe", 1, 3, 3),
                                      makeSkill(5, "", 1, 0, 1)};
  GameConfig config;
  ProgressionRules rules;
  CharScreenData data;

  explicit CharGenTables(size_t heritageCount = 3) {
    for (size_t i = 0; i < heritageCount; ++i) heritages.push_back(makeHeritage("Heritage " + std::to_string(i)));
    config.classTemplate = "War Mage";
    bind();
  }
  // data holds pointers into this object's own members, so a copy would still point at the
  // original.
  CharGenTables(const CharGenTables&) = delete;
  CharGenTables& operator=(const CharGenTables&) = delete;
  // Called by the constructor once the heritages are filled.
  void bind() {
    data.config = &config;
    data.rules = &rules;
    data.heritages = &heritages;
    data.skills = &skills;
  }
};

}  // namespace ve::test
