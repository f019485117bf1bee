/*
 * Checks CharGenState against small generated tables: its defaults, how randomize spends a fixed
 * xorshift32 sequence, how clampAppearance wraps each look field into its list, what reset clears
 * and keeps, and how the record, request, sex and setup lookups behave on missing or out-of-range
 * indices. Each test builds its own CharGenTables and passes tables.data to the state's methods.
 */
#include "ui/characters/char_gen_state.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

using test::CharGenTables;

// xorshift32 from 0x9E3779B9: the first sixteen states.
constexpr uint32_t kDraws[] = {0x510c4619, 0xe02e553e, 0x7bb98f3a, 0x0183a8b5, 0xe6336d1f, 0xf989d237,
                               0xba2529d0, 0xfcfbedbf, 0xa8c5ee39, 0xb55a53b8, 0x1a88a9ee, 0xf918a8b4,
                               0x6dc588d3, 0x472f513c, 0x0c1870b8, 0x43e1465f};

// rngState starts at the same seed that kDraws is generated from, which is what makes every
// randomize result in these tests predictable.
TEST(CharGenState, ConstructionDefaults) {
  const CharGenState state;
  EXPECT_EQ(state.tab, 0);
  EXPECT_TRUE(state.faceSheet);
  EXPECT_EQ(state.appearanceRow, 1);
  EXPECT_EQ(state.appearance.headgear, -1);
  EXPECT_EQ(state.appearance.hair, 0);
  EXPECT_FLOAT_EQ(state.appearance.footwearShade, 0.5f);
  EXPECT_EQ(state.rngState, 0x9E3779B9u);
  EXPECT_EQ(state.name[0], '\0');
  EXPECT_EQ(state.previewRect, (std::array<float, 4>{}));
}

// One randomize spends sixteen draws when the heritage has a gender: heritage, template and
// gender, eleven whole-number look fields, then skin and hair shades as whole percents (draw % 101
// times 0.01, so 0.00 to 1.00); each modulus is the length of the matching fixture list.
TEST(CharGenState, FirstRandomizeDrawsInOrder) {
  CharGenTables tables(12);  // more than the eleven that can be drawn
  CharGenState state;
  state.appearance.headgear = 1;
  state.appearance.headgearColor = 7;
  state.appearance.footwearColor = 8;
  state.appearance.shirtShade = 0.25f;
  state.randomize(tables.data);

  // Twelve heritages exist, yet the draw is still taken modulo 11, so at most the first eleven can
  // be picked.
  EXPECT_EQ(state.heritageIndex, static_cast<int32_t>(kDraws[0] % 11));
  EXPECT_EQ(state.templateIndex, static_cast<int32_t>(kDraws[1] % 3));
  EXPECT_EQ(state.genderIndex, static_cast<int32_t>(kDraws[2] % 2));
  const Appearance& a = state.appearance;
  EXPECT_EQ(a.hair, static_cast<int32_t>(kDraws[3] % 7));
  EXPECT_EQ(a.hairColor, static_cast<int32_t>(kDraws[4] % 5));
  EXPECT_EQ(a.eyes, static_cast<int32_t>(kDraws[5] % 3));
  EXPECT_EQ(a.eyeColor, static_cast<int32_t>(kDraws[6] % 4));
  EXPECT_EQ(a.nose, static_cast<int32_t>(kDraws[7] % 2));
  EXPECT_EQ(a.mouth, static_cast<int32_t>(kDraws[8] % 6));
  EXPECT_EQ(a.shirt, static_cast<int32_t>(kDraws[9] % 3));
  EXPECT_EQ(a.pants, static_cast<int32_t>(kDraws[10] % 2));
  EXPECT_EQ(a.footwear, static_cast<int32_t>(kDraws[11] % 5));
  EXPECT_EQ(a.shirtColor, static_cast<int32_t>(kDraws[12] % 9));
  EXPECT_EQ(a.pantsColor, static_cast<int32_t>(kDraws[13] % 9));
  EXPECT_FLOAT_EQ(a.skinShade, static_cast<float>(kDraws[14] % 101) * 0.01f);
  EXPECT_FLOAT_EQ(a.hairShade, static_cast<float>(kDraws[15] % 101) * 0.01f);
  // rngState keeps the last state drawn, so the next call continues from kDraws[15].
  EXPECT_EQ(state.rngState, kDraws[15]);
  // Not drawn: kept.
  EXPECT_EQ(a.headgear, 1);
  EXPECT_EQ(a.headgearColor, 7);
  EXPECT_EQ(a.footwearColor, 8);
  EXPECT_FLOAT_EQ(a.shirtShade, 0.25f);

  // The sequence goes on across a reset: the next draw is the seventeenth.
  state.reset(tables.data);
  // reset leaves rngState alone, so this randomize takes the seventeenth state rather than
  // restarting at kDraws[0].
  state.randomize(tables.data);
  constexpr uint32_t kSeventeenth = 0x0e78ea8a;
  EXPECT_EQ(state.heritageIndex, static_cast<int32_t>(kSeventeenth % 11));
}

// With forty heritages and five hundred calls, the heritage index stays below 11.
TEST(CharGenState, RandomizeNeverPicksBeyondEleven) {
  CharGenTables tables(40);
  CharGenState state;
  for (int i = 0; i < 500; ++i) {
    state.randomize(tables.data);
    EXPECT_LT(state.heritageIndex, 11);
  }
}

// With no heritages randomize draws nothing: rngState still equals the seed and the look is
// untouched. Every lookup then falls back to none, setup 0 or a default record, and the request
// keeps the typed name but carries empty heritage and class names.
TEST(CharGenState, RandomizeWithoutHeritagesChangesNothing) {
  CharGenTables tables(0);
  CharGenState state;
  state.appearance.hair = 4;
  state.randomize(tables.data);
  EXPECT_EQ(state.rngState, 0x9E3779B9u);
  EXPECT_EQ(state.appearance.hair, 4);
  EXPECT_EQ(state.sexCG(tables.data), nullptr);
  EXPECT_EQ(state.setupId(tables.data), 0u);
  EXPECT_EQ(state.toCharacterRecord(tables.data), CharacterRecord{});
  std::strcpy(state.name, "Ayla");
  const CreateCharacterRequest request = state.toCreateRequest(tables.data);
  EXPECT_EQ(request.name, "Ayla");
  EXPECT_EQ(request.heritage, "");
  EXPECT_EQ(request.className, "");
}

// rngState equal to kDraws[2] shows the heritage, template and gender draws were still spent; with
// an empty gender list the index becomes 0 and the thirteen look draws are skipped.
TEST(CharGenState, RandomizeHeritageWithoutGendersKeepsTheLook) {
  CharGenTables tables(1);
  tables.heritages[0].genders.clear();
  CharGenState state;
  state.genderIndex = 3;
  state.appearance.hair = 40;
  state.randomize(tables.data);
  EXPECT_EQ(state.genderIndex, 0);
  EXPECT_EQ(state.appearance.hair, 40);  // no gender: no look draws and no clamp
  EXPECT_EQ(state.rngState, kDraws[2]);
}

// Each case sets one field of a fresh state and clamps it: values wrap modulo the list length
// (hair 9 over seven styles gives 2, mouth 13 over six gives 1) and negatives become 0. Headgear
// instead becomes -1 at or past its two entries, and headgearColor wraps over the nine clothing
// colours (10 gives 1).
TEST(CharGenState, ClampTable) {
  CharGenTables tables(1);
  struct Case {
    const char* what;
    // A pointer to member lets one loop set and read whichever int32 field a case names.
    int32_t Appearance::*field;
    int32_t value;
    int32_t expected;
  };
  const Case cases[] = {
      {"hair past the end wraps", &Appearance::hair, 9, 2},
      {"negative hair counts as 0", &Appearance::hair, -3, 0},
      {"negative nose counts as 0", &Appearance::nose, -3, 0},
      {"hair colour", &Appearance::hairColor, 5, 0},
      {"eyes", &Appearance::eyes, 4, 1},
      {"eye colour", &Appearance::eyeColor, 6, 2},
      {"mouth", &Appearance::mouth, 13, 1},
      {"headgear none stays none", &Appearance::headgear, -1, -1},
      {"headgear in range stays", &Appearance::headgear, 1, 1},
      {"headgear at the count is none, not 0", &Appearance::headgear, 2, -1},
      {"headgear far past is none", &Appearance::headgear, 9, -1},
      {"shirt", &Appearance::shirt, 3, 0},
      {"pants", &Appearance::pants, 3, 1},
      {"footwear", &Appearance::footwear, 7, 2},
      {"headgear colour uses the clothing colours", &Appearance::headgearColor, 10, 1},
      {"shirt colour", &Appearance::shirtColor, 9, 0},
      {"pants colour", &Appearance::pantsColor, 18, 0},
      {"footwear colour", &Appearance::footwearColor, 11, 2},
  };
  for (const Case& c : cases) {
    CharGenState state;
    state.appearance.*c.field = c.value;
    state.appearance.skinShade = 1.7f;
    state.clampAppearance(tables.data);
    EXPECT_EQ(state.appearance.*c.field, c.expected) << c.what;
    EXPECT_FLOAT_EQ(state.appearance.skinShade, 1.7f) << "shades are not clamped";
  }
}

// An emptied list clamps its field to its none value, hair to 0 and headgear to -1. A gender index
// past the heritage's genders leaves no sex to clamp against, so eyes 99 survives.
TEST(CharGenState, ClampWithEmptyListsAndWithoutASex) {
  CharGenTables tables(1);
  SexCG& sex = tables.heritages[0].genders[0];
  sex.hairStyles.clear();
  sex.headgear.clear();
  CharGenState state;
  state.appearance.hair = 5;
  state.appearance.headgear = 0;
  state.clampAppearance(tables.data);
  EXPECT_EQ(state.appearance.hair, 0);
  EXPECT_EQ(state.appearance.headgear, -1);

  state.genderIndex = 7;  // no such gender: nothing changes
  state.appearance.eyes = 99;
  state.clampAppearance(tables.data);
  EXPECT_EQ(state.appearance.eyes, 99);
}

// Of several templates named like config.classTemplate, reset takes the last: the appended one
// shares its name with template 1 (as the next test shows), so the index is 3, not 1.
TEST(CharGenState, ResetPicksTheLastTemplateNamedLikeTheRules) {
  CharGenTables tables(2);
  tables.heritages[0].templates.push_back(test::makeTemplate("War Mage", {}, {}));  // index 3
  CharGenState state;
  state.tab = 5;
  state.heritageIndex = 1;
  state.genderIndex = 1;
  state.faceSheet = false;
  state.appearanceRow = 3;
  state.appearance.hair = 4;
  std::strcpy(state.name, "Old");
  state.message = "x";
  state.helpOpen = true;
  state.hoveredSkill = "Axe";
  state.rngState = 77;
  state.reset(tables.data);
  EXPECT_EQ(state.tab, 0);
  EXPECT_EQ(state.heritageIndex, 0);
  EXPECT_EQ(state.templateIndex, 3);
  EXPECT_EQ(state.genderIndex, 0);
  EXPECT_TRUE(state.faceSheet);
  EXPECT_EQ(state.appearanceRow, 1);
  EXPECT_EQ(state.appearance, Appearance{});
  EXPECT_EQ(state.nameText(), "");
  EXPECT_EQ(state.message, "");
  // Kept.
  EXPECT_TRUE(state.helpOpen);
  EXPECT_EQ(state.hoveredSkill, "Axe");
  EXPECT_EQ(state.rngState, 77u);

  // A setting that no template carries falls back to template 0.
  tables.config.classTemplate = "Nobody";
  state.reset(tables.data);
  EXPECT_EQ(state.templateIndex, 0);
  tables.config.classTemplate = "";
  tables.heritages[0].templates[2].name = "";
  state.reset(tables.data);
  EXPECT_EQ(state.templateIndex, 2) << "an empty setting matches a template with an empty name";
}

// Out-of-range template indices are held to the list in both outputs: 99 becomes the last (index
// 2) and -4 the first (index 0). Name, heritage name, gender index and appearance are copied as
// they are.
TEST(CharGenState, TemplateIndexIsLimitedInRecordAndRequest) {
  CharGenTables tables(1);
  CharGenState state;
  std::strcpy(state.name, "Ayla Stone");
  state.genderIndex = 1;
  state.appearance.hair = 2;
  for (const auto& [index, expected] : {std::pair{99, "Soldier"}, std::pair{-4, "Adventurer"}, std::pair{1, "War Mage"}}) {
    state.templateIndex = index;
    const CharacterRecord record = state.toCharacterRecord(tables.data);
    EXPECT_EQ(record.className, expected);
    EXPECT_EQ(record.name, "Ayla Stone");
    EXPECT_EQ(record.heritage, "Heritage 0");
    EXPECT_EQ(record.gender, 1);
    EXPECT_EQ(record.appearance, state.appearance);
    const CreateCharacterRequest request = state.toCreateRequest(tables.data);
    EXPECT_EQ(request.className, expected);
    EXPECT_EQ(request.heritage, "Heritage 0");
    EXPECT_EQ(request.gender, 1);
    EXPECT_EQ(request.appearance, state.appearance);
  }
  // The record follows the build rules: the template's attributes and skills.
  state.templateIndex = 1;
  const CharacterRecord record = state.toCharacterRecord(tables.data);
  EXPECT_FLOAT_EQ(record.attributes[0], 50.0f);
  EXPECT_EQ(record.skills.at(1), 2);
  EXPECT_EQ(record.skills.at(2), 1);
  EXPECT_EQ(record.skills.at(4), 0);
}

// Without templates no record is built, so it stays default; the request still names the heritage
// and leaves className empty.
TEST(CharGenState, HeritageWithoutTemplatesGivesADefaultRecordButNamesTheHeritage) {
  CharGenTables tables(1);
  tables.heritages[0].templates.clear();
  CharGenState state;
  std::strcpy(state.name, "Ayla");
  EXPECT_EQ(state.toCharacterRecord(tables.data), CharacterRecord{});
  const CreateCharacterRequest request = state.toCreateRequest(tables.data);
  EXPECT_EQ(request.heritage, "Heritage 0");
  EXPECT_EQ(request.className, "");
}

// sexCG indexes the heritage, then the gender; a heritage index at the count (2 of 2) or negative
// gives null, and setupId then returns 0.
TEST(CharGenState, SexAndSetup) {
  CharGenTables tables(2);
  CharGenState state;
  state.heritageIndex = 1;
  state.genderIndex = 1;
  ASSERT_NE(state.sexCG(tables.data), nullptr);
  EXPECT_EQ(state.sexCG(tables.data)->name, "Female");
  EXPECT_EQ(state.setupId(tables.data), 0x02000002u);
  state.heritageIndex = 2;
  EXPECT_EQ(state.sexCG(tables.data), nullptr);
  EXPECT_EQ(state.setupId(tables.data), 0u);
  state.heritageIndex = -1;
  EXPECT_EQ(state.heritage(tables.data), nullptr);
}

}  // namespace
}  // namespace ve
