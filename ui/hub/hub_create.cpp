// The hub's own create form: heritage, gender and class template, what the template brings,
// the name and the Create button.
#include <imgui.h>

#include <algorithm>

#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

void Hub::drawCreate(HubData& data, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Anchored by its top-right corner, 20 s from the window's right edge and 90 s below its top,
  // 560 s wide.
  ui.beginPanel("##create", ImVec2(viewport->Pos.x + viewport->Size.x - 20.0f * s, viewport->Pos.y + 90.0f * s),
                ImVec2(560.0f * s, viewport->Size.y - 110.0f * s), ImVec2(1.0f, 0.0f), 0);
  ui.heading("Create a Character");
  ImGui::Separator();
  pushFontPixels(ui.bodyFont, 16.0f * s);

  const std::vector<Heritage>* heritages = data.heritages;
  if (!heritages || heritages->empty()) {
    ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.3f, 1.0f), "Character generation data could not be read.");
    // The font push and the panel's begin are undone before the early return, so both stay paired.
    ImGui::PopFont();
    ImGui::End();
    return;
  }

  // Keeps the chosen heritage valid if the list shrank. The list is not empty here, so the upper
  // bound is at least 0.
  createHeritage = std::clamp(createHeritage, 0, static_cast<int32_t>(heritages->size()) - 1);
  ImGui::TextColored(kLabel, "Heritage");
  if (ImGui::BeginTable("##her", 3)) {
    for (size_t i = 0; i < heritages->size(); ++i) {
      ImGui::TableNextColumn();
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable((*heritages)[i].name.c_str(), createHeritage == static_cast<int32_t>(i))) {
        createHeritage = static_cast<int32_t>(i);
        // Templates and genders belong to a heritage, so picking another heritage resets both to
        // the first.
        createTemplate = 0;
        createGender = 0;
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  const Heritage& heritage = (*heritages)[static_cast<size_t>(createHeritage)];

  ImGui::Spacing();
  ImGui::TextColored(kLabel, "Gender");
  // The gender index is not clamped here. An out-of-range choice just leaves no button checked,
  // and previewSetupId checks the range itself.
  for (size_t g = 0; g < heritage.genderNames.size(); ++g) {
    if (g > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(g));
    if (ImGui::RadioButton(heritage.genderNames[g].c_str(), createGender == static_cast<int32_t>(g)))
      createGender = static_cast<int32_t>(g);
    ImGui::PopID();
  }

  ImGui::Spacing();
  ImGui::TextColored(kLabel, "Class template");
  const int32_t templateCount = static_cast<int32_t>(heritage.templates.size());
  // With no templates the index is pinned to 0, and the parts below that read a template are
  // skipped.
  createTemplate = templateCount > 0 ? std::clamp(createTemplate, 0, templateCount - 1) : 0;
  if (ImGui::BeginChild("##templates", ImVec2(0.0f, 200.0f * s), ImGuiChildFlags_Borders)) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (int32_t t = 0; t < templateCount; ++t) {
      const HeritageTemplate& classTemplate = heritage.templates[static_cast<size_t>(t)];
      ImGui::PushID(t);
      const ImVec2 p = ImGui::GetCursorScreenPos();
      // The selectable has no visible label. The icon and text are drawn over it from the same
      // cursor position p, 34 s tall.
      if (ImGui::Selectable("##t", createTemplate == t, 0, ImVec2(0.0f, 34.0f * s))) createTemplate = t;
      if (classTemplate.iconImageId != 0)
        ui.drawImage(drawList, classTemplate.iconImageId, p, ImVec2(p.x + 32.0f * s, p.y + 32.0f * s), kWhite);
      // Only the template named in the config is marked, and none is marked when there is no
      // config.
      const bool playable = data.config && classTemplate.name == data.config->classTemplate;
      const std::string label = playable ? classTemplate.name + "   (fully playable)" : classTemplate.name;
      drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(p.x + 40.0f * s, p.y + 8.0f * s),
                 playable ? kGold : IM_COL32(236, 226, 204, 255), label.c_str());
      ImGui::PopID();
    }
  }
  ImGui::EndChild();

  if (templateCount > 0) {
    const std::vector<SkillTableEntry>& skills = data.skillTable();
    const HeritageTemplate& chosen = heritage.templates[static_cast<size_t>(createTemplate)];
    ImGui::TextUnformatted(templateStatsText(chosen).c_str());
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(ImVec4(1.0f, 0.62f, 0.25f, 1.0f), "Specialized: %s",
                       skillNamesText(chosen.specializedSkills, skills).c_str());
    ImGui::TextColored(kGood, "Trained: %s", skillNamesText(chosen.trainedSkills, skills).c_str());
    if (templateLacksWarMagic(chosen, *data.rules))
      ImGui::TextColored(kDim, "Without War Magic this class fights with a melee strike until War Magic is unlocked.");
    ImGui::PopTextWrapPos();
  }

  ImGui::Spacing();
  ImGui::TextColored(kLabel, "Name");
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputText("##name", createName, sizeof(createName));
  ImGui::Spacing();
  // Create needs a name, a template and no request in flight. While one is pending the button
  // reads "Creating..." and stays disabled.
  const bool canCreate = createName[0] != '\0' && templateCount > 0 && pending == 0;
  if (ui.button("##create", pending > 0 ? "Creating..." : "Create", ImVec2(160.0f * s, 34.0f * s), canCreate))
    submitCreate(data);
  // Offered only when a character exists: with an empty roster, draw sends the hub back to the
  // create form anyway.
  if (!data.roster->empty()) {
    ImGui::SameLine();
    if (ui.button("##cancel", "Cancel", ImVec2(160.0f * s, 34.0f * s), true)) mode = HubMode::Sheet;
  }
  ImGui::PopFont();
  ImGui::End();
}

}  // namespace ve
