/*
 * Checks summaryRows, which flattens a character-creation state into labelled display rows: the
 * choices, the attribute block, derived vitals and the skill sections. Also checks
 * summaryIntroText, which appends the first text a caller-supplied lookup finds. The tests cover
 * row order, header flags and colours. They also show out-of-range gender and heritage indexes
 * giving "?" or no rows rather than failing.
 */
#include "ui/characters/char_summary_page.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

using test::CharGenTables;

TEST(CharSummaryPage, RowsInOrder) {
  CharGenTables tables(1);
  CharGenState state;
  state.templateIndex = 1;  // War Mage: War Magic specialized, Life Magic trained
  state.genderIndex = 1;
  const std::vector<SummaryRow> rows = summaryRows(state, tables.data);
  std::vector<std::string> texts;
  // Header rows get a "# " prefix and every row folds to "label|value", so one vector comparison
  // checks order, header flags and values together.
  for (const SummaryRow& row : rows) texts.push_back((row.header ? "# " : "") + row.label + "|" + row.value);
  // Attributes 50, 45, 30, 20, 10, 40; levels: (Focus + Self) / 4 = 12.5 -> +10 / +5.
  const std::vector<std::string> expected = {
      "Profession: War Mage|", "Gender: Female|", "Heritage: Heritage 0|", "# Attributes|", "Strength|50",
      "Endurance|45", "Coordination|30", "Quickness|20", "Focus|10", "Self|40", "Health|23", "Stamina|45", "Mana|40",
      "Skill Credits|0", "# Specialized Skills|", "War Magic|23", "# Trained Skills|", "Life Magic|18"};
  // 12.5 rounds to 13, so War Magic is 13 + 10 = 23 and Life Magic is 13 + 5 = 18.
  EXPECT_EQ(texts, expected);
  // The first row stays white, while the first attribute row, at index 4, takes a different
  // colour.
  EXPECT_EQ(rows[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(rows[4].colour, 0xFF77A1B1u);
}

TEST(CharSummaryPage, CraftedAttributesShowAsNumbers) {
  CharGenTables tables(1);
  HeritageTemplate& chosen = tables.heritages[0].templates[1];
  // Each of these attributes is set to the largest unsigned 32-bit value. Both the raw values and
  // those derived from them (Health, Mana, War Magic) are expected to stop at 2147483647 rather
  // than wrap negative.
  chosen.strength = 4294967295u;
  chosen.endurance = 4294967295u;
  chosen.focus = 4294967295u;
  chosen.self = 4294967295u;
  CharGenState state;
  state.templateIndex = 1;
  std::map<std::string, std::string> values;
  for (const SummaryRow& row : summaryRows(state, tables.data)) values[row.label] = row.value;
  EXPECT_EQ(values["Strength"], "2147483647");
  EXPECT_EQ(values["Health"], "2147483647");
  EXPECT_EQ(values["Mana"], "2147483647");
  EXPECT_EQ(values["War Magic"], "2147483647");
}

TEST(CharSummaryPage, EmptySectionsKeepTheirHeaders) {
  CharGenTables tables(1);
  CharGenState state;
  state.templateIndex = 0;  // Adventurer: nothing trained
  // Index 9 is past the gender list, and the page shows it as "Gender: ?".
  state.genderIndex = 9;
  const std::vector<SummaryRow> rows = summaryRows(state, tables.data);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1].label, "Gender: ?");
  // With nothing trained, both skill headers still close the list, with no skill rows after them.
  EXPECT_TRUE(rows[rows.size() - 2].header);
  EXPECT_EQ(rows[rows.size() - 2].label, "Specialized Skills");
  EXPECT_TRUE(rows.back().header);
  EXPECT_EQ(rows.back().label, "Trained Skills");
  // A heritage index the tables lack yields no rows at all.
  state.heritageIndex = 3;
  EXPECT_TRUE(summaryRows(state, tables.data).empty()) << "no heritage: an empty list";
}

TEST(CharSummaryPage, IntroductionLookups) {
  CharGenTables tables(1);
  tables.heritages[0].name = "Tumerok";
  CharGenState state;
  state.genderIndex = 1;  // Female
  std::vector<std::string> asked;
  std::map<std::string, std::string> texts;
  // Records every key asked for, in order, and answers an empty string for any key missing from
  // texts.
  auto find = [&](const std::string& key) {
    asked.push_back(key);
    auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
  };
  EXPECT_EQ(summaryIntroText(state, tables.data, "Base", find), "Base");
  // The keys are built from the heritage name with an "Aun " prefix. When nothing is found, the
  // base text comes back unchanged.
  EXPECT_EQ(asked, (std::vector<std::string>{"Aun Tumerok women", "Female Aun Tumerok", "Aun Tumerok names"}));

  texts["Female Aun Tumerok"] = "She hunts.";
  texts["Aun Tumerok names"] = "Names.";
  asked.clear();
  EXPECT_EQ(summaryIntroText(state, tables.data, "Base", find), "Base\n\nShe hunts.");
  // The lookup stops at the first key with text: "women" misses, "Female Aun Tumerok" hits, and
  // the "names" entry is never asked for.
  EXPECT_EQ(asked.size(), 2u);

  state.genderIndex = 0;  // Male
  texts["Aun Tumerok men"] = "He hunts.";
  EXPECT_EQ(summaryIntroText(state, tables.data, "Base", find), "Base\n\nHe hunts.");
  // Gender 4 matches no form, so no key is asked and the base text stands alone.
  state.genderIndex = 4;
  asked.clear();
  EXPECT_EQ(summaryIntroText(state, tables.data, "Base", find), "Base");
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace ve
