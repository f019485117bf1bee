/*
 * Checks the heritage page's helpers: the two-way mapping between display names and heritage keys,
 * the description key picked per heritage, how chooseHeritage moves template and gender when the
 * heritage changes, and the text built from a template's specialized skills plus a description.
 */
#include "ui/characters/char_heritage_page.hpp"

#include <gtest/gtest.h>

#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

using test::CharGenTables;

// Only the four listed display names map to different keys; any other string, even a lowercase
// "gear knight", passes through both ways unchanged, so matching is case-sensitive.
TEST(CharHeritagePage, KeyAndDisplayNameTables) {
  const std::pair<const char*, const char*> pairs[] = {
      {"Gear Knight", "Gear"}, {"Aun Tumerok", "Tumerok"}, {"Olthoi Soldier", "Olthoi"}, {"Olthoi Spitter", "OlthoiAcid"}};
  for (const auto& [display, heritage] : pairs) {
    EXPECT_EQ(heritageKey(display), heritage);
    EXPECT_EQ(heritageDisplayName(heritage), display);
  }
  for (const char* same : {"Aluvian", "Sho", "", "gear knight"}) {
    EXPECT_EQ(heritageKey(same), same);
    EXPECT_EQ(heritageDisplayName(same), same);
  }
}

// Paired peoples share one key, Umbraen with Penumbraen and Olthoi with OlthoiAcid; a name outside
// the list, even "aluvian" in lower case, gives its own upper-cased text instead.
TEST(CharHeritagePage, DescriptionKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"Aluvian", "ALUVIANS are"},       {"Gharu'ndim", "GHARU'NDIM are"},
      {"Sho", "The SHO are"},            {"Viamontian", "VIAMONTIANS"},
      {"Umbraen", "UMBRAEN and PENUMBRAEN"}, {"Penumbraen", "UMBRAEN and PENUMBRAEN"},
      {"Gear", "GEAR KNIGHTS"},          {"Tumerok", "TUMEROK are"},
      {"Lugian", "LUGIANS are"},         {"Empyrean", "EMPYREANS"},
      {"Undead", "UNDEAD have"},         {"Olthoi", "WARNING: The Olthoi"},
      {"OlthoiAcid", "WARNING: The Olthoi"},
      // Any other people opens its description with its name in capitals.
      {"aluvian", "ALUVIAN"},            {"Vale Folk", "VALE FOLK"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(heritageDescriptionKey(name), key) << name;
}

// Heritage 0 loses its "War Mage" template, so reset finds no match there and lands on template 0,
// while heritage 1 still has it at index 1.
TEST(CharHeritagePage, ChoosingAHeritage) {
  CharGenTables tables(3);
  tables.heritages[1].genders.push_back(test::makeSex("Other", 0x02000009));  // three genders
  tables.heritages[2].genders.clear();
  tables.heritages[0].templates[1].name = "Mage of War";  // no "War Mage" in heritage 0
  CharGenState state;
  state.reset(tables.data);
  EXPECT_EQ(state.templateIndex, 0);

  chooseHeritage(state, tables.data, 1);
  EXPECT_EQ(state.heritageIndex, 1);
  EXPECT_EQ(state.templateIndex, 1);
  state.genderIndex = 2;
  state.appearance.hair = 6;

  state.templateIndex = 2;
  chooseHeritage(state, tables.data, 1);  // the chosen one again: nothing changes
  EXPECT_EQ(state.templateIndex, 2);
  EXPECT_EQ(state.genderIndex, 2);

  chooseHeritage(state, tables.data, 0);
  EXPECT_EQ(state.genderIndex, 1) << "three genders to two: the last one";
  EXPECT_EQ(state.templateIndex, 0) << "no template named like the setting: the first";
  chooseHeritage(state, tables.data, 2);
  EXPECT_EQ(state.genderIndex, 0) << "to none: gender 0";
}

// The text is "Specialized: ", the known skill names joined by ", ", a blank line and the
// description; id 77 has no entry and is dropped. No template yields the description alone, and a
// heritage index past the list yields an empty string.
TEST(CharHeritagePage, TextListsSpecializedSkillsAndSkipsUnknownIds) {
  CharGenTables tables(1);
  tables.heritages[0].templates[1].specializedSkills = {1, 77, 2};
  CharGenState state;
  state.templateIndex = 1;
  EXPECT_EQ(heritageText(state, tables.data, "ALUVIANS are bold."),
            "Specialized: War Magic, Life Magic\n\nALUVIANS are bold.");
  state.templateIndex = 0;  // no specialized skills
  EXPECT_EQ(heritageText(state, tables.data, "D"), "Specialized: \n\nD");
  tables.heritages[0].templates.clear();
  EXPECT_EQ(heritageText(state, tables.data, "D"), "D");
  state.heritageIndex = 4;
  EXPECT_EQ(heritageText(state, tables.data, "D"), "");
}

}  // namespace
}  // namespace ve
