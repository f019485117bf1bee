// The stands' screens: their view made from the lobby link and the menus, and what the player
// asks on them carried out.
#include <imgui.h>

#include <utility>

#include "app/menu_flow.hpp"
#include "app/pit_flow.hpp"
#include "app/run_session.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "platform/gfx.hpp"
#include "platform/gfx_math.hpp"
#include "render/renderer.hpp"
#include "ui/pit/pit_board.hpp"

namespace ve {

PitStandsView PitFlow::standsView(float dt, double now) {
  const LobbyLink& link = *context_.objects.lobbyLink;
  const ServerApi* api = context_.objects.serverApi;
  PitStandsView view = pitStandsView(link, api != nullptr, context_.loop.mouseLook, now);
  const CharacterRecord* selected = menus_.selectedCharacter();
  view.canChallenge = selected != nullptr;
  if (boardOpen_ && selected && view.queueShown && link.myEntry == 0) {
    // The menus refresh the list only while the board is shown; the hub's Pit tab shows the same board.
    const PitBoard& board = menus_.refreshPitBoard(*selected, dt);
    view.board = StandsBoard{.rows = board.rows,
                             .ownLevel = board.ownLevel,
                             .listReceived = menus_.pitListReceived(),
                             .problem = menus_.pitListProblem()};
  }
  return view;
}

void PitFlow::carryOut(const PitStandsActions& asked) {
  LobbyLink* link = context_.objects.lobbyLink;
  if (asked.withdraw && link) link->withdrawChallenge();
  if (asked.openBoard) boardOpen_ = true;
  if (!asked.challenge.empty()) {
    challengeClone(asked.challenge);
    boardOpen_ = false;
  }
  if (asked.closeBoard) boardOpen_ = false;
}

void PitFlow::drawStands(UiContext& ui, float dt, double now) {
  if (!context_.objects.lobbyLink) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  float view[16];
  float proj[16];
  float eye[3];
  float viewProj[16];
  cameraMatrices(std::as_const(session_).camera(), frameAspect(context_.objects.renderer),
                 gfx::getCaps().homogeneousDepth, view, proj, eye);
  gfx::mtxMul(viewProj, view, proj);
  const PitStandsFrame frame{
      .viewProj = viewProj,
      .area = {viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x, viewport->WorkSize.y}};
  carryOut(drawPitStands(ui, standsView(dt, now), frame));
}

}  // namespace ve
