/*
 * Builds the Pit stands screen's view from the lobby link and draws it, returning what the player
 * clicked. pitStandsView samples the link into a PitStandsView: the title, a name tag for each
 * player whose pose could be sampled, a bout only while its snapshot is fresh, and the queue
 * content only while online and connected. pitStandsView never sets the board or canChallenge, so
 * the caller fills them in before drawing. drawPitStands paints the title, tags, bout and key help
 * onto the background draw list. It then opens the queue and board as panels whose buttons fill a
 * PitStandsActions.
 */
#include "ui/pit/pit_stands_screen.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/kit/clock_text.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/pit/board_row.hpp"
#include "ui/pit/pit_board.hpp"

namespace ve {

namespace {

using uicolour::kGold;
using uicolour::kHintText;
using uicolour::kPale;
using uicolour::kPanelFill;

// Maps a queue tone to a text colour. Plain breaks out of the switch and takes the style's current
// text colour, so it follows whatever style is active.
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
  // The colour is popped straight after the text so it does not tint the widgets drawn after it.
  ImGui::PushStyleColor(ImGuiCol_Text, toneColour(line.tone));
  ImGui::TextWrapped("%s", line.text.c_str());
  ImGui::PopStyleColor();
}

// Centres the title in the area and backs it with a band 18 u wider on each side and 14 u taller
// than the text. With u = 1, a 300-pixel title and a 1280-wide area at x 0, x is 490 and the band
// runs from 472 to 808.
void drawTitle(UiContext& ui, const std::string& title, const ScreenArea& a, ImDrawList* draw) {
  const float u = ui.scale;
  const float size = 26.0f * u;
  const ImVec2 extent = measureText(ui.titleFont, size, title.c_str());
  const float x = a.x + (a.width - extent.x) / 2.0f;
  draw->AddRectFilled(ImVec2(x - 18 * u, a.y + 10 * u), ImVec2(x + extent.x + 18 * u, a.y + 10 * u + extent.y + 14 * u),
                      kPanelFill);
  drawTextAt(draw, ui.titleFont, size, ImVec2(x, a.y + 17 * u), kGold, title.c_str());
}

void drawNameTags(UiContext& ui, const std::vector<NameTag>& tags, const PitStandsFrame& frame, ImDrawList* draw) {
  // Without a view-projection no point can be placed on screen, so every tag is skipped.
  if (!frame.viewProj) return;
  for (const NameTag& tag : tags) {
    float sx = 0.0f;
    float sy = 0.0f;
    // A tag is drawn only when nameLabelPosition returns true for its point in this area; the
    // others are skipped silently.
    if (!nameLabelPosition(frame.viewProj, tag.x, tag.y, tag.z, frame.area, sx, sy)) continue;
    drawTextCentered(draw, ui.bodyFont, 16.0f * ui.scale, ImVec2(sx, sy), kGold, tag.name.c_str());
  }
}

// Draws the bout in a panel across the middle half of the area. Each of the two columns is a
// quarter of the width less 12 u and holds a name and a health bar. A mana bar is added for the
// player's own fighter, and the bout clock goes under the panel.
void drawBout(UiContext& ui, const StandsBout& bout, const ScreenArea& a, ImDrawList* draw) {
  const float u = ui.scale;
  draw->AddRectFilled(ImVec2(a.x + a.width / 4, a.y + 56 * u), ImVec2(a.x + a.width * 3 / 4, a.y + 126 * u),
                      kPanelFill);
  const float column = a.width / 4 - 12 * u;
  const float left = a.x + a.width / 4 + 8 * u;
  for (int f = 0; f < 2; ++f) {
    // The second column starts one column width plus an 8 u gap to the right of the first.
    const float x = f == 0 ? left : left + column + 8 * u;
    const FighterState& fighter = bout.snapshot.fighters[static_cast<size_t>(f)];
    // ownSide is -1 while watching, so neither fighter is marked as the player's then.
    const bool mine = f == bout.ownSide;
    // The name is cut to its column, keeping the own fighter's tag whole.
    const char* tag = mine ? "  (you)" : "";
    const std::string label = fitText(ui.bodyFont, 16 * u, bout.names[static_cast<size_t>(f)],
                                      column - measureText(ui.bodyFont, 16 * u, tag).x) +
                              tag;
    // The offset (width/2 − 24 u)/4 equals half a column, (width/4 − 12 u)/2, so each name is
    // centred over its bar.
    drawTextCentered(draw, ui.bodyFont, 16 * u, ImVec2(x + (a.width / 2 - 24 * u) / 4, a.y + 70 * u),
                     mine ? kGold : kPale, label.c_str());
    char vital[64];
    std::snprintf(vital, sizeof(vital), "%.0f / %.0f", static_cast<double>(fighter.health),
                  static_cast<double>(fighter.maxHealth));
    // Dividing by at least 1 keeps the fraction finite when maxHealth is zero. A fighter with
    // health 30 and maxHealth 0 passes a fraction of 30.
    ui.drawVitalBar(draw, 0, ImVec2(x, a.y + 86 * u), column, fighter.health / std::max(fighter.maxHealth, 1.0f),
                    vital);
    // Only the player's own fighter gets a mana bar, and only when its maximum exceeds 1.5; a
    // maximum of 1 or 0 shows none.
    if (mine && fighter.maxMana > 1.5f) {
      std::snprintf(vital, sizeof(vital), "%.0f / %.0f", static_cast<double>(fighter.mana),
                    static_cast<double>(fighter.maxMana));
      ui.drawVitalBar(draw, 2, ImVec2(x, a.y + 104 * u), column, fighter.mana / std::max(fighter.maxMana, 1.0f),
                      vital);
    }
  }
  // The clock sits 136 u below the area's top, 10 u under the panel's bottom edge at 126 u.
  drawTextCentered(draw, ui.smallFont, 14 * u, ImVec2(a.x + a.width / 2, a.y + 136 * u), kHintText,
                   clockText(bout.snapshot.clock).c_str());
}

// Light text over the 3D stands, so it sits on a dark band like the title.
void drawKeyHelp(UiContext& ui, const ScreenArea& a, bool inBout, ImDrawList* draw) {
  const float u = ui.scale;
  // While the player fights, the bout line replaces the walking and cursor help.
  const char* text =
      inBout ? "Fight!  WASD to move, Space to jump. Your spells cast themselves."
             : "WASD to walk, Space to jump, mouse to look (Tab toggles, hold Alt for the cursor)   "
               "|   Esc: leave the Pit";
  const ImVec2 centre(a.x + a.width / 2, a.y + a.height - 18 * u);
  const ImVec2 extent = measureText(ui.smallFont, 14 * u, text);
  // The band is the measured text plus 12 u on each side and 4 u above and below. It is centred 18
  // u above the area's bottom edge.
  draw->AddRectFilled(ImVec2(centre.x - extent.x / 2 - 12 * u, centre.y - extent.y / 2 - 4 * u),
                      ImVec2(centre.x + extent.x / 2 + 12 * u, centre.y + extent.y / 2 + 4 * u), kPanelFill);
  drawTextCentered(draw, ui.smallFont, 14 * u, centre, kHintText, text);
}

// Lists the queue window's title, lines and status, then the one button that queue.action calls
// for, then the notice.
void drawQueueWindow(UiContext& ui, const PitStandsView& view, const ScreenArea& a, PitStandsActions& asked) {
  const float u = ui.scale;
  const QueueView& queue = view.queue;
  // Pivot (1, 0) pins the panel's top-right corner 12 u in from the area's right edge, and it
  // sizes itself to its content.
  if (ui.beginPanel("##pitqueue", ImVec2(a.x + a.width - 12 * u, a.y + 70 * u), ImVec2(340 * u, 0),
                    ImVec2(1.0f, 0.0f), ImGuiWindowFlags_AlwaysAutoResize)) {
    // The font push and pop both sit inside the open branch. End below is called whether or not
    // the panel opened.
    pushFontPixels(ui.bodyFont, 16 * u);
    queueLine({"Challenge queue", QueueTone::Gold});
    ImGui::Separator();
    for (const QueueLine& line : queue.lines) queueLine(line);
    ImGui::Separator();
    // pitQueueView leaves the status empty when it offers the Challenge button, so nothing is
    // printed then.
    if (!queue.status.text.empty()) queueLine(queue.status);
    if (queue.action == QueueAction::Withdraw) {
      if (ui.button("##withdraw", "Withdraw", ImVec2(140 * u, 28 * u), true)) asked.withdraw = true;
    } else if (queue.action == QueueAction::Challenge) {
      // view.canChallenge is passed as the button's enabled flag, so without a selected character
      // the board cannot be asked for.
      if (ui.button("##challenge", "Challenge...", ImVec2(160 * u, 28 * u), view.canChallenge))
        asked.openBoard = true;
      if (queue.cursorHint) queueLine({"Hold Alt or press Tab for the cursor.", QueueTone::Muted});
    }
    if (!queue.notice.text.empty()) queueLine(queue.notice);
    ImGui::PopFont();
  }
  ImGui::End();
}

// Shows the board as a 560 by 520 u panel centred in the area. At most one of the failure text,
// the waiting text or the empty-list text appears above the rows, tested in that order.
void drawBoard(UiContext& ui, const StandsBoard& board, const ScreenArea& a, PitStandsActions& asked) {
  const float u = ui.scale;
  if (ui.beginPanel("##pitboard", ImVec2(a.x + a.width / 2, a.y + a.height / 2), ImVec2(560 * u, 520 * u),
                    ImVec2(0.5f, 0.5f), 0)) {
    pushFontPixels(ui.bodyFont, 16 * u);
    ui.heading("Choose your opponent");
    const ImVec4 muted = toneColour(QueueTone::Muted);
    ImGui::TextColored(muted, "Your level %d. Your level band is listed first.", static_cast<int>(board.ownLevel));
    // A failure outranks everything else, yet the rows are still listed below, since they are the
    // list from before the failed request.
    if (!board.problem.empty()) {
      // The board asks again on its own every little while.
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextColored(toneColour(QueueTone::Warning), "%s", board.problem.c_str());
      ImGui::PopTextWrapPos();
      ImGui::TextColored(muted, "%s", "The list is asked for again shortly.");
    } else if (!board.listReceived) {
      ImGui::TextColored(muted, "%s", "Asking the server for opponents...");
    } else if (board.rows.empty()) {
      ImGui::PushTextWrapPos(0.0f);  // wrapped at the panel's edge
      ImGui::TextColored(muted, "%s", kNoOpponentsText);
      ImGui::PopTextWrapPos();
    }
    // The row list has a fixed 400 u height, so a long list scrolls inside it instead of growing
    // the panel.
    ImGui::BeginChild("##boardlist", ImVec2(0, 400 * u));
    for (size_t j = 0; j < board.rows.size(); ++j) {
      const CloneSnapshot& row = board.rows[j];
      const BoardRowTexts texts{
          .name = pitRowName(row, {}), .record = pitRowRecord(row), .build = std::nullopt};
      // A clicked row stores its id in asked.challenge. If more than one row reported a click in
      // the same frame, the last one would overwrite the others.
      if (drawBoardRow(ui, standsBoardRow(ImGui::GetContentRegionAvail().x, u), j, row,
                       inLevelBand(row, board.ownLevel), texts))
        asked.challenge = row.id;
    }
    ImGui::EndChild();
    if (ui.button("##boardclose", "Close", ImVec2(120 * u, 28 * u), true)) asked.closeBoard = true;
    ImGui::PopFont();
  }
  ImGui::End();
}

}  // namespace

// Only players whose pose samples at now get a tag, placed 2.25 above the sampled z.
PitStandsView pitStandsView(const LobbyLink& link, bool online, bool mouseLook, double now) {
  PitStandsView view;
  view.title = pitStandsTitle(online, link.state, link.players.size(), link.error);
  for (const auto& [id, player] : link.players) {
    PlayerPose pose;
    if (link.samplePlayer(player, now, pose)) view.nameTags.push_back({player.name, pose.x, pose.y, pose.z + 2.25f});
  }
  // A bout appears only when the link shows one, its snapshot is fresh at now and sampling
  // succeeds. Otherwise bout stays empty and nothing is drawn for it.
  if (BoutSnapshot snapshot; link.showBout && link.hasFreshSnapshot(now) && link.sampleBout(now, snapshot)) {
    // While in a bout any nonzero mySide maps to side 1 and zero to side 0, so ownSide is always
    // 0, 1 or -1.
    view.bout = StandsBout{.snapshot = snapshot,
                           .names = link.boutInfo.names,
                           .ownSide = link.inBout ? (link.mySide != 0 ? 1 : 0) : -1};
  }
  view.inBout = link.inBout;
  // The queue window needs both an online session and a connected link. The queue content is built
  // only then.
  view.queueShown = online && link.state == LinkState::Connected;
  if (view.queueShown) view.queue = pitQueueView(link, mouseLook);
  return view;
}

PitStandsActions drawPitStands(UiContext& ui, const PitStandsView& view, const PitStandsFrame& frame) {
  PitStandsActions asked;
  // Everything painted here sits behind every window, so the queue and board panels opened
  // afterwards stay on top of it.
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  drawTitle(ui, view.title, frame.area, draw);
  drawNameTags(ui, view.nameTags, frame, draw);
  if (view.bout) drawBout(ui, *view.bout, frame.area, draw);
  drawKeyHelp(ui, frame.area, view.inBout, draw);
  if (view.queueShown) drawQueueWindow(ui, view, frame.area, asked);
  if (view.board) drawBoard(ui, *view.board, frame.area, asked);
  return asked;
}

}  // namespace ve
