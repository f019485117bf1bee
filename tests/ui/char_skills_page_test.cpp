/*
 * Checks the character-sheet skill helpers. skillLevel turns a skill table entry's formula, a
 * record's attributes and the record's training state into a level. skillSections splits a skill
 * list into specialized, trained and untrained groups. Each level case runs against a fresh copy
 * of one record, so one case's state cannot leak into the next.
 */
#include "ui/characters/char_skills_page.hpp"

#include <gtest/gtest.h>

#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

// Every entry gets id 9, the key the loop below stores the training state under, so the formula
// and the state always meet.
SkillTableEntry formula(uint32_t base, uint32_t m1, uint32_t m2, uint32_t divisor, uint32_t a1, uint32_t a2) {
  SkillTableEntry skill;
  skill.id = 9;
  skill.name = "S";
  skill.baseValue = base;
  skill.multiplier1 = m1;
  skill.multiplier2 = m2;
  skill.divisor = divisor;
  skill.attribute1 = a1;
  skill.attribute2 = a2;
  return skill;
}

TEST(CharSkillsPage, SkillLevels) {
  CharacterRecord record;
  // Strength, Endurance, Coordination, Quickness, Focus, Self in the record's order.
  record.attributes = {50.0f, 20.0f, 30.0f, 60.0f, 15.0f, 40.0f};
  struct Case {
    const char* what;
    SkillTableEntry skill;
    uint8_t state;
    int32_t level;
  };
  // The first case works out like this: ids 1 and 6 read Strength 50 and Self 40, (50 + 40) / 3 =
  // 30, and state 1 adds 5, giving 35. Ids keep their own order, not the record's: id 3 is
  // Quickness 60 and id 4 is Coordination 30. When the first id is 0, the whole attribute part
  // drops out even though the second id is set.
  const Case cases[] = {
      {"trained Strength + Self / 3", formula(0, 1, 1, 3, 1, 6), 1, 35},
      {"specialized adds 10", formula(0, 1, 1, 3, 1, 6), 2, 40},
      {"untrained adds nothing", formula(0, 1, 1, 3, 1, 6), 0, 30},
      {"id 3 is Quickness", formula(0, 1, 0, 1, 3, 0), 0, 60},
      {"id 4 is Coordination", formula(0, 1, 0, 1, 4, 0), 0, 30},
      {"id 2 Endurance, id 5 Focus", formula(0, 1, 1, 1, 2, 5), 0, 35},
      {"divisor 0 counts as 1", formula(0, 1, 0, 0, 1, 0), 0, 50},
      {"id 7 counts 0", formula(0, 1, 1, 1, 7, 1), 0, 50},
      {"no first id: no attribute part", formula(5, 1, 1, 1, 0, 1), 1, 10},
      {"multipliers and base", formula(3, 2, 1, 4, 3, 4), 0, 3 + 38},  // (120 + 30) / 4 = 37.5 -> 41 total
      {"whole quotient", formula(0, 1, 0, 4, 2, 0), 0, 5},             // 20 / 4 = 5
      {"rounds to nearest", formula(0, 1, 0, 4, 5, 0), 0, 4},          // 15 / 4 = 3.75
      {"a half rounds away from zero", formula(0, 1, 0, 2, 5, 0), 0, 8},  // 7.5
      {"a crafted table saturates", formula(4294967295u, 4294967295u, 0, 1, 1, 0), 0, 2147483647},
  };
  for (const Case& c : cases) {
    CharacterRecord r = record;
    // Per the cases, state 0 is untrained, 1 trained and 2 specialized.
    r.skills[9] = c.state;
    EXPECT_EQ(skillLevel(c.skill, r), c.level) << c.what;
  }
  // An empty record has no entry under id 9, so it takes the untrained path and gives 0.
  EXPECT_EQ(skillLevel(formula(0, 1, 1, 3, 1, 6), CharacterRecord{}), 0) << "no state entry counts untrained";
}

TEST(CharSkillsPage, SectionsSortedAndUnnamedLeftOut) {
  test::CharGenTables tables(1);
  // These two names sort next to "Axe", which shows that each section is ordered by name, with
  // "Axe" before "Axes".
  tables.skills.push_back(test::makeSkill(6, "Alchemy", 5, 0, 1));
  tables.skills.push_back(test::makeSkill(7, "Axes", 5, 0, 1));
  CharacterRecord record;
  // Keys are skill ids and values are states (1 trained, 2 specialized); any table skill with no
  // entry here lands in untrained.
  record.skills = {{1, 2}, {2, 1}, {3, 1}, {5, 2}};
  const SkillSections sections = skillSections(tables.skills, record);
  auto names = [](const std::vector<const SkillTableEntry*>& list) {
    std::vector<std::string> out;
    for (const SkillTableEntry* s : list) out.push_back(s->name);
    return out;
  };
  EXPECT_EQ(names(sections.specialized), std::vector<std::string>{"War Magic"});
  EXPECT_EQ(names(sections.trained), (std::vector<std::string>{"Life Magic", "Melee Defense"}));
  EXPECT_EQ(names(sections.untrained), (std::vector<std::string>{"Alchemy", "Axe", "Axes"}));
}

TEST(CharSkillsPage, NoHeritageListsEverySkillUntrained) {
  test::CharGenTables tables(0);
  CharGenState state;
  // With no heritage chosen, the record carries no skill states, so all four of the fixture's
  // skills fall into untrained.
  const SkillSections sections = skillSections(tables.skills, state.toCharacterRecord(tables.data));
  EXPECT_TRUE(sections.specialized.empty());
  EXPECT_TRUE(sections.trained.empty());
  EXPECT_EQ(sections.untrained.size(), 4u);
}

}  // namespace
}  // namespace ve
