// The Shop tab: items for sale from the seeded stock, and tinkering of owned items.
#include <imgui.h>

#include <cstdio>

#include "gamedata/shop.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/hub/shop_rules.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

// Lays out one row from its top-left corner p: an icon slot with a hover tooltip, the name with
// any tinker level, the slot name, the price beside a pyreal icon, and the action button.
// Placement uses fixed scaled offsets through SetCursorScreenPos. It returns whether the button
// was clicked.
bool ShopRow::draw(const ItemDef& item, const char* label, int32_t price, bool enabled, const char* scope) const {
  using namespace hubstyle;
  UiContext& ui = *data->ui;
  const float s = scale;
  const float h = rowHeight;
  // Two ID levels: the scope keeps the "##act" button of the buy list apart from the tinker
  // list's, and the wcid keeps rows within one list apart.
  ImGui::PushID(scope);
  ImGui::PushID(static_cast<int>(item.wcid));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Holds the icon's place and is the item IsItemHovered tests for the tooltip.
  ImGui::Dummy(ImVec2(h, h));
  if (ImGui::IsItemHovered()) itemBonusTooltip(*data, item);
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  ui.drawItemSlot(drawList, p, h, item.icon, false, kWhite);
  const int32_t level = itemLevel(*character, item.wcid);
  // A tinker level of 2 gives "Name +2"; level 0 shows the plain name.
  const std::string name = level > 0 ? item.name + " +" + std::to_string(level) : item.name;
  drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(p.x + h + 8.0f * s, p.y + 2.0f * s), kGold, name.c_str());
  drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + h + 8.0f * s, p.y + 22.0f * s),
             IM_COL32(200, 190, 170, 255), slotName(static_cast<uint32_t>(item.slot)));
  ImGui::SetCursorScreenPos(ImVec2(p.x + 300.0f * s, p.y + 6.0f * s));
  const ImVec2 icon = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(20.0f * s, 20.0f * s));
  ui.drawImage(drawList, data->rules->shop.pyrealIcon, icon, ImVec2(icon.x + 20.0f * s, icon.y + 20.0f * s), kWhite);
  char priceText[16];
  std::snprintf(priceText, sizeof(priceText), "%d", price);
  drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(icon.x + 24.0f * s, icon.y + 2.0f * s),
             character->pyreals < price ? IM_COL32(200, 110, 90, 255) : kGold, priceText);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 400.0f * s, p.y + 4.0f * s));
  const bool clicked = ui.button("##act", label, ImVec2(130.0f * s, 30.0f * s), enabled);
  // Moves below the row with 6*s of spacing. The zero-size Dummy is an item at that position,
  // which ImGui needs so the moved cursor extends the window's content.
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + h + 6.0f * s));
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
  ImGui::PopID();
  ImGui::PopID();
  return clicked;
}

void Hub::drawShopTab(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  const ProgressionRules& rules = *data.rules;
  data.ui->heading("Shop");
  ImGui::TextUnformatted("Purse:");
  ImGui::SameLine();
  drawPyreals(data, character.pyreals, s);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(kDim,
                     "Stock changes after every run or bout. Tinkering raises an owned item's bonuses by %.0f%% per "
                     "level (max %d).",
                     rules.shop.upgradePerLevel * 100.0f, rules.shop.upgradeMaxLevel);
  ImGui::PopTextWrapPos();

  if (ImGui::BeginChild("##shop", ImVec2(0.0f, 0.0f))) {
    // One row description serves every row of both lists; only the item, label, price and scope
    // change per call.
    const ShopRow row{.rowHeight = 40.0f * s, .hub = this, .data = &data, .character = &character, .scale = s};
    ImGui::TextColored(kLabel, "For sale");
    // The seed comes from the character, so the same stock comes back each frame until the seed
    // changes.
    const std::vector<uint32_t> stock = shopStock(character, rules, shopSeed(character));
    if (stock.empty()) ImGui::TextColored(kDim, "You own everything the merchants carry.");
    for (uint32_t wcid : stock) {
      const ItemDef* item = rules.findItem(wcid);
      // A wcid with no item in the rules is skipped, not drawn.
      if (!item) continue;
      const int32_t price = item->price(rules);
      if (row.draw(*item, "Buy", price, character.pyreals >= price, "buy")) buyItem(data, character, *item);
    }
    ImGui::Spacing();
    ImGui::TextColored(kLabel, "Tinkering (owned items)");
    // Rules order, filtered to the character's collection.
    for (const ItemDef& item : rules.items) {
      if (!character.collection.contains(item.wcid)) continue;
      const int32_t cost = tinkerCost(rules, itemLevel(character, item.wcid));
      // tinkerCost returns a negative cost at the top level. Such a row reads "Maxed", shows price
      // 0 and is greyed out.
      const bool maxed = cost < 0;
      if (row.draw(item, maxed ? "Maxed" : "Tinker", maxed ? 0 : cost, !maxed && character.pyreals >= cost, "up"))
        tinkerItem(data, character, item);
    }
  }
  ImGui::EndChild();
}

}  // namespace ve
