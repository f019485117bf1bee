/*
 * Draws the run's open choice as clickable cards over a dimmed work area and turns a click into a
 * ChoiceAsked for the caller. drawChoiceCards picks the level-up or blessing row, or the three
 * chest cards while the chest is open and untaken. It then adds the reroll and skip panel under
 * them. The dimming goes on the background draw list and the titles on the foreground list. The
 * cards are drawn inside a full-screen overlay window whose invisible buttons detect clicks and
 * hovering. A card click outranks a panel click made in the same frame.
 */
#include "ui/run/choice_cards.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/run/work_area.hpp"
#include "platform/bounded_text.hpp"
#include "run/run.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

// With no background the window adds nothing of its own to the screen; the dimming comes from the
// background draw list.
constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                                           ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_NoBringToFrontOnFocus;

// The full-screen overlay is made behind every other window and stays there, so neither its late
// creation nor a click on its empty space covers the reroll panel or a debug window opened before.
void beginOverlay(const char* name, const WorkArea& a) {
  // Position and size are set again on every call, so the overlay follows the current work area.
  ImGui::SetNextWindowPos(ImVec2(a.x0, a.y0));
  ImGui::SetNextWindowSize(ImVec2(a.w, a.h));
  ImGui::Begin(name, nullptr, kOverlayFlags);
}

// Four outlines around a card that pulse with the running time.
void drawGlow(ImDrawList* dl, ImVec2 min, ImVec2 max, float u, float rounding, float base, ImU32 rgb, double time) {
  // p swings between 0 and 1 with sin(4·time), one full cycle about every 1.57 seconds.
  const float p = 0.5f + 0.5f * static_cast<float>(std::sin(4.0 * time));
  for (int g = 4; g >= 1; --g) {
    const float grow = 4.0f * u * static_cast<float>(g);
    // Each ring's alpha is the pulsing base divided by its ring number, so the outer rings are
    // fainter. With base 40 and p = 1, the rings at 16, 12, 8 and 4 u get alphas 22, 30, 45 and
    // 90.
    const ImU32 alpha = static_cast<ImU32>((base + 50.0f * p) / static_cast<float>(g));
    // The alpha is shifted into the top byte and OR-ed in, so rgb must carry nothing there. This
    // is why the chest masks its colour to the low 24 bits.
    dl->AddRect(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow), (alpha << 24) | rgb, rounding, 0,
                3.0f * u);
  }
}

// The card art inset by 2.5 u, tinted, with the kit's frame over it.
void drawCardBase(UiContext& ui, ImDrawList* dl, ImVec2 min, ImVec2 max, float u, ImU32 tint) {
  const float inset = 2.5f * u;
  ui.drawImage(dl, cardart::kImage, ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
               tint);
  ui.drawPanel(dl, min, max, 0);
}

void drawWrappedTitle(ImDrawList* dl, ImFont* font, float size, float cardX, float cardWidth, float y, float wrap,
                      ImU32 colour, const char* text) {
  // The wrapped block is measured so its widest line can be centred on the card. Both coordinates
  // are floored to whole pixels.
  const ImVec2 wrapped = measureText(font, size, text, wrap);
  drawTextAt(dl, font, size, ImVec2(std::floor(cardX + (cardWidth - wrapped.x) / 2.0f), std::floor(y)), colour, text,
             wrap);
}

// Builds one card per blessing offer or level-up choice and lays them in one centred row. A row of
// n cards is n·324 u − 24 u wide: 300 u for each card plus 24 u between cards.
ChoiceAsked drawCardRow(UiContext& ui, const Run& run, const AbilityIconSources& sources, double time,
                        const WorkArea& a) {
  const float u = a.u;
  const bool blessing = run.state == kRunBlessing;
  std::vector<CardView> cards;
  if (blessing) {
    for (size_t k = 0; k < run.blessingOffers.size(); ++k) cards.push_back(blessingCard(run, k, *sources.tables));
  } else {
    for (const LevelUpChoice& choice : run.choices) cards.push_back(levelUpCard(run, choice, sources));
  }
  const ImU32 titleColour = blessing ? 0xFFFFD796 : uicolour::kGold;

  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(a.x0, a.y0), ImVec2(a.x0 + a.w, a.y0 + a.h),
                                                blessing ? 0x82280A00 : 0x6E000000);
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  const auto title = blessing ? boundedText<64>("Lifestone Blessing") : boundedText<64>("Level %d", run.level);
  drawTextCentered(fg, ui.titleFont, 40.0f * u, ImVec2(a.x0 + a.w / 2.0f, a.y0 + a.h / 2.0f - 151.0f * u), titleColour,
                   title.c_str());
  drawTextCentered(fg, ui.bodyFont, 16.0f * u, ImVec2(a.x0 + a.w / 2.0f, a.y0 + a.h / 2.0f - 117.0f * u),
                   uicolour::kPale,
                   blessing ? "The lifestone offers a gift. Choose one  (1, 2, 3 or click)"
                            : "Choose one  (1, 2, 3 or click)");

  // The overlay window is begun only after the dimming and titles go onto the background and
  // foreground lists, which sit behind and in front of it whatever the order of calls.
  beginOverlay("##levelup", a);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float n = static_cast<float>(cards.size());
  int32_t clicked = -1;
  for (size_t j = 0; j < cards.size(); ++j) {
    const CardView& card = cards[j];
    // With 3 cards, u = 1, a work area 1280 wide starting at x 0, the row is 948 wide. It starts
    // at 166, so the cards sit at 166, 490 and 814.
    const float x = a.x0 + (a.w - (n * 324.0f * u - 24.0f * u)) / 2.0f + 324.0f * u * static_cast<float>(j);
    const float y = a.y0 + (a.h - 190.0f * u) / 2.0f;
    const ImVec2 min(x, y), max(x + 300.0f * u, y + 190.0f * u);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(static_cast<int>(j));
    // The cursor is moved to the card's corner first so the invisible button covers the whole
    // card. PushID(j) keeps the shared "##card" label unique per card.
    if (ImGui::InvisibleButton("##card", ImVec2(300.0f * u, 190.0f * u))) clicked = static_cast<int32_t>(j);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    if (blessing) drawGlow(dl, min, max, u, 6.0f * u, 40.0f, 0xFFBE6E, time);
    drawCardBase(ui, dl, min, max, u,
                 blessing ? (hovered ? cardart::kBlessingTintHovered : cardart::kBlessingTint)
                          : (hovered ? cardart::kTintHovered : cardart::kTint));
    if (hovered) dl->AddRect(min, max, titleColour, 0.0f, 0, 2.0f * u);
    const auto number = boundedText<16>("%zu", j + 1);
    drawTextAt(dl, ui.titleFont, 26.0f * u, ImVec2(std::floor(x + 14.0f * u), std::floor(y + 10.0f * u)),
               cardart::kNumber, number.c_str());
    ui.drawItemSlot(dl, ImVec2(x + 126.0f * u, y + 18.0f * u), 48.0f * u, card.icon, false, 0xFFFFFFFF);
    drawTextCentered(dl, ui.plainFont, 16.0f * u, ImVec2(x + 150.0f * u, y + 80.0f * u),
                     blessing ? cardart::kBlessingTag : cardart::kTag, card.tag.c_str());
    drawWrappedTitle(dl, ui.titleFont, 24.0f * u, x, 300.0f * u, y + 100.0f * u, 272.0f * u,
                     blessing ? 0xFFFFEBC8 : 0xFF8CDEFF, card.name.c_str());
    // A blessing's effect can be longer than the card is wide: it wraps inside the frame.
    drawTextCenteredWrapped(dl, ui.plainFont, 16.0f * u, ImVec2(x + 150.0f * u, y + 160.0f * u), 272.0f * u,
                            cardart::kLine, card.line.c_str());
  }
  ImGui::End();
  // clicked stays -1 when no card was clicked, which returns Kind::None.
  if (clicked < 0) return {};
  return {blessing ? ChoiceAsked::Kind::Blessing : ChoiceAsked::Kind::LevelUp, clicked};
}

// Always draws three cards, each 250 u wide with 30 u gaps, so the row is 810 u wide and centred.
// The cards are 300 u tall, centred vertically, with the heading 60 u above them.
ChoiceAsked drawChestCards(UiContext& ui, const Run& run, const AbilityIconSources& sources, double time,
                           const WorkArea& a) {
  const float u = a.u;
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(a.x0, a.y0), ImVec2(a.x0 + a.w, a.y0 + a.h), 0x9600060A);
  const float top = a.y0 + (a.h - 300.0f * u) / 2.0f;
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  drawTextCentered(fg, ui.titleFont, 40.0f * u, ImVec2(a.x0 + a.w / 2.0f, top - 60.0f * u), uicolour::kGold,
                   "Treasure Chest");
  drawTextCentered(fg, ui.bodyFont, 16.0f * u, ImVec2(a.x0 + a.w / 2.0f, top - 24.0f * u), uicolour::kPale,
                   "Choose one  (1, 2, 3 or click).  Rare and Legendary finds are permanent unlocks.");

  beginOverlay("##chest", a);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  int32_t clicked = -1;
  for (int32_t i = 0; i < 3; ++i) {
    const float x = a.x0 + (a.w - 810.0f * u) / 2.0f + 280.0f * u * static_cast<float>(i);
    const ImVec2 min(x, top), max(x + 250.0f * u, top + 300.0f * u);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(i);
    if (ImGui::InvisibleButton("##chestcard", ImVec2(250.0f * u, 300.0f * u))) clicked = i;
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    const uint32_t wcid = run.chestOffer[static_cast<size_t>(i)];
    const ItemDef* item = sources.rules->findItem(wcid);
    // A missing item counts as rarity 0, and any rarity is clamped into 0 to 2, so rarityLook only
    // ever sees those three values.
    const int32_t rarity = item ? std::clamp(item->rarity, 0, 2) : 0;
    const RarityLook look = rarityLook(rarity);
    // Without a character nothing counts as owned, so every card reads as new.
    const bool owned = sources.character && sources.character->collection.count(wcid) > 0;
    // Only rare and legendary finds glow. Their colour is masked to its low 24 bits because
    // drawGlow supplies its own alpha.
    if (rarity > 0) drawGlow(dl, min, max, u, 8.0f * u, 30.0f, look.colour & 0x00FFFFFF, time);
    drawCardBase(ui, dl, min, max, u, hovered ? cardart::kTintHovered : cardart::kTint);
    // A hovered card gets a gold border 3 u thick in place of its rarity colour at 2 u.
    dl->AddRect(min, max, hovered ? uicolour::kGold : look.colour, 0.0f, 0, (hovered ? 3.0f : 2.0f) * u);
    const auto number = boundedText<16>("%d", i + 1);
    drawTextAt(dl, ui.titleFont, 26.0f * u, ImVec2(std::floor(x + 14.0f * u), std::floor(top + 10.0f * u)),
               cardart::kNumber, number.c_str());
    drawTextCentered(dl, ui.titleFont, 28.0f * u, ImVec2(x + 125.0f * u, top + 30.0f * u), look.colour, look.word);
    ui.drawItemSlot(dl, ImVec2(x + 93.0f * u, top + 62.0f * u), 64.0f * u, item ? item->icon : 0, false, 0xFFFFFFFF);
    drawWrappedTitle(dl, ui.titleFont, 22.0f * u, x, 250.0f * u, top + 146.0f * u, 226.0f * u, cardart::kItemName,
                     item ? item->name.c_str() : "Unknown item");
    drawTextCentered(dl, ui.plainFont, 16.0f * u, ImVec2(x + 125.0f * u, top + 210.0f * u), cardart::kSlot,
                     item ? equipSlotWord(static_cast<int32_t>(item->slot)) : "");
    // Ownership is checked first, so an owned rare item reads "Already owned" rather than "New
    // unlock".
    drawTextCentered(dl, ui.plainFont, 16.0f * u, ImVec2(x + 125.0f * u, top + 270.0f * u),
                     owned ? cardart::kOwned : cardart::kNew,
                     owned ? "Already owned" : rarity > 0 ? "New unlock" : "New");
  }
  ImGui::End();
  // A click takes the item and closes the chest at once.
  if (clicked < 0) return {};
  return {ChoiceAsked::Kind::ChestItem, clicked};
}

// Draws the reroll and skip buttons with the cost line under them. Both buttons share one enabled
// flag.
ChoiceAsked drawOptionsPanel(UiContext& ui, const Run& run, const AbilityIconSources& sources, const WorkArea& a) {
  const float u = a.u;
  const int32_t cost = run.choiceCost();
  const uint32_t maxPerRun = run.config->choiceOptions.maxPerRun;
  // A negative cost disables both buttons. With setup.pyreals at 500, 350 spent and a cost of 200,
  // the remaining 150 falls short and both buttons are disabled.
  const bool enabled = cost >= 0 && run.setup.pyreals - run.pyrealsSpent >= cost;
  const std::string text = choiceOptionsText(cost, run.paidChoices, maxPerRun);

  // The panel's top is 190 u below the area's middle. This puts it under both the level-up row,
  // which ends 95 u below the middle, and the chest cards, which end 150 u below it.
  ImGui::SetNextWindowPos(ImVec2(a.x0 + a.w / 2.0f, a.y0 + a.h / 2.0f + 190.0f * u), ImGuiCond_Always,
                          ImVec2(0.5f, 0.0f));
  ImGui::Begin("##choiceopts", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings);
  pushFontPixels(ui.bodyFont, 16.0f * u);
  const bool reroll = ui.button("##reroll", "Reroll  (R)", ImVec2(150.0f * u, 34.0f * u), enabled);
  ImGui::SameLine(0.0f, 20.0f * u);
  const bool skip = ui.button("##skip", "Skip  (X)", ImVec2(150.0f * u, 34.0f * u), enabled);
  const float textWidth = ImGui::CalcTextSize(text.c_str()).x;
  // The text is centred in the space left on its line, and the offset is clamped at zero so a wide
  // text starts at the left edge.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - textWidth) / 2.0f));
  ImGui::TextColored(enabled ? uicolour::kLabel : ImVec4(0.7f, 0.6f, 0.5f, 1.0f), "%s", text.c_str());
  // The shortage line needs a positive cost, disabled buttons, and the character's pyreals less
  // those spent falling under the cost.
  if (cost > 0 && !enabled && sources.character && sources.character->pyreals - run.pyrealsSpent < cost)
    ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "Not enough pyreals");
  ImGui::PopFont();
  ImGui::End();
  // Reroll is checked before skip; with neither clicked the result is Kind::None.
  if (reroll) return {ChoiceAsked::Kind::Reroll, 0};
  if (skip) return {ChoiceAsked::Kind::Skip, 0};
  return {};
}

}  // namespace

ChoiceAsked drawChoiceCards(UiContext& ui, const Run& run, const AbilityIconSources& sources, double time) {
  const WorkArea a = workArea();
  // A negative chestTaken means no item has been taken yet, so the chest cards show only until one
  // is taken.
  const bool chestOpen = run.state == kRunChest && run.chestTaken < 0;
  ChoiceAsked card;
  if (run.state == kRunLevelUp || run.state == kRunBlessing) card = drawCardRow(ui, run, sources, time, a);
  else if (chestOpen) card = drawChestCards(ui, run, sources, time, a);
  else return {};
  const ChoiceAsked option = drawOptionsPanel(ui, run, sources, a);
  // A card click in the same frame outranks a reroll or skip click.
  return card.kind != ChoiceAsked::Kind::None ? card : option;
}

}  // namespace ve
