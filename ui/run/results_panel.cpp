/*
 * Draws the end-of-run panel with ImGui and returns which button was pressed, leaving the caller
 * to act on it. The run state and the death clock decide when the panel shows and when its buttons
 * work, so a death plays out briefly before the panel, and the buttons wait longer still. The
 * rewards shown come from the live run until the run is finished and banked rewards are supplied.
 */
#include "ui/run/results_panel.hpp"

#include <imgui.h>

#include <algorithm>

#include "platform/bounded_text.hpp"
#include "run/run.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/run/results_text.hpp"
#include "ui/run/work_area.hpp"

namespace ve {

bool resultsPanelShown(uint8_t state, float deathClock) {
  // A win shows the panel at once; a dying run shows it only after 1.5 s.
  return state == kRunWon || (state == kRunDying && deathClock > 1.5f);
}

bool resultsButtonsEnabled(uint8_t state, float deathClock) {
  // On a dying run the buttons unlock at 3 s, 1.5 s after the panel appears.
  return state == kRunWon || (state == kRunDying && deathClock > 3.0f);
}

bool pitBoutReturnDue(uint8_t state, bool runFinished, float endClock) {
  // Any state other than a win takes the longer 3.5 s wait, and nothing returns before the run is
  // finished.
  return runFinished && endClock > (state == kRunWon ? 2.5f : 3.5f);
}

ResultsAction drawResultsPanel(UiContext& ui, const ResultsInputs& in) {
  const Run& run = *in.run;
  if (!resultsPanelShown(run.state, in.deathClock)) return ResultsAction::None;
  const WorkArea area = workArea();
  const float u = area.u;
  const ImVec2 centre = area.at(area.w / 2.0f, area.h / 2.0f);
  ResultsAction action = ResultsAction::None;
  const bool won = run.state == kRunWon;
  const char* title = won ? "You escaped through the portal!" : "You have died.";
  // 520 u wide, or wider when a large title font would otherwise be cut at the frame.
  const float width = std::max(520.0f * u, measureText(ui.titleFont, 34.0f * u, title).x + 2.0f * 14.0f * ui.scale +
                                               ImGui::GetStyle().WindowBorderSize * 2.0f + 2.0f);
  if (ui.beginPanel("##results", centre, ImVec2(width, 0.0f), ImVec2(0.5f, 0.5f), 0)) {
    pushFontPixels(ui.titleFont, 34.0f * u);
    ImGui::TextColored(won ? ImVec4(1.0f, 0.85f, 0.4f, 1.0f) : ImVec4(1.0f, 0.4f, 0.32f, 1.0f), "%s", title);
    ImGui::PopFont();
    pushFontPixels(ui.bodyFont, 16.0f * u);
    ImGui::Separator();
    ImGui::TextUnformatted(survivedLine(run.seconds, run.level, run.kills).c_str());
    ImGui::Text("Damage dealt %.0f, taken %.0f", static_cast<double>(run.damageDealt),
                static_cast<double>(run.damageTaken));
    ImGui::Spacing();
    ImGui::TextColored(uicolour::kLabel, "%s",
                       won ? "Rewards banked" : "Rewards kept (half of each find survives death)");

    // The live rewards are shown until the run is finished and banked rewards exist; those are
    // shown after that.
    const RunRewards* shown = &run.rewards;
    if (in.runFinished) {
      if (in.resultNote && !in.resultNote->empty()) {
        // The service's error, with the server's URL, is longer than the panel is wide.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextDisabled("%s", in.resultNote->c_str());
        ImGui::PopTextWrapPos();
      }
      if (in.bankedRewards) shown = in.bankedRewards;
    }
    if (rewardsEmpty(*shown)) ImGui::TextDisabled("Nothing this time.");
    if (shown->attributeTokens > 0) ImGui::Text("Attribute unlock tokens: %d", shown->attributeTokens);
    if (shown->skillTokens > 0) ImGui::Text("Skill unlock tokens: %d", shown->skillTokens);
    if (shown->specTokens > 0) ImGui::Text("Specialization tokens: %d", shown->specTokens);
    if (!shown->items.empty()) {
      for (size_t i = 0; i < shown->items.size(); ++i) {
        // Every eighth item starts a new row, so a row holds at most eight slots.
        if (i % 8 != 0) ImGui::SameLine();
        const ItemDef* item = in.rules->findItem(shown->items[i]);
        // A separate ID for each item keeps the slots' hover states apart.
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 pos = ImGui::GetCursorScreenPos();
        // The Dummy reserves the slot's space and is the item the hover check below looks at; the
        // slot itself is painted at the saved cursor position.
        ImGui::Dummy(ImVec2(40.0f * u, 40.0f * u));
        ui.drawItemSlot(ImGui::GetWindowDrawList(), pos, 40.0f * u, item ? item->icon : 0, false, 0xFFFFFFFF);
        // An unknown item id draws an empty slot with no tooltip.
        if (item && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", item->name.c_str());
        ImGui::PopID();
      }
      const std::string names = foundItemNames(shown->items, *in.rules);
      ImGui::PushTextWrapPos(490.0f * u);
      ImGui::TextDisabled("%s", names.c_str());
      ImGui::PopTextWrapPos();
    }
    ImGui::Separator();
    const bool enabled = resultsButtonsEnabled(run.state, in.deathClock);
    if (ui.button("##again", "Play again", ImVec2(150.0f * u, 32.0f * u), enabled)) action = ResultsAction::PlayAgain;
    ImGui::SameLine();
    if (in.quick) {
      if (ui.button("##quit", "Quit", ImVec2(150.0f * u, 32.0f * u), enabled)) action = ResultsAction::Quit;
    } else if (ui.button("##hub", "Return to hub", ImVec2(180.0f * u, 32.0f * u), enabled)) {
      action = ResultsAction::ReturnToHub;
    }
    // Pops the body font pushed above, inside the same panel block.
    ImGui::PopFont();
  }
  // End follows beginPanel whatever it returned.
  ImGui::End();
  return action;
}

}  // namespace ve
