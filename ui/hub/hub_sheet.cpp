// The character sheet: tokens and purse, the tab bar, and the Attributes tab with the
// equipment bonuses and the snapshot export.
#include <imgui.h>

#include <cstdio>

#include "gamedata/character_build.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_layout.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

// Shared by the sheet header, the Pit tab and the Shop tab: the pyreal icon is drawn over a
// reserved item's rectangle, then the amount follows on the same line.
void drawPyreals(HubData& data, int64_t amount, float s) {
  using namespace hubstyle;
  // The draw list alone takes no layout space. This dummy advances the cursor and gives
  // GetItemRectMin/Max the rectangle the icon fills, so the amount does not overlap it.
  ImGui::Dummy(ImVec2(20.0f * s, 20.0f * s));
  data.ui->drawImage(ImGui::GetWindowDrawList(), data.rules->shop.pyrealIcon, ImGui::GetItemRectMin(),
                     ImGui::GetItemRectMax(), kWhite);
  ImGui::SameLine();
  // int64_t is long on some platforms, so the cast matches %lld on every one.
  ImGui::TextColored(kLabel, "%lld", static_cast<long long>(amount));
}

void Hub::drawSheet(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The height is the viewport's height less the scaled top offset and bottom gap. The x is the
  // viewport's right edge less the scaled gap.
  ui.beginPanel(
      "##sheet",
      ImVec2(viewport->Pos.x + viewport->Size.x - kSheetRightGap * s, viewport->Pos.y + kHubPanelTop * s),
      ImVec2(kSheetWidth * s, viewport->Size.y - (kHubPanelTop + kHubPanelBottomGap) * s), ImVec2(1.0f, 0.0f),
      0);
  // Popped at the end, before End; the tab switch below never returns early, so the push and pop
  // stay paired.
  pushFontPixels(ui.bodyFont, 16.0f * s);

  ImGui::TextColored(kLabel, "Tokens:");
  ImGui::SameLine();
  ImGui::TextUnformatted(tokensText(character).c_str());
  ImGui::SameLine();
  drawPyreals(data, character.pyreals, s);

  // The index is cast to HubTab, so this order must follow the enum's values 0 to 4.
  static constexpr const char* kTabs[5] = {"Attributes", "Skills", "Items", "Pit", "Shop"};
  // Read before the buttons: after a click the gold frame stays on the old tab for this frame,
  // while the switch below already draws the new one.
  const int32_t current = static_cast<int32_t>(tab);
  const float width = hubTabWidth(ImGui::GetContentRegionAvail().x, ImGui::GetStyle().ItemSpacing.x);
  for (int32_t i = 0; i < 5; ++i) {
    if (i > 0) ImGui::SameLine();
    char id[16];
    // "##tab" plus one digit and the terminator fits in 16 bytes.
    std::snprintf(id, sizeof(id), "##tab%d", i);
    if (ui.button(id, kTabs[i], ImVec2(width, 30.0f * s), true)) tab = static_cast<HubTab>(i);
    if (i == current)
      ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), kGold, 0.0f, 0, 2.0f * s);
  }
  ImGui::Separator();
  switch (tab) {
    case HubTab::Attributes: drawAttributesTab(data, character, s); break;
    case HubTab::Skills: drawSkillsTab(data, character, s); break;
    case HubTab::Items: drawEquipmentTab(data, character, s); break;
    case HubTab::Pit: drawPitTab(data, character, s); break;
    // Shop, and any value outside the first four.
    default: drawShopTab(data, character, s); break;
  }
  ImGui::PopFont();
  ImGui::End();
}

void Hub::drawAttributesTab(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ProgressionRules& rules = *data.rules;
  ui.heading("Attributes");
  ImGui::PushTextWrapPos(0.0f);
  ImGui::Text("Each run starts at level 1 with these base values. Locked attributes start at %.0f and are never "
              "offered at level-up.",
              rules.lockedAttributeBase);
  ImGui::PopTextWrapPos();
  ImGui::Spacing();

  // Three columns with stretch weights 2:1:2; the third holds the state or the unlock button.
  if (ImGui::BeginTable("##attrs", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("Attribute", ImGuiTableColumnFlags_WidthStretch, 2.0f);
    ImGui::TableSetupColumn("Base", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch, 2.0f);
    for (int32_t i = 0; i < static_cast<int32_t>(kAttributeCount); ++i) {
      const size_t a = static_cast<size_t>(i);
      const bool unlocked = character.attributeUnlocked[a] != 0;
      ImGui::TableNextRow(0, 34.0f * s);
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextColored(unlocked ? kBright : kDim, "%s", kAttributeNames[a]);
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      // A locked attribute shows the rules' base rather than its stored value, matching the
      // sentence above.
      ImGui::Text("%.0f", unlocked ? character.attributes[a] : rules.lockedAttributeBase);
      ImGui::TableNextColumn();
      if (unlocked) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(kGood, "Unlocked");
      } else {
        char id[16];
        std::snprintf(id, sizeof(id), "##ua%d", i);
        // Greyed out with no attribute tokens; a click unlocks attribute index i.
        if (ui.button(id, "Unlock (1 token)", ImVec2(180.0f * s, 28.0f * s), character.attributeTokens > 0))
          unlockAttribute(data, character, i);
      }
    }
    ImGui::EndTable();
  }

  ImGui::Spacing();
  ImGui::TextColored(kLabel, "Equipment bonuses");
  ImGui::PushTextWrapPos(0.0f);
  // All-zero bonuses read "no run bonus".
  ImGui::TextUnformatted(describeRunBonus(equipmentBonuses(character, rules)).c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  if (ui.button("##snap", "Export snapshot", ImVec2(200.0f * s, 30.0f * s), true)) exportSnapshot(data, character);
}

}  // namespace ve
