// The Skills tab: every named skill of the legacy table with the character's state, the run's
// skills first, with unlock and specialize buttons.
#include <imgui.h>

#include <cstdio>

#include "gamedata/character_build.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

void Hub::drawSkillsTab(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  data.ui->heading("Skills");
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(
      "Unlocked skills join the level-up pool. Specialized skills grow faster and allow the top spell levels.");
  ImGui::PopTextWrapPos();
  // Only named skills arrive here, each group sorted by name.
  const SkillGroups groups = skillGroups(data.skillTable(), *data.rules);
  if (ImGui::BeginChild("##skills", ImVec2(0.0f, 0.0f))) {
    drawSkillRow(data, character, s, "Used in Horde runs", groups.runSkills);
    ImGui::Spacing();
    // Sits between the groups to explain the asterisk drawn after class skills' names.
    ImGui::TextColored(kDim, "* class skill: unlocking costs %d token instead of %d",
                       data.rules->skillUnlockCost.classSkill, data.rules->skillUnlockCost.otherSkill);
    ImGui::Spacing();
    drawSkillRow(data, character, s, "Other skills", groups.otherSkills);
  }
  ImGui::EndChild();
}

// One row 32*s high per skill. State 2 reads "Specialized", 1 "Unlocked" and any other value
// "Locked"; the colour and the button follow that state.
void Hub::drawSkillRow(HubData& data, CharacterRecord& character, float s, const char* title,
                       const std::vector<const SkillTableEntry*>& entries) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ProgressionRules& rules = *data.rules;
  ImGui::TextColored(kLabel, "%s", title);
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  for (const SkillTableEntry* skill : entries) {
    // Keyed by skill id so every row's "##u" and "##s" buttons are distinct.
    ImGui::PushID(static_cast<int>(skill->id));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The icon and names are drawn through the draw list and take no layout space. This thin dummy
    // reserves the row's height and anchors SameLine.
    ImGui::Dummy(ImVec2(1.0f, 32.0f * s));
    const uint8_t state = skillState(character, skill->id);
    ui.drawImage(drawList, skill->iconId, ImVec2(p.x, p.y + 2.0f * s), ImVec2(p.x + 28.0f * s, p.y + 30.0f * s),
                 state != 0 ? kWhite : IM_COL32(120, 120, 120, 255));
    const ImU32 colour = state == 2   ? IM_COL32(255, 160, 64, 255)
                         : state == 1 ? IM_COL32(160, 240, 120, 255)
                                      : IM_COL32(170, 160, 140, 255);
    // The asterisk marks a class skill, whose unlock cost is the rules' classSkill cost.
    const std::string name = character.classSkills.contains(skill->id) ? skill->name + "  *" : skill->name;
    drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(p.x + 36.0f * s, p.y + 7.0f * s), colour, name.c_str());
    drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 260.0f * s, p.y + 9.0f * s), colour,
               state == 2 ? "Specialized" : state == 1 ? "Unlocked" : "Locked");
    // A fixed x within the window, so the buttons line up whatever the name's length.
    ImGui::SameLine(370.0f * s);
    // Big enough for "Specialize (" plus any int32 and ")".
    char label[48];
    if (state == 0) {
      const int32_t cost = skillUnlockCost(character, skill->id, rules);
      std::snprintf(label, sizeof(label), "Unlock (%d)", cost);
      // A skill the character's map does not hold cannot be unlocked: no live button for it.
      const bool unlockable = character.skills.contains(skill->id) && character.skillTokens >= cost;
      if (ui.button("##u", label, ImVec2(100.0f * s, 26.0f * s), unlockable)) unlockSkill(data, character, *skill);
    } else if (state == 1) {
      std::snprintf(label, sizeof(label), "Specialize (%d)", rules.specializeCost);
      // Greyed out unless the specialization tokens cover the rules' cost.
      if (ui.button("##s", label, ImVec2(140.0f * s, 26.0f * s), character.specTokens >= rules.specializeCost))
        specializeSkill(data, character, *skill);
    } else {
      // Specialized rows get no button; the dummy keeps them the same height as the others.
      ImGui::Dummy(ImVec2(1.0f * s, 26.0f * s));
    }
    ImGui::PopID();
  }
}

}  // namespace ve
