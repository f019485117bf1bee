/*
 * Builds the summary page. summaryRows lists profession, gender, heritage, attributes, vitals and
 * the specialized and trained skills as labelled rows. summaryIntroText appends heritage and
 * gender flavour text to a base text.
 */
#include "ui/char_summary_page.hpp"

#include <string>

#include "ui/char_heritage_page.hpp"
#include "ui/char_profession_page.hpp"
#include "ui/char_skills_page.hpp"

namespace ve {

std::vector<SummaryRow> summaryRows(const CharGenState& state, const CharScreenData& data) {
  std::vector<SummaryRow> rows;
  const Heritage* heritage = state.heritage(data);
  // Without a heritage there are no rows at all.
  if (!heritage) return rows;
  // Every value shown comes from this one record, built from the current choices.
  const CharacterRecord record = state.toCharacterRecord(data);
  const SexCG* sex = state.sexCG(data);
  const auto line = [&rows](std::string label, std::string value, uint32_t colour) {
    rows.push_back({false, std::move(label), std::move(value), colour});
  };
  // Header rows carry only a title and colour 0.
  const auto header = [&rows](std::string title) { rows.push_back({true, std::move(title), {}, 0}); };

  line("Profession: " + record.className, {}, 0xFFFFFFFF);
  line("Gender: " + (sex ? sex->name : std::string("?")), {}, 0xFFFFFFFF);
  line("Heritage: " + heritageDisplayName(heritage->name), {}, 0xFFFFFFFF);
  header("Attributes");
  for (size_t i = 0; i < kAttributeCount; ++i)
    line(kAttributeNames[i], std::to_string(static_cast<int32_t>(record.attributes[i])), kSummaryValueColour);
  const Vitals vitals = startingVitals(record);
  line("Health", std::to_string(vitals.health), kSummaryValueColour);
  line("Stamina", std::to_string(vitals.stamina), kSummaryValueColour);
  line("Mana", std::to_string(vitals.mana), kSummaryValueColour);
  // Always shown as a fixed 0.
  line("Skill Credits", "0", kSummaryValueColour);

  // Without a skill table both skill headers still appear, just empty. Untrained skills are never
  // listed.
  const SkillSections sections =
      data.skills ? skillSections(*data.skills, record) : SkillSections{};
  header("Specialized Skills");
  for (const SkillTableEntry* skill : sections.specialized)
    line(skill->name, std::to_string(skillLevel(*skill, record)), kSummaryValueColour);
  header("Trained Skills");
  for (const SkillTableEntry* skill : sections.trained)
    line(skill->name, std::to_string(skillLevel(*skill, record)), kSummaryValueColour);
  return rows;
}

std::string summaryIntroText(const CharGenState& state, const CharScreenData& data, const std::string& base,
                             const std::function<std::string(const std::string&)>& findText) {
  const Heritage* heritage = state.heritage(data);
  const SexCG* sex = state.sexCG(data);
  if (!heritage || !sex) return base;
  const std::string display = heritageDisplayName(heritage->name);
  // Any gender not named Female uses the male keys.
  const bool female = sex->name == "Female";
  // For display name D and a female character, the keys tried are "D women", "Female D" and "D
  // names". The first non-empty text found is added after a blank line.
  const std::string keys[] = {display + (female ? " women" : " men"), (female ? "Female " : "Male ") + display,
                              display + " names"};
  for (const std::string& key : keys) {
    std::string found = findText(key);
    if (!found.empty()) return base + "\n\n" + found;
  }
  return base;
}

}  // namespace ve
