/*
 * Lays out and draws one Pit board row. The two presets fix the design offsets. fitBoardRow places
 * the level relative to the button and cuts the texts to the room left of it. drawBoardRow draws
 * with those results and moves the cursor by the row's advance. Both functions use buttonX, so the
 * level and the button always agree.
 */
#include "ui/pit/board_row.hpp"

#include <imgui.h>

#include <algorithm>

#include "platform/bounded_text.hpp"

namespace ve {

namespace {

constexpr ImU32 kBuildText = 0xFF96AAB4;
constexpr float kTextX = 8.0f;  // the lines' left margin, also kept clear before the level

}  // namespace

float BoardRowLayout::buttonX() const {
  // For example, at scale 1 in a 600 px sheet row the button sits at max(420, 472) = 472. In a 500
  // px row it stays at 420.
  return std::max(buttonMinX * scale, width - buttonFromRight * scale);
}

// Each board's row in one place, packed so the two read side by side.
// clang-format off
BoardRowLayout sheetBoardRow(float width, float s) {
  // Sheet: the level's right end sits 12 units left of the button. Stands: the level's left edge
  // sits 90 left of a button that is 130 from the right, so the level starts 220 from the right
  // end.
  return {.width = width, .scale = s, .height = 54, .advance = 58, .outlineInBand = true, .recordY = 22,
          .buildY = 38, .levelSize = 24, .levelY = 6, .levelRoom = 120, .levelOffset = 12,
          .levelEndsAtOffset = true, .buttonFromRight = 128, .buttonMinX = 420, .buttonY = 12, .buttonId = "##fight"};
}

BoardRowLayout standsBoardRow(float width, float u) {
  return {.width = width, .scale = u, .height = 46, .advance = 50, .outlineInBand = false, .recordY = 24,
          .buildY = 0, .levelSize = 22, .levelY = 8, .levelRoom = 82, .levelOffset = 90,
          .levelEndsAtOffset = false, .buttonFromRight = 130, .buttonMinX = 0, .buttonY = 8, .buttonId = "##go"};
}
// clang-format on

FittedBoardRow fitBoardRow(const UiContext& ui, const BoardRowLayout& layout, const BoardRowTexts& texts,
                           int32_t level) {
  const float u = layout.scale;
  const float levelSize = layout.levelSize * u;
  FittedBoardRow row;
  row.level = fitText(ui.titleFont, levelSize, boundedString<32>("Lv %d", level), layout.levelRoom * u);
  row.levelX = layout.buttonX() - layout.levelOffset * u;
  // For example, with the button at 472, an offset of 12 and a 40 px level text, the level starts
  // at 420.
  if (layout.levelEndsAtOffset) row.levelX -= measureText(ui.titleFont, levelSize, row.level.c_str()).x;
  // The left margin plus an equal gap before the level. For example, levelX 420 at u 1 leaves 404
  // px.
  const float room = row.levelX - 2.0f * kTextX * u;
  row.name = fitText(ui.bodyFont, 16.0f * u, texts.name, room);
  row.record = fitText(ui.smallFont, 14.0f * u, texts.record, room);
  if (texts.build)
    row.build = fitText(ui.smallFont, 14.0f * u, *texts.build, layout.buttonX() - 2.0f * kTextX * u);
  return row;
}

bool drawBoardRow(UiContext& ui, const BoardRowLayout& layout, size_t index, const CloneSnapshot& clone,
                  bool inBand, const BoardRowTexts& texts) {
  const float u = layout.scale;
  // Scopes the shared button id per row, so every row's button is distinct; the PopID at the end
  // must stay paired with it.
  ImGui::PushID(static_cast<int>(index));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 end(p.x + layout.width, p.y + layout.height * u);
  draw->AddRectFilled(p, end, inBand ? uicolour::kBoardRowInBand : uicolour::kBoardRowOutOfBand);
  if (inBand && layout.outlineInBand) draw->AddRect(p, end, uicolour::kGold, 0.0f, 0, 1.5f * u);
  const FittedBoardRow row = fitBoardRow(ui, layout, texts, clone.level);
  drawTextAt(draw, ui.bodyFont, 16.0f * u, ImVec2(p.x + kTextX * u, p.y + 4.0f * u),
             clone.bot ? uicolour::kBotName : uicolour::kGold, row.name.c_str());
  drawTextAt(draw, ui.smallFont, 14.0f * u, ImVec2(p.x + kTextX * u, p.y + layout.recordY * u),
             uicolour::kHintText, row.record.c_str());
  if (texts.build)
    drawTextAt(draw, ui.smallFont, 14.0f * u, ImVec2(p.x + kTextX * u, p.y + layout.buildY * u), kBuildText,
               row.build.c_str());
  drawTextAt(draw, ui.titleFont, layout.levelSize * u, ImVec2(p.x + row.levelX, p.y + layout.levelY * u),
             uicolour::kGold, row.level.c_str());
  ImGui::SetCursorScreenPos(ImVec2(p.x + layout.buttonX(), p.y + layout.buttonY * u));
  const bool clicked = ui.button(layout.buttonId, "Challenge", ImVec2(120.0f * u, 30.0f * u), true);
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + layout.advance * u));
  // After SetCursorScreenPos, Dear ImGui needs an item submitted to extend the window's content to
  // the new position; the empty Dummy provides it.
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
  ImGui::PopID();
  return clicked;
}

}  // namespace ve
