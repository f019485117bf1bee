// The hub's frame: title, account line and buttons, roster, the sheet or the create form, the
// start button with the selected character's title and statistics, and the toast.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "net/server_api.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_layout.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

namespace {

constexpr ImGuiWindowFlags kBareWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

// A text wrapped at `width`, each line centred on `centreX`, the block's top at `top`; returns
// the block's bottom.
float drawBlock(ImDrawList* drawList, ImFont* font, float size, float centreX, float top, float width,
                ImU32 colour, const char* text) {
  const float height = measureText(font, size, text, width).y;
  drawTextCenteredWrapped(drawList, font, size, ImVec2(centreX, top + height / 2.0f), width, colour, text);
  return top + height;
}

// The height of one line of a font at a size.
float lineHeight(ImFont* font, float size) { return measureText(font, size, "").y; }

}  // namespace

HubAction Hub::draw(HubData& data) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float s = ui.scale;
  const ImVec2 origin = viewport->Pos;
  const ImVec2 size = viewport->Size;
  HubAction action = HubAction::Nothing;

  if (toastSeconds > 0.0f) toastSeconds -= ImGui::GetIO().DeltaTime;
  std::vector<CharacterRecord>& roster = *data.roster;
  if (selected < 0 && !roster.empty()) selected = 0;
  // A player without characters starts in the create form, online once the roster is known.
  if (roster.empty() && mode == HubMode::Sheet && (rosterLoaded || !data.api())) mode = HubMode::Create;

  ImDrawList* foreground = ImGui::GetForegroundDrawList();
  drawTextAt(foreground, ui.titleFont, 36.0f * s, ImVec2(origin.x + 28.0f * s, origin.y + 18.0f * s), kGold,
             "Velmora's Stalwarts");
  const std::string account = data.api() ? accountLineText(true, data.api()->username(), data.api()->describeServer(),
                                                          pending > 0)
                                       : accountLineText(false, {}, {}, pending > 0);
  // A long server URL is cut at the window's edge.
  drawTextAt(foreground, ui.smallFont, 14.0f * s, ImVec2(origin.x + 30.0f * s, origin.y + 62.0f * s),
             data.api() ? IM_COL32(200, 190, 170, 255) : IM_COL32(255, 120, 90, 255),
             fitText(ui.smallFont, 14.0f * s, account, size.x - 50.0f * s).c_str());

  ImGui::SetNextWindowPos(ImVec2(origin.x + size.x - 20.0f * s, origin.y + 18.0f * s), ImGuiCond_Always,
                          ImVec2(1.0f, 0.0f));
  ImGui::Begin("##account", nullptr, kBareWindow);
  pushFontPixels(ui.bodyFont, 16.0f * s);
  if (ui.button("##chars", "Characters", ImVec2(140.0f * s, 30.0f * s), true)) action = HubAction::Characters;
  if (data.api()) {
    ImGui::SameLine();
    if (ui.button("##logout", "Log out", ImVec2(120.0f * s, 30.0f * s), true)) action = HubAction::LogOut;
  }
  ImGui::PopFont();
  ImGui::End();

  drawRoster(data, s);
  if (mode == HubMode::Create) {
    drawCreate(data, s);
  } else if (CharacterRecord* character = selectedCharacter(data)) {
    drawSheet(data, *character, s);
  }

  // Between the roster and the sheet: texts too long for it wrap there instead of running under
  // the panels.
  const HubMiddle middle = hubMiddle(origin.x, size.x, s);
  const float centreX = middle.centreX;
  if (mode == HubMode::Sheet) {
    if (const CharacterRecord* character = selectedCharacter(data)) {
      ImGui::SetNextWindowPos(ImVec2(centreX, origin.y + size.y - 24.0f * s), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
      ImGui::Begin("##start", nullptr, kBareWindow);
      const float buttonWidth = hubStartButtonWidth(middle.width, ImGui::GetStyle().WindowPadding.x, s);
      if (ui.button("##go", "Enter the Horde", ImVec2(buttonWidth, 56.0f * s), true))
        action = HubAction::StartRun;
      ImGui::End();
      // One line each is centred on 110 s and 142 s; a wrapped title pushes the statistics down.
      const float titleSize = 26.0f * s;
      const float statsSize = 16.0f * s;
      const float titleBottom = drawBlock(foreground, ui.titleFont, titleSize, centreX,
                                          origin.y + 110.0f * s - lineHeight(ui.titleFont, titleSize) / 2.0f,
                                          middle.width, kGold, characterTitleText(*character).c_str());
      float y = std::max(origin.y + 142.0f * s - lineHeight(ui.bodyFont, statsSize) / 2.0f, titleBottom);
      const auto measure = [&](std::string_view text) {
        return measureText(ui.bodyFont, statsSize, std::string(text).c_str()).x;
      };
      // Broken between its groups, so each name stays with its number.
      for (const std::string& line : linesAtGaps(characterStatsText(*character), middle.width, measure))
        y = drawBlock(foreground, ui.bodyFont, statsSize, centreX, y, middle.width,
                      IM_COL32(230, 220, 200, 255), line.c_str());
    }
  }

  if (toastSeconds > 0.0f && !toast.empty()) {
    // One line is centred on 100 s above the bottom; more lines grow upwards, clear of the button.
    const float toastSize = 1.2f * 16.0f * s;
    const float bottom = origin.y + size.y - 100.0f * s + lineHeight(ui.bodyFont, toastSize) / 2.0f;
    const float height = measureText(ui.bodyFont, toastSize, toast.c_str(), middle.width).y;
    drawBlock(foreground, ui.bodyFont, toastSize, centreX, bottom - height, middle.width, kGold,
              toast.c_str());
  }

  if (postedAction != HubAction::Nothing) {
    action = postedAction;
    postedAction = HubAction::Nothing;
  }
  return action;
}

void Hub::drawRoster(HubData& data, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ui.beginPanel("##roster", ImVec2(viewport->Pos.x + kRosterLeft * s, viewport->Pos.y + kHubPanelTop * s),
                ImVec2(kRosterWidth * s, viewport->Size.y - (kHubPanelTop + kHubPanelBottomGap) * s),
                ImVec2(0.0f, 0.0f), 0);
  ui.heading("Characters");
  ImGui::Separator();
  pushFontPixels(ui.bodyFont, 16.0f * s);

  // A save whose every character was left out, or that could not be read, offers nothing, yet the
  // player is told why, offline too. Only the service imports characters.
  const bool offered = data.oldSaveCount > 0 && data.api();
  if (offered || (data.oldSaveCount == 0 && !data.importNote.empty())) {
    ImGui::PushTextWrapPos(0.0f);
    if (offered) {
      ImGui::TextColored(kLabel, "%s", importPromptText(data.oldSaveCount).c_str());
      ImGui::TextColored(kDim, "The server checks each one. The old save file is left untouched.");
    } else {
      ImGui::TextColored(kLabel, "None of the characters in the old local save can be imported.");
    }
    if (!data.importNote.empty()) ImGui::TextColored(kDim, "%s", data.importNote.c_str());
    ImGui::PopTextWrapPos();
    const float width = (ImGui::GetContentRegionAvail().x - 8.0f * s) / 2.0f;
    if (offered) {
      if (ui.button("##import", "Import", ImVec2(width, 30.0f * s), pending == 0) && data.importLegacy)
        data.importLegacy();
      ImGui::SameLine();
    }
    if (ui.button("##noimport", "Not now", ImVec2(width, 30.0f * s), true) && data.dismissImport) data.dismissImport();
    ImGui::Separator();
  }

  // The roster shown is the one before a reply that did not read, or none.
  if (!rosterProblem_.empty()) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(kError, "%s", rosterProblem_.c_str());
    ImGui::PopTextWrapPos();
  }

  std::vector<CharacterRecord>& roster = *data.roster;
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  for (size_t i = 0; i < roster.size(); ++i) {
    const CharacterRecord& character = roster[i];
    const bool isSelected = mode == HubMode::Sheet && static_cast<int32_t>(i) == selected;
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The texts are cut at the row's end.
    const float textWidth = ImGui::GetContentRegionAvail().x - 50.0f * s;
    if (ImGui::Selectable("##c", isSelected, 0, ImVec2(0.0f, 44.0f * s))) selectRow(static_cast<int32_t>(i));
    if (const Heritage* heritage = findHeritage(data, character); heritage && heritage->iconImageId != 0)
      ui.drawImage(drawList, heritage->iconImageId, ImVec2(p.x + 2.0f * s, p.y + 4.0f * s),
                   ImVec2(p.x + 38.0f * s, p.y + 40.0f * s), kWhite);
    drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(p.x + 46.0f * s, p.y + 3.0f * s),
               isSelected ? kGold : IM_COL32(240, 228, 200, 255),
               fitText(ui.bodyFont, 16.0f * s, character.name, textWidth).c_str());
    const std::string kind = character.heritage + " " + character.className;
    drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 46.0f * s, p.y + 23.0f * s),
               IM_COL32(190, 176, 150, 255), fitText(ui.smallFont, 14.0f * s, kind, textWidth).c_str());
    ImGui::PopID();
  }
  if (roster.empty() && rosterProblem_.empty()) ImGui::TextColored(kDim, "No characters yet.");
  ImGui::Dummy(ImVec2(1.0f, 8.0f * s));
  if (ui.button("##new", "New character", ImVec2(ImGui::GetContentRegionAvail().x, 34.0f * s), true))
    openCreateForm();
  ImGui::PopFont();
  ImGui::End();
}

}  // namespace ve
