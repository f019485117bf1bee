/*
 * Runs the character select screen over the legacy select layout. Each frame it paints the layout,
 * lists the roster rows inside the roster area, and drives the Create, Enter, Delete, Credits and
 * Exit buttons. It returns one CharSelectResult. A delete goes through two steps: the Delete
 * button records the character's id in CharSelectState, and a later frame shows the question and
 * reports kSelectDelete only when DELETE is pressed. The status text is wrapped into at most three
 * lines and centred at the foot of the layout.
 */
#include "ui/characters/char_select_screen.hpp"

#include <imgui.h>

#include <algorithm>

#include "ui/kit/ui_context.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

// Searches by id on every call, so the index follows the character if the roster changes order
// between frames.
int32_t CharSelectState::confirmDeleteIndex(const std::vector<CharacterRecord>& roster) const {
  if (!confirmDelete) return -1;
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].id == *confirmDelete) return static_cast<int32_t>(i);
  return -1;
}

// An index outside the roster leaves any pending question as it is.
void CharSelectState::askDelete(const std::vector<CharacterRecord>& roster, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= roster.size()) return;
  confirmDelete = roster[static_cast<size_t>(index)].id;
}

// The match is case-sensitive on the last four letters, so "Error" and "error" show red but
// "ERROR" does not.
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

// Converts layout units to screen pixels. For example, origin (100, 0) and scale 1.5 turn (400,
// 575) into (700, 862.5).
ImVec2 layoutPoint(const UiScreenState& screen, float x, float y) {
  return {screen.originX + x * screen.scale, screen.originY + y * screen.scale};
}

// The x of `at` is the line's centre and its y the line's top.
void drawCentred(const LegacyTextContext& text, uint32_t fontId, ImVec2 at, ImU32 colour, const char* line) {
  const ImVec2 size = measureLegacyText(text, fontId, line);
  drawLegacyText(text, fontId, {at.x - size.x / 2, at.y}, colour, line);
}

// The status line's room: between the Credits and Exit buttons in the bottom corners, under the
// row of Create, Enter and Delete, three lines at most.
constexpr float kStatusWidth = 500;
// Past the third line the rest of the status is squeezed into the last line.
constexpr size_t kStatusLines = 3;

// The byte after the UTF-8 character at `at`.
size_t nextCharacter(const std::string& text, size_t at) {
  // Skips bytes of the form 10xxxxxx, the UTF-8 continuation bytes. A two-byte character starting
  // at `at` moves `at` forward by two. The loop always advances at least once, so `at` must be
  // inside the text.
  do ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
  return at;
}

// The status in lines of at most `width` pixels in the status font, broken at blanks (a word
// longer than a line at whole characters); what does not fit in `maxLines` ends the last one
// cut with "...".
std::vector<std::string> statusLines(const LegacyTextContext& text, const std::string& status, float width,
                                     size_t maxLines) {
  // Measures the byte range [from, to) of the status in the small font against the line width.
  const auto fits = [&](size_t from, size_t to) {
    return measureLegacyText(text, legacyfont::kSmall, status.substr(from, to - from).c_str()).x <= width;
  };
  std::vector<std::string> lines;
  size_t pos = 0;
  while (lines.size() < maxLines) {
    // Blanks before a line are dropped. A status of only blanks therefore yields no lines.
    pos = std::min(status.find_first_not_of(' ', pos), status.size());
    if (pos == status.size()) break;
    // The last permitted line takes all remaining text and leaves the cutting to fitLegacyText.
    if (lines.size() + 1 == maxLines) {
      lines.push_back(fitLegacyText(text, legacyfont::kSmall, status.substr(pos), width));
      break;
    }
    size_t end = pos;
    // Grows the line a whole word at a time, so blanks between words stay inside the line. It
    // stops at the first word that would overflow.
    while (end < status.size()) {
      const size_t wordStart = std::min(status.find_first_not_of(' ', end), status.size());
      const size_t wordEnd = std::min(status.find(' ', wordStart), status.size());
      if (!fits(pos, wordEnd)) break;
      end = wordEnd;
    }
    // When even the first word does not fit, the line is cut at whole UTF-8 characters instead. At
    // least one character is taken so the loop always makes progress.
    if (end == pos) {
      end = nextCharacter(status, pos);
      while (end < status.size() && fits(pos, nextCharacter(status, end))) end = nextCharacter(status, end);
    }
    lines.push_back(status.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// The question over the layout; true when DELETE was pressed.
bool drawDeleteQuestion(CharSelectState& state, const CharScreenData& data, const LegacyTextContext& text,
                        const CharacterRecord& character) {
  const UiScreenState& screen = *text.screen;
  const float s = screen.scale;
  // The panel spans 200..600 by 230..370 layout units, centred on the 400 that the texts are
  // centred on.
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
  // The buttons are 150 wide, one at 230 and one 40 units after the first's end (420..570), which
  // leaves 30 units to each panel edge.
  if (data.ui->button("##yesdel", "DELETE", {150 * s, 32 * s}, true)) {
    confirmed = true;
    // Both buttons clear the pending id, so the question closes either way. Only DELETE reports
    // true.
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
  // Without a catalog or the select layout no window is begun, so there is nothing to end.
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
  // This reflects the selection as it stands before this frame's row clicks.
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
    // A confirmed delete selects the asked character by its current index, since the id may have
    // moved in the roster.
    if (drawDeleteQuestion(state, data, text, roster[static_cast<size_t>(asked)])) {
      selected = asked;
      deleteConfirmed = true;
    }
    drawList->ChannelsSetCurrent(0);
  }

  bool rowDoubleClicked = false;
  if (const std::optional<UiRect> area = screen.findRect(uiKey(0, kRosterArea));
      area && area->x1 > area->x0 && area->y1 > area->y0) {
    // The clip rectangle cuts off a last row that only partly fits. The loop stops once a row's
    // top is below the area.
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
  // Enter and Delete need a valid selection, and every button except Exit is off while busy.
  const bool enterClicked = legacyButton("##enter", uiKey(0, kEnterButton), screen, hasSelection && !busy, false);
  if (legacyButton("##delete", uiKey(0, kDeleteButton), screen, hasSelection && !busy, false))
    state.askDelete(roster, selected);
  // Credits is drawn but never enabled.
  legacyButton("##credits", uiKey(0, kCreditsButton), screen, false, false);
  const bool exitClicked = legacyButton("##exit", uiKey(0, kSelectExitButton), screen, true, false);
  // When several happen in one frame, Exit beats Enter, Enter beats Create, and a double-click on
  // a row counts as Enter last.
  int32_t result = exitClicked        ? kSelectExit
                   : enterClicked     ? kSelectEnter
                   : createClicked    ? kSelectCreate
                   : rowDoubleClicked ? kSelectEnter
                                      : kSelectNothing;
  // A confirmed delete overrides every other result of the frame.
  if (deleteConfirmed) result = kSelectDelete;
  if (!hasSelection) screen.visualStates[uiKey(0, kEnterButton)] = kUiStateDisabled;

  // Centred under the layout, as the rest of the screen is; the last line where a single one sits.
  if (!status.empty()) {
    const std::vector<std::string> lines = statusLines(text, status, kStatusWidth * s, kStatusLines);
    // The height of an empty string in the small font serves as the line height.
    const float lineHeight = measureLegacyText(text, legacyfont::kSmall, "").y;
    ImVec2 at = layoutPoint(screen, 400, 575);
    // The block is lifted so its last line sits at layout y 575. With three lines of height h, the
    // first starts at 575 times the scale plus the origin, less 2h.
    at.y -= lineHeight * static_cast<float>(lines.size() - 1);
    for (const std::string& line : lines) {
      // The colour is decided by the whole status, so every line of an error shows red.
      drawCentred(text, legacyfont::kSmall, at, selectStatusColour(status), line.c_str());
      at.y += lineHeight;
    }
  }
  // The channels are merged before End so both layers reach this window's draw list.
  drawList->ChannelsMerge();
  ImGui::End();
  return result;
}

}  // namespace ve
