// The hub's Pit tab: the lobby button, the last bout report, the own record, the opponents'
// skill and the board of opponents. Its buttons post hub actions for the next frame.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/server_api.hpp"
#include "net/service_requests.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/pit/pit_board.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

namespace {

// A dim hint beside a button, wrapped at the panel's edge: a narrow window would cut it mid-word.
void hintBeside(const char* text) {
  using namespace hubstyle;
  ImGui::SameLine();
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(kDim, "%s", text);
  ImGui::PopTextWrapPos();
}

}  // namespace

void Hub::drawPitTab(HubData& data, CharacterRecord& character, float s) {
  using namespace hubstyle;
  UiContext& ui = *data.ui;
  ui.heading("The Pit");
  if (ui.button("##lobby", "Enter the Pit lobby", ImVec2(260.0f * s, 34.0f * s), true)) postedAction = HubAction::EnterLobby;
  hintBeside("Walk the colosseum stands with the other players.");

  const int32_t ownLevel = ownPitLevel(character);
  ImGui::Text("Your level %d   Wins %d   Losses %d   ", ownLevel, character.pitWins, character.pitLosses);
  ImGui::SameLine();
  drawPyreals(data, character.pyreals, s);

  for (size_t i = 0; i < lastPitReport.size(); ++i) {
    const ImVec4 colour = i > 0 ? kLabel : lastPitWon ? kGood : ImVec4(1.0f, 0.5f, 0.4f, 1.0f);
    ImGui::TextColored(colour, "%s", lastPitReport[i].c_str());
  }
  if (!lastPitReport.empty() && lastPitRewardItem != 0) {
    if (const ItemDef* reward = data.rules->findItem(lastPitRewardItem)) {
      const ImVec2 p = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(36.0f * s, 36.0f * s));
      ui.drawItemSlot(ImGui::GetWindowDrawList(), p, 36.0f * s, reward->icon, false, kWhite);
    }
  }

  ImGui::TextColored(kLabel, "Opponent skill");
  static constexpr const char* kSkills[3] = {"Easy", "Normal", "Hard"};
  for (int32_t i = 0; i < 3; ++i) {
    ImGui::SameLine();
    if (ImGui::RadioButton(kSkills[i], pitDifficulty == i)) pitDifficulty = i;
  }

  const bool refresh = ui.button("##pitrefresh", "Refresh", ImVec2(120.0f * s, 26.0f * s), true);
  updatePitRefresh(data, character, ImGui::GetIO().DeltaTime, refresh);
  hintBeside("Sorted by level; your level band first. Win: pyreals and a chance at gear.");

  const std::string accountPrefix = data.api ? "a" + std::to_string(data.api->accountId()) : std::string();
  const std::string ownCloneId =
      data.api ? cloneId(data.api->accountId(), character.id) : ":" + std::to_string(character.id);
  static const std::vector<CloneSnapshot> kNone;
  const std::vector<CloneSnapshot>& candidates =
      data.api ? pitList : (data.offlineBots ? *data.offlineBots : kNone);
  const std::vector<CloneSnapshot> board = pitBoardOrder(candidates, ownLevel, ownCloneId);
  if (data.api && !pitListReceived) ImGui::TextColored(kDim, "Asking the server for opponents...");
  if (!data.api) ImGui::TextColored(kDim, "Offline test mode: locally generated filler bots.");

  const std::vector<SkillTableEntry>& skills = data.skillTable();
  if (ImGui::BeginChild("##pitlist", ImVec2(0.0f, 0.0f))) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < board.size(); ++i) {
      const CloneSnapshot& clone = board[i];
      ImGui::PushID(static_cast<int>(i));
      const ImVec2 p = ImGui::GetCursorScreenPos();
      const float w = ImGui::GetContentRegionAvail().x;
      const bool band = inLevelBand(clone, ownLevel);
      const ImVec2 end(p.x + w, p.y + 54.0f * s);
      drawList->AddRectFilled(p, end, band ? uicolour::kBoardRowInBand : uicolour::kBoardRowOutOfBand);
      if (band) drawList->AddRect(p, end, kGold, 0.0f, 0, 1.5f * s);
      // The button keeps the row's right end (never left of where a narrow row puts it), the level
      // sits left of it; the two lines beside the level are cut to the room left of it, the build
      // line below the level to the room left of the button: long texts never run under either.
      const float buttonX = std::max(420.0f * s, w - 128.0f * s);
      char levelText[32];
      std::snprintf(levelText, sizeof(levelText), "Lv %d", clone.level);
      const std::string level = fitText(ui.titleFont, 24.0f * s, levelText, 120.0f * s);
      const float levelX = buttonX - 12.0f * s - measureText(ui.titleFont, 24.0f * s, level.c_str()).x;
      const float room = levelX - 16.0f * s;
      const std::string name = fitText(ui.bodyFont, 16.0f * s, pitRowName(clone, accountPrefix), room);
      const std::string record = fitText(ui.smallFont, 14.0f * s, pitRowRecord(clone), room);
      const std::string build = fitText(
          ui.smallFont, 14.0f * s, pitRowBuild(clone, skills, data.config, data.spells), buttonX - 16.0f * s);
      drawTextAt(drawList, ui.bodyFont, 16.0f * s, ImVec2(p.x + 8.0f * s, p.y + 4.0f * s),
                 clone.bot ? kBotName : kGold, name.c_str());
      drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 8.0f * s, p.y + 22.0f * s), 0xFFBED2DCu,
                 record.c_str());
      drawTextAt(drawList, ui.smallFont, 14.0f * s, ImVec2(p.x + 8.0f * s, p.y + 38.0f * s), 0xFF96AAB4u,
                 build.c_str());
      drawTextAt(drawList, ui.titleFont, 24.0f * s, ImVec2(p.x + levelX, p.y + 6.0f * s), kGold,
                 level.c_str());
      ImGui::SetCursorScreenPos(ImVec2(p.x + buttonX, p.y + 12.0f * s));
      if (ui.button("##fight", "Challenge", ImVec2(120.0f * s, 30.0f * s), true)) {
        pitOpponent = clone;
        postedAction = HubAction::Challenge;
      }
      ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 58.0f * s));
      ImGui::Dummy(ImVec2(0.0f, 0.0f));
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

}  // namespace ve
