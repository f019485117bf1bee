/*
 * Draws the Pit stands' overlay with ImGui. The background draw list gets the title, name labels
 * projected over remote players, a watched bout's names, vitals and clock, and the key help. Only
 * when a server API exists and the link is Connected are the challenge-queue window and the
 * opponent board drawn. The board also needs the Pit's board flag, a selected character and a zero
 * link.myEntry. Its Challenge buttons, like the queue window's Withdraw, act on the link directly
 * and set the board flag through shell.pit. The second drawPitStands overload builds the frame
 * from the main viewport, the renderer's aspect and the session camera, then calls the first.
 */
#include "app/pit_stands_screen.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/pit/pit_texts.hpp"
#include "app/shell.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/gfx.hpp"
#include "platform/gfx_math.hpp"
#include "render/renderer.hpp"
#include "ui/hub/hub.hpp"
#include "ui/pit/pit_board.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

namespace {

using uicolour::kGold;
using uicolour::kPale;
using uicolour::kPanelFill;
constexpr ImU32 kHintText = 0xFFBED2DC;

// QueueTone::Plain, and any value the switch does not return for, falls through to the style's own
// text colour.
ImVec4 toneColour(QueueTone tone) {
  switch (tone) {
    case QueueTone::Gold: return uicolour::kLabel;
    case QueueTone::Muted: return {0.78f, 0.74f, 0.66f, 1.0f};
    case QueueTone::Warning: return {1.0f, 0.5f, 0.4f, 1.0f};
    case QueueTone::Plain: break;
  }
  return ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

// Wrapped at the window's edge: long names from other players are never cut off.
void queueLine(const QueueLine& line) {
  // Each tone colour is pushed just for this line and popped straight after, so no colour leaks
  // into later widgets.
  ImGui::PushStyleColor(ImGuiCol_Text, toneColour(line.tone));
  ImGui::TextWrapped("%s", line.text.c_str());
  ImGui::PopStyleColor();
}

void drawTitle(const Shell& shell, UiContext& ui, const PitStandsFrame& frame, ImDrawList* draw) {
  const LobbyLink& link = *shell.context.objects.lobbyLink;
  const float u = ui.scale;
  const ScreenArea& a = frame.area;
  const std::string title =
      pitStandsTitle(shell.context.objects.serverApi != nullptr, link.state, link.players.size(), link.error);
  const float size = 26.0f * u;
  const ImVec2 extent = measureText(ui.titleFont, size, title.c_str());
  // The title is centred across the area. For example, a width of 1280 and a text 300 wide give x
  // = a.x + 490. The band reaches 18 scaled units past each end of the text.
  const float x = a.x + (a.width - extent.x) / 2.0f;
  draw->AddRectFilled(ImVec2(x - 18 * u, a.y + 10 * u), ImVec2(x + extent.x + 18 * u, a.y + 10 * u + extent.y + 14 * u),
                      kPanelFill);
  drawTextAt(draw, ui.titleFont, size, ImVec2(x, a.y + 17 * u), kGold, title.c_str());
}

void drawNameLabels(const Shell& shell, UiContext& ui, const PitStandsFrame& frame, ImDrawList* draw) {
  // Without a view-projection matrix no labels are drawn.
  if (!frame.viewProj) return;
  const LobbyLink& link = *shell.context.objects.lobbyLink;
  for (const auto& [id, player] : link.players) {
    PlayerPose pose;
    if (!link.samplePlayer(player, frame.now, pose)) continue;
    float sx = 0.0f;
    float sy = 0.0f;
    // Each label is lifted 2.25 units above the pose's z. Players whose pose cannot be sampled, or
    // whose label point fails nameLabelPosition, get no label.
    if (!nameLabelPosition(frame.viewProj, pose.x, pose.y, pose.z + 2.25f, frame.area, sx, sy)) continue;
    drawTextCentered(draw, ui.bodyFont, 16.0f * ui.scale, ImVec2(sx, sy), kGold, player.name.c_str());
  }
}

void drawBout(const Shell& shell, UiContext& ui, const PitStandsFrame& frame, ImDrawList* draw) {
  const LobbyLink& link = *shell.context.objects.lobbyLink;
  // These are the same gates as sampleWatchedBout: the bout must be shown, its snapshot fresh, and
  // sampling must succeed.
  if (!link.showBout || !link.hasFreshSnapshot(frame.now)) return;
  BoutSnapshot view;
  if (!link.sampleBout(frame.now, view)) return;
  const float u = ui.scale;
  const ScreenArea& a = frame.area;
  draw->AddRectFilled(ImVec2(a.x + a.width / 4, a.y + 56 * u), ImVec2(a.x + a.width * 3 / 4, a.y + 126 * u),
                      kPanelFill);
  // The panel spans the middle half of the width and holds two columns, each a quarter of the
  // width less 12 scaled units.
  const float column = a.width / 4 - 12 * u;
  const float left = a.x + a.width / 4 + 8 * u;
  const int own = link.inBout ? (link.mySide != 0 ? 1 : 0) : -1;
  for (int f = 0; f < 2; ++f) {
    const float x = f == 0 ? left : left + column + 8 * u;
    const FighterState& fighter = view.fighters[static_cast<size_t>(f)];
    const bool mine = f == own;
    char label[96];
    // snprintf truncates a name to fit the 96-byte buffer, including the "(you)" suffix.
    std::snprintf(label, sizeof(label), "%s%s", link.boutInfo.names[static_cast<size_t>(f)].c_str(),
                  mine ? "  (you)" : "");
    drawTextCentered(draw, ui.bodyFont, 16 * u, ImVec2(x + (a.width / 2 - 24 * u) / 4, a.y + 70 * u),
                     mine ? kGold : kPale, label);
    char vital[64];
    std::snprintf(vital, sizeof(vital), "%.0f / %.0f", static_cast<double>(fighter.health),
                  static_cast<double>(fighter.maxHealth));
    // The ratio divides by at least 1, so a zero maxHealth gives a bar of health / 1 rather than a
    // division by zero.
    ui.drawVitalBar(draw, 0, ImVec2(x, a.y + 86 * u), column, fighter.health / std::max(fighter.maxHealth, 1.0f),
                    vital);
    // The mana bar appears only for this player's own fighter, and only when its maxMana exceeds
    // 1.5.
    if (mine && fighter.maxMana > 1.5f) {
      std::snprintf(vital, sizeof(vital), "%.0f / %.0f", static_cast<double>(fighter.mana),
                    static_cast<double>(fighter.maxMana));
      ui.drawVitalBar(draw, 2, ImVec2(x, a.y + 104 * u), column, fighter.mana / std::max(fighter.maxMana, 1.0f),
                      vital);
    }
  }
  // The clock is truncated to whole seconds. For example, 125.7 becomes 125, shown as "02:05".
  const int seconds = static_cast<int>(view.clock);
  char clock[32];
  std::snprintf(clock, sizeof(clock), "%02d:%02d", seconds / 60, seconds % 60);
  drawTextCentered(draw, ui.smallFont, 14 * u, ImVec2(a.x + a.width / 2, a.y + 136 * u), kHintText, clock);
}

// Light text over the 3D stands, so it sits on a dark band like the title.
void drawKeyHelp(UiContext& ui, const ScreenArea& a, bool inBout, ImDrawList* draw) {
  const float u = ui.scale;
  const char* text =
      inBout ? "Fight!  WASD to move, Space to jump. Your spells cast themselves."
             : "WASD to walk, Space to jump, mouse to look (Tab toggles, hold Alt for the cursor)   "
               "|   Esc: leave the Pit";
  const ImVec2 centre(a.x + a.width / 2, a.y + a.height - 18 * u);
  const ImVec2 extent = measureText(ui.smallFont, 14 * u, text);
  draw->AddRectFilled(ImVec2(centre.x - extent.x / 2 - 12 * u, centre.y - extent.y / 2 - 4 * u),
                      ImVec2(centre.x + extent.x / 2 + 12 * u, centre.y + extent.y / 2 + 4 * u), kPanelFill);
  drawTextCentered(draw, ui.smallFont, 14 * u, centre, kHintText, text);
}

void drawQueueWindow(Shell& shell, UiContext& ui, const PitStandsFrame& frame) {
  LobbyLink& link = *shell.context.objects.lobbyLink;
  const float u = ui.scale;
  const ScreenArea& a = frame.area;
  const QueueView view = pitQueueView(link, frame.mouseLook);
  // The panel is anchored at its top-right corner, 12 scaled units in from the right edge. It is
  // 340 units wide and sizes its height to fit.
  if (ui.beginPanel("##pitqueue", ImVec2(a.x + a.width - 12 * u, a.y + 70 * u), ImVec2(340 * u, 0),
                    ImVec2(1.0f, 0.0f), ImGuiWindowFlags_AlwaysAutoResize)) {
    pushFontPixels(ui.bodyFont, 16 * u);
    queueLine({"Challenge queue", QueueTone::Gold});
    ImGui::Separator();
    for (const QueueLine& line : view.lines) queueLine(line);
    ImGui::Separator();
    if (!view.status.text.empty()) queueLine(view.status);
    if (view.action == QueueAction::Withdraw) {
      if (ui.button("##withdraw", "Withdraw", ImVec2(140 * u, 28 * u), true)) link.withdrawChallenge();
    } else if (view.action == QueueAction::Challenge) {
      // The Challenge button is enabled only while a character is selected. Pressing it opens the
      // board through shell.pit.showBoard.
      const bool selected = shell.menus.selectedCharacter() != nullptr;
      if (ui.button("##challenge", "Challenge...", ImVec2(160 * u, 28 * u), selected))
        shell.pit.showBoard(true);
      if (view.cursorHint) queueLine({"Hold Alt or press Tab for the cursor.", QueueTone::Muted});
    }
    if (!view.notice.text.empty()) queueLine(view.notice);
    ImGui::PopFont();
  }
  ImGui::End();
}

void drawBoard(Shell& shell, UiContext& ui, const PitStandsFrame& frame, const CharacterRecord& selected) {
  LobbyLink& link = *shell.context.objects.lobbyLink;
  const float u = ui.scale;
  const ScreenArea& a = frame.area;
  const std::vector<CloneSnapshot>& pitList = shell.menus.refreshPitList(selected, frame.dt);
  const int32_t ownLevel = ownPitLevel(selected);
  // The own id is "a", then the account id, a colon and the character id. For example, account 12
  // and character 7 give "a12:7". Only pitBoardOrder receives it.
  const std::string ownId =
      "a" + std::to_string(shell.context.objects.serverApi->accountId()) + ":" + std::to_string(selected.id);
  const std::vector<CloneSnapshot> rows = pitBoardOrder(pitList, ownLevel, ownId);
  if (ui.beginPanel("##pitboard", ImVec2(a.x + a.width / 2, a.y + a.height / 2), ImVec2(560 * u, 520 * u),
                    ImVec2(0.5f, 0.5f), 0)) {
    pushFontPixels(ui.bodyFont, 16 * u);
    ui.heading("Choose your opponent");
    const ImVec4 muted = toneColour(QueueTone::Muted);
    ImGui::TextColored(muted, "Your level %d. Your level band is listed first.", static_cast<int>(ownLevel));
    if (!shell.menus.pitListReceived()) ImGui::TextColored(muted, "%s", "Asking the server for opponents...");
    ImGui::BeginChild("##boardlist", ImVec2(0, 400 * u));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (size_t j = 0; j < rows.size(); ++j) {
      const CloneSnapshot& row = rows[j];
      // Each row is pushed under its index, so the identical "##go" button ids stay distinct from
      // row to row.
      ImGui::PushID(static_cast<int>(j));
      const ImVec2 p = ImGui::GetCursorScreenPos();
      const float w = ImGui::GetContentRegionAvail().x;
      // The row's band colour depends on whether the row is in the player's level band. Bot rows
      // get their own name colour on the next line.
      draw->AddRectFilled(p, ImVec2(p.x + w, p.y + 46 * u), inLevelBand(row, ownLevel) ? 0xC8143446 : 0xA0101C28);
      drawTextAt(draw, ui.bodyFont, 16 * u, ImVec2(p.x + 8 * u, p.y + 4 * u), row.bot ? 0xFF8CA0AA : kGold,
                 pitRowName(row, {}).c_str());
      drawTextAt(draw, ui.smallFont, 14 * u, ImVec2(p.x + 8 * u, p.y + 24 * u), kHintText,
                 pitRowRecord(row).c_str());
      char text[32];
      std::snprintf(text, sizeof(text), "Lv %d", static_cast<int>(row.level));
      drawTextAt(draw, ui.titleFont, 22 * u, ImVec2(p.x + w - 220 * u, p.y + 8 * u), kGold, text);
      ImGui::SetCursorScreenPos(ImVec2(p.x + w - 130 * u, p.y + 8 * u));
      if (ui.button("##go", "Challenge", ImVec2(120 * u, 30 * u), true)) {
        // The difficulty is clamped to 0..2 before the challenge is sent, and sending it closes
        // the board.
        link.challenge(row.id, static_cast<unsigned>(std::clamp(shell.menus.pitDifficulty(), 0, 2)));
        shell.pit.showBoard(false);
      }
      // The cursor is moved to 50 scaled units below the row's top. The empty Dummy item then
      // advances the layout past the 46-unit band.
      ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 50 * u));
      ImGui::Dummy(ImVec2(0, 0));
      ImGui::PopID();
    }
    ImGui::EndChild();
    if (ui.button("##boardclose", "Close", ImVec2(120 * u, 28 * u), true)) shell.pit.showBoard(false);
    ImGui::PopFont();
  }
  ImGui::End();
}

}  // namespace

void drawPitStands(Shell& shell, UiContext& ui, const PitStandsFrame& frame) {
  // With no lobby link, nothing is drawn.
  if (!shell.context.objects.lobbyLink) return;
  LobbyLink& link = *shell.context.objects.lobbyLink;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  drawTitle(shell, ui, frame, draw);
  drawNameLabels(shell, ui, frame, draw);
  drawBout(shell, ui, frame, draw);
  drawKeyHelp(ui, frame.area, link.inBout, draw);
  const bool connected = shell.context.objects.serverApi && link.state == LinkState::Connected;
  if (connected) drawQueueWindow(shell, ui, frame);
  const CharacterRecord* selected = shell.menus.selectedCharacter();
  if (shell.pit.boardOpen() && selected && connected && link.myEntry == 0) drawBoard(shell, ui, frame, *selected);
}

void drawPitStands(Shell& shell, UiContext& ui, float dt, double now) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const Renderer* renderer = shell.context.objects.renderer;
  float view[16];
  float proj[16];
  float eye[3];
  float viewProj[16];
  // The renderer's size gives the aspect when its height is positive. Otherwise the viewport's
  // size is used, dividing by at least 1.
  const float aspect = renderer && renderer->height > 0
                           ? static_cast<float>(renderer->width) / static_cast<float>(renderer->height)
                           : viewport->Size.x / std::max(viewport->Size.y, 1.0f);
  cameraMatrices(shell.session.camera(), aspect, gfx::getCaps().homogeneousDepth, view, proj, eye);
  gfx::mtxMul(viewProj, view, proj);
  const PitStandsFrame frame{.now = now,
                             .dt = dt,
                             .mouseLook = shell.context.loop.mouseLook,
                             .viewProj = viewProj,
                             .area = {viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x,
                                      viewport->WorkSize.y}};
  drawPitStands(shell, ui, frame);
}

}  // namespace ve
