// The Items tab: the nine equipment slots and the catalogue grid, and the item tooltip.
#include <imgui.h>

#include <algorithm>

#include "gamedata/character_build.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

void itemBonusTooltip(HubData& data, const ItemDef& item) {
  using namespace hubstyle;
  ImGui::BeginTooltip();
  ImGui::TextColored(kLabel, "%s", item.name.c_str());
  ImGui::TextUnformatted(slotName(static_cast<uint32_t>(item.slot)));
  if (item.armorLevel != 0) ImGui::Text("Armor level %d", item.armorLevel);
  if (item.damage != 0) ImGui::Text("Damage %d", item.damage);
  if (item.elementalDamageMod > 0.0f) ImGui::Text("Elemental damage +%.0f%%", item.elementalDamageMod * 100.0f - 100.0f);
  if (item.manaConversionMod > 0.0f) ImGui::Text("Mana conversion +%.0f%%", item.manaConversionMod * 100.0f);
  // What this item alone brings, without any tinkering.
  CharacterRecord alone;
  // A fresh record that owns and wears only this item, so equipmentBonuses reports the item's own
  // bonus with no tinker levels.
  alone.collection.insert(item.wcid);
  const size_t slot = static_cast<size_t>(item.slot);
  // An item unknown to the rules or with a slot out of range is not worn, and the bonus line then
  // shows what an empty record brings.
  if (data.rules->findItem(item.wcid) && slot < kEquipSlotCount) alone.equipped[slot] = item.wcid;
  ImGui::TextColored(kGood, "%s", describeRunBonus(equipmentBonuses(alone, *data.rules)).c_str());
  ImGui::EndTooltip();
}

void Hub::drawEquipmentTab(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ProgressionRules& rules = *data.rules;
  ui.heading("Equipment");
  const float slotSize = 44.0f * s;
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  for (int32_t i = 0; i < static_cast<int32_t>(kEquipSlotCount); ++i) {
    ImGui::PushID(i);
    // Three slots per row, each column 180 s apart after the window padding; slot 4 sits in column
    // 1, at padding plus 180 s.
    if (i % 3 != 0) ImGui::SameLine(ImGui::GetStyle().WindowPadding.x + static_cast<float>(i % 3) * 180.0f * s);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const uint32_t held = character.equipped[static_cast<size_t>(i)];
    // A held id that the rules do not know is drawn as an empty slot and cannot be cleared by
    // right-click.
    const ItemDef* item = held != 0 ? rules.findItem(held) : nullptr;
    ImGui::InvisibleButton("##slot", ImVec2(170.0f * s, slotSize));
    // Right-click is checked on the invisible button just placed, and unequipSlot checks again.
    if (item && ImGui::IsItemClicked(ImGuiMouseButton_Right)) unequipSlot(data, character, i);
    if (item && ImGui::IsItemHovered()) itemBonusTooltip(data, *item);
    ui.drawImage(drawList, uiart::kItemSlot, p, ImVec2(p.x + slotSize, p.y + slotSize), kWhite);
    // The slot frame is drawn first and the item icon over it.
    if (item) ui.drawImage(drawList, item->icon, p, ImVec2(p.x + slotSize, p.y + slotSize), kWhite);
    drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 50.0f * s, p.y + 2.0f * s), kGold,
               slotName(static_cast<uint32_t>(i)));
    if (item && !item->name.empty())
      drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 50.0f * s, p.y + 20.0f * s),
                 IM_COL32(230, 220, 200, 255), item->name.c_str(), 120.0f * s);
    ImGui::PopID();
  }
  ImGui::Spacing();
  ImGui::TextColored(kDim, "Click an item to equip it, right-click a slot to clear it.");
  ImGui::Separator();
  ImGui::TextColored(kLabel, "Collection (%zu of %zu)", character.collection.size(), rules.items.size());

  if (ImGui::BeginChild("##collection", ImVec2(0.0f, 0.0f))) {
    const float gap = 6.0f * s;
    // The column count depends on the child window's current width, so the grid reflows when the
    // window is resized.
    const int32_t columns = gridColumns(ImGui::GetContentRegionAvail().x, slotSize, gap);
    ImDrawList* grid = ImGui::GetWindowDrawList();
    int index = 0;
    for (const ItemDef& item : rules.items) {
      ImGui::PushID(static_cast<int>(item.wcid));
      // Every item after the first in a row stays on the same line; item index 0, columns,
      // 2·columns and so on start new rows.
      if (index % columns != 0) ImGui::SameLine(0.0f, gap);
      ++index;
      const bool owned = character.collection.contains(item.wcid);
      const ImVec2 p = ImGui::GetCursorScreenPos();
      // Clicking an unowned item does nothing.
      if (ImGui::InvisibleButton("##i", ImVec2(slotSize, slotSize)) && owned) equipItem(data, character, item);
      // Worn when any slot holds this item.
      const bool worn = std::find(character.equipped.begin(), character.equipped.end(), item.wcid) !=
                        character.equipped.end();
      // Unowned items are tinted almost black.
      ui.drawItemSlot(grid, p, slotSize, item.icon, worn, owned ? kWhite : IM_COL32(40, 40, 40, 200));
      if (ImGui::IsItemHovered()) {
        if (owned) itemBonusTooltip(data, item);
        else ImGui::SetTooltip("Not found yet");
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

}  // namespace ve
