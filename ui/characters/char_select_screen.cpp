#include "ui/characters/char_select_screen.hpp"

#include <imgui.h>

#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

int32_t CharSelectState::confirmDeleteIndex(const std::vector<CharacterRecord>& roster) const {
  if (!confirmDelete) return -1;
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].id == *confirmDelete) return static_cast<int32_t>(i);
  return -1;
}

void CharSelectState::askDelete(const std::vector<CharacterRecord>& roster, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= roster.size()) return;
  confirmDelete = roster[static_cast<size_t>(index)].id;
}

uint32_t selectStatusColour(std::string_view status) {
  return status.find("rror") != std::string_view::npos ? legacycolour::kError : legacycolour::kText;
}

namespace {

constexpr uint32_t kAccountLine = 0x1000039B;
constexpr uint32_t kRosterArea = 0x1000039D;
constexpr uint32_t kAlwaysHidden = 0x1000039E;
constexpr uint32_t kDeleteButton = 0x1000039F;
constexpr uint32_t kCreateButton = 0x100003A0;
constexpr uint32_t kEnterButton = 0x100003A2;
constexpr uint32_t kCreditsButton = 0x100003A3;
constexpr uint32_t kSelectExitButton = 0x100003A4;

ImVec2 layoutPoint(const UiScreenState& screen, float x, float y) {
  return {screen.originX + x * screen.scale, screen.originY + y * screen.scale};
}

void drawCentred(const LegacyTextContext& text, uint32_t fontId, ImVec2 at, ImU32 colour, const char* line) {
  const ImVec2 size = measureLegacyText(text, fontId, line);
  drawLegacyText(text, fontId, {at.x - size.x / 2, at.y}, colour, line);
}

// The question over the layout; true when DELETE was pressed.
bool drawDeleteQuestion(CharSelectState& state, const CharScreenData& data, const LegacyTextContext& text,
                        const CharacterRecord& character) {
  const UiScreenState& screen = *text.screen;
  const float s = screen.scale;
  data.ui->drawPanel(text.drawList, layoutPoint(screen, 200, 230), layoutPoint(screen, 600, 370),
                     uicolour::kPanelFill);
  // The name is cut to the panel (less a margin each side), keeping the question mark.
  const float room = 360 * s - measureLegacyText(text, legacyfont::kNames, "Delete ?").x;
  std::string question = "Delete ";
  question += fitLegacyText(text, legacyfont::kNames, character.name, room);
  question += '?';
  drawCentred(text, legacyfont::kNames, layoutPoint(screen, 400, 244), legacycolour::kHighlight,
              question.c_str());
  drawCentred(text, legacyfont::kSmall, layoutPoint(screen, 400, 282), legacycolour::kText,
              "The character is gone for good.");
  pushFontPixels(data.ui->bodyFont, data.ui->bodySize * s);
  ImGui::SetCursorScreenPos(layoutPoint(screen, 230, 318));
  bool confirmed = false;
  if (data.ui->button("##yesdel", "DELETE", {150 * s, 32 * s}, true)) {
    confirmed = true;
    state.confirmDelete.reset();
  }
  ImGui::SameLine(0.0f, 40 * s);
  if (data.ui->button("##nodel", "Cancel", {150 * s, 32 * s}, true)) state.confirmDelete.reset();
  ImGui::PopFont();
  return confirmed;
}

}  // namespace

int32_t drawCharacterSelect(CharSelectState& state, const CharScreenData& data,
                            const std::vector<CharacterRecord>& roster, int32_t& selected,
                            const std::string& account, bool busy, const std::string& status) {
  const UiElement* root = data.catalog ? data.catalog->layout(kSelectLayoutId) : nullptr;
  if (!root) return kSelectNothing;
  beginLegacyScreen("##acselect");
  UiScreenState& screen = state.screen;
  screen.beginFrame(data);
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  const LegacyTextContext text{&data, drawList, &screen};
  const float s = screen.scale;

  screen.hidden.insert(uiKey(0, kAlwaysHidden));
  screen.textOverrides[uiKey(0, kAccountLine)] = account;
  const bool hasSelection = selected >= 0 && static_cast<size_t>(selected) < roster.size();

  // The question is drawn over the layout but takes the pointer first: its buttons are placed
  // before the rows and buttons beneath it, on the upper draw channel.
  drawList->ChannelsSplit(2);
  drawList->ChannelsSetCurrent(0);
  data.painter->drawChildren(drawList, *root, screen);
  bool deleteConfirmed = false;
  const int32_t asked = state.confirmDeleteIndex(roster);
  if (asked >= 0) {
    drawList->ChannelsSetCurrent(1);
    if (drawDeleteQuestion(state, data, text, roster[static_cast<size_t>(asked)])) {
      selected = asked;
      deleteConfirmed = true;
    }
    drawList->ChannelsSetCurrent(0);
  }

  bool rowDoubleClicked = false;
  if (const std::optional<UiRect> area = screen.findRect(uiKey(0, kRosterArea));
      area && area->x1 > area->x0 && area->y1 > area->y0) {
    drawList->PushClipRect({area->x0, area->y0}, {area->x1, area->y1}, true);
    const float rowHeight = 24 * s;
    for (size_t i = 0; i < roster.size(); ++i) {
      const float y = area->y0 + rowHeight * static_cast<float>(i);
      if (y > area->y1) break;
      ImGui::SetCursorScreenPos({area->x0, y});
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::InvisibleButton("##row", {area->x1 - area->x0, rowHeight})) selected = static_cast<int32_t>(i);
      const bool hovered = ImGui::IsItemHovered();
      if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) rowDoubleClicked = true;
      const bool isSelected = static_cast<int32_t>(i) == selected;
      if (isSelected || hovered)
        drawList->AddRectFilled({area->x0, y}, {area->x1, y + rowHeight},
                                isSelected ? legacycolour::kSelectedRow : legacycolour::kHoveredRow);
      drawLegacyText(text, legacyfont::kNames, {area->x0 + 6 * s, y + 3 * s},
                     isSelected ? legacycolour::kHighlight : uicolour::kWhite, roster[i].name.c_str());
      ImGui::PopID();
    }
    drawList->PopClipRect();
  }

  const bool createClicked = legacyButton("##create", uiKey(0, kCreateButton), screen, !busy, false);
  const bool enterClicked = legacyButton("##enter", uiKey(0, kEnterButton), screen, hasSelection && !busy, false);
  if (legacyButton("##delete", uiKey(0, kDeleteButton), screen, hasSelection && !busy, false))
    state.askDelete(roster, selected);
  legacyButton("##credits", uiKey(0, kCreditsButton), screen, false, false);
  const bool exitClicked = legacyButton("##exit", uiKey(0, kSelectExitButton), screen, true, false);
  int32_t result = exitClicked        ? kSelectExit
                   : enterClicked     ? kSelectEnter
                   : createClicked    ? kSelectCreate
                   : rowDoubleClicked ? kSelectEnter
                                      : kSelectNothing;
  if (deleteConfirmed) result = kSelectDelete;
  if (!hasSelection) screen.visualStates[uiKey(0, kEnterButton)] = kUiStateDisabled;

  // Centred under the layout, as the rest of the screen is.
  if (!status.empty())
    drawCentred(text, legacyfont::kSmall, layoutPoint(screen, 400, 575), selectStatusColour(status),
                status.c_str());
  drawList->ChannelsMerge();
  ImGui::End();
  return result;
}

}  // namespace ve
