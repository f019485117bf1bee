// The hub's Pit tab: the lobby button, the last bout report, the own record, the opponents'
// skill and the board of opponents. Its buttons post hub actions for the next frame.
#include <imgui.h>

#include "gamedata/clone_snapshot.hpp"
#include "net/server_api.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/pit/board_row.hpp"
#include "ui/pit/pit_board.hpp"
#include "ui/pit/pit_texts.hpp"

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

std::vector<CloneSnapshot> Hub::takePitList(std::vector<CloneSnapshot> list, bool received) {
  pitList_.swap(list);
  pitListReceived_ = received;
  pitListProblem_.clear();
  ++pitListVersion_;
  return list;
}

void Hub::forgetPitList() {
  takePitList({}, false);
  pitListCharacterId_ = -1;
}

const PitBoard& Hub::pitBoard(const HubData& data, const CharacterRecord& character) {
  // Offline there is no owner: the own clone id is ":" and the character id.
  const std::string accountPrefix = data.api() ? accountPlayerId(data.api()->accountId()) : std::string();
  static const std::vector<CloneSnapshot> kNone;
  const std::vector<CloneSnapshot>& candidates =
      data.api() ? pitList_ : (data.offlineBots ? *data.offlineBots : kNone);
  // The generated bots never change; the service's list changes with its version.
  return pitBoardCache_.board(candidates, PitBoardKey{.list = &candidates,
                                                      .listVersion = data.api() ? pitListVersion_ : 0,
                                                      .ownLevel = ownPitLevel(character),
                                                      .ownCloneId = cloneId(accountPrefix, character.id)});
}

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

  const std::string accountPrefix = data.api() ? accountPlayerId(data.api()->accountId()) : std::string();
  const PitBoard& board = pitBoard(data, character);
  if (!pitListProblem_.empty()) {
    // Above the list it keeps: the one shown before, if any.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(kError, "%s", pitListProblem_.c_str());
    ImGui::PopTextWrapPos();
    ImGui::TextColored(kDim, "Refresh asks again.");
  } else if (data.api() && !pitListReceived_) {
    ImGui::TextColored(kDim, "Asking the server for opponents...");
  }
  if (!data.api()) ImGui::TextColored(kDim, "Offline test mode: locally generated filler bots.");
  // Only the service's list can hold other players' characters.
  if (data.api() && pitListReceived_ && board.rows.empty()) {
    ImGui::PushTextWrapPos(0.0f);  // wrapped at the panel's edge, like the hints
    ImGui::TextColored(kDim, "%s", kNoOpponentsText);
    ImGui::PopTextWrapPos();
  }

  const std::vector<SkillTableEntry>& skills = data.skillTable();
  if (ImGui::BeginChild("##pitlist", ImVec2(0.0f, 0.0f))) {
    for (size_t i = 0; i < board.rows.size(); ++i) {
      const CloneSnapshot& clone = board.rows[i];
      const BoardRowTexts texts{.name = pitRowName(clone, accountPrefix),
                                .record = pitRowRecord(clone),
                                .build = pitRowBuild(clone, skills, data.config, data.spells)};
      if (drawBoardRow(ui, sheetBoardRow(ImGui::GetContentRegionAvail().x, s), i, clone,
                       inLevelBand(clone, board.ownLevel), texts)) {
        pitOpponent = clone;
        postedAction = HubAction::Challenge;
      }
    }
  }
  ImGui::EndChild();
}

}  // namespace ve
