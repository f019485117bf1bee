#include "app/demo_loot.hpp"

#include <array>

namespace ve {

void giveDemoLoot(CharacterRecord& character, const ProgressionRules& rules) {
  character.pyreals += 5000;
  RunRewards loot;
  loot.attributeTokens = 2;
  loot.skillTokens = 3;
  loot.specTokens = 1;
  for (size_t i = 0; i < rules.items.size(); i += 2) loot.items.push_back(rules.items[i].wcid);
  character.addLoot(loot);
  // Four pieces worn at once where the loot brought them.
  for (uint32_t wcid : std::array<uint32_t, 4>{0x724E, 0x9164, 0x059E, 0x004B}) character.equip(wcid, rules);
}

}  // namespace ve
