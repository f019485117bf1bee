/*
 * Drives one frame of the character creation screen. It maps the current tab onto a page, hides
 * the other pages' panels and whichever of Prev, Next or Finish does not apply, colours the tab
 * buttons, lets the page draw itself, and then handles the shared buttons. The tab helpers keep
 * every tab value in 0..5 and route around tab 4, which has no page. The help window draws over
 * the layout while helpOpen is set, and Finish reports success only after acceptCharacterName
 * passes.
 */
#include "ui/characters/char_creation_screen.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include <imgui.h>

#include "ui/characters/char_appearance_page.hpp"
#include "ui/characters/char_heritage_page.hpp"
#include "ui/characters/char_skills_page.hpp"
#include "ui/characters/char_summary_page.hpp"
#include "ui/legacy/legacy_screen.hpp"
#include "ui/legacy/legacy_style.hpp"
#include "ui/characters/name_rules.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

namespace {
// One help string id per tab, indexed by creationHelpId after clamping.
constexpr uint32_t kHelpIds[kCreationTabCount] = {0x080E6375, 0x0236C7EF, 0x01706653,
                                                  0x029124C3, 0x0EC3FDAE, 0x03C0369F};
}  // namespace

int32_t previousCreationTab(int32_t tab) {
  // From 5 the step goes to 3, skipping 4; from 0 the result -1 is clamped back to 0.
  return std::clamp(tab == 5 ? 3 : tab - 1, 0, kCreationTabCount - 1);
}

// From 3 the step goes to 5; from 5 the value 6 clamps back to 5, so Next on the summary stays
// put.
int32_t nextCreationTab(int32_t tab) { return std::clamp(tab == 3 ? 5 : tab + 1, 0, kCreationTabCount - 1); }

int32_t creationPageOf(int32_t tab) {
  // Out-of-range tabs clamp first, so 9 becomes 5 and -2 becomes 0.
  const int32_t page = std::clamp(tab, 0, kCreationTabCount - 1);
  return page == kCreationTabWithoutPage ? 5 : page;
}

uint32_t creationHelpId(int32_t tab) { return kHelpIds[std::clamp(tab, 0, kCreationTabCount - 1)]; }

std::string creationHelpText(const std::string& stored) {
  if (stored.empty()) return "No help is available for this screen.";
  return withNewlines(stored);
}

bool acceptCharacterName(CharGenState& state) {
  // The message is overwritten on every call, so a passing name also clears an earlier failure.
  state.message = characterNameProblem(state.nameText());
  return state.message.empty();
}

namespace {

constexpr uint32_t kFirstPagePanel = 0x100003D1;
constexpr uint32_t kFirstTabButton = 0x100003EF;
constexpr uint32_t kPrevButton = 0x100003C6;
constexpr uint32_t kNextButton = 0x100003C7;
constexpr uint32_t kFinishButton = 0x100003C8;
constexpr uint32_t kHelpButton = 0x100003C9;
constexpr uint32_t kExitButton = 0x100003CA;
constexpr uint32_t kRandomButton = 0x100003CB;

// Centred on the point (400, 280) of the layout through a 0.5 pivot. The window is fixed at 460
// scaled units wide and grows to fit the text's height.
void drawHelpWindow(CharGenState& state, const CharScreenData& data) {
  const UiScreenState& screen = state.screen;
  const float s = screen.scale;
  const float ui = data.ui->scale;
  const std::string text = creationHelpText(data.catalog->text(creationHelpId(state.tab)));
  ImGui::SetNextWindowPos({screen.originX + 400 * s, screen.originY + 280 * s}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSizeConstraints({460 * s, 0.0f}, {460 * s, FLT_MAX});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {14 * ui, 12 * ui});
  const bool visible = ImGui::Begin(
      "##createhelp", nullptr,
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground |
          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
  ImGui::PopStyleVar();
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  // The panel is painted even when Begin reports the window not visible, because the window draws
  // no background of its own.
  data.ui->drawPanel(ImGui::GetWindowDrawList(), pos, {pos.x + size.x, pos.y + size.y}, uicolour::kPanelFill);
  if (visible) {
    pushFontPixels(data.ui->bodyFont, data.ui->bodySize * s);
    ImGui::TextColored(uicolour::kLabel, "Help");
    ImGui::Separator();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 430 * s);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (data.ui->button("##helpclose", "Close", {110 * s, 28 * s}, true)) state.helpOpen = false;
    // Pops only the font pushed inside this branch; End must run whatever Begin returned.
    ImGui::PopFont();
  }
  ImGui::End();
}

}  // namespace

int32_t drawCharacterCreation(CharGenState& state, const CharScreenData& data, bool busy) {
  const UiElement* root = data.catalog ? data.catalog->layout(kCreationLayoutId) : nullptr;
  // Returns kCreationNothing without opening a window when the catalog or the layout is missing.
  if (!root) return kCreationNothing;
  beginLegacyScreen("##accreate");
  UiScreenState& screen = state.screen;
  screen.beginFrame(data);
  // Cleared each frame, so a page that shows no preview leaves it all zero.
  state.previewRect = {};
  // Tab 4 has no page; a start option that asks for it gets the summary.
  state.tab = creationPageOf(state.tab);
  ImDrawList* drawList = ImGui::GetWindowDrawList();

  // These entries are made before the page paints, so its drawChildren call honours them.
  for (int32_t t = 0; t < kCreationTabCount; ++t)
    if (t != state.tab) screen.hidden.insert(uiKey(0, kFirstPagePanel + static_cast<uint32_t>(t)));
  if (state.tab == 0) screen.hidden.insert(uiKey(0, kPrevButton));
  if (state.tab == 5) screen.hidden.insert(uiKey(0, kNextButton));
  else screen.hidden.insert(uiKey(0, kFinishButton));
  for (int32_t i = 0; i < kCreationTabCount; ++i)
    screen.colourOverrides[uiKey(0, kFirstTabButton + static_cast<uint32_t>(i))] =
        i == state.tab ? legacycolour::kCurrentTab : legacycolour::kOtherTab;
  // Set after the loop, so tab 4 always has its own colour.
  screen.colourOverrides[uiKey(0, kFirstTabButton + kCreationTabWithoutPage)] = legacycolour::kTabWithoutPage;
  screen.colourOverrides[uiKey(0, kFinishButton)] = legacycolour::kFinish;

  switch (state.tab) {
    case 0: drawHeritageTab(state, data, drawList); break;
    case 1: state.drawProfessionTab(data, drawList); break;
    case 2: drawSkillsPanel(state, data, drawList); break;
    case 3: state.drawAppearanceTab(data, drawList); break;
    default: drawSummaryTab(state, data, drawList); break;
  }

  for (int32_t i = 0; i < kCreationTabCount; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "##tab%d", i);
    // While busy, only the Help button stays usable.
    const bool enabled = !busy && i != kCreationTabWithoutPage;
    if (legacyButton(id, uiKey(0, kFirstTabButton + static_cast<uint32_t>(i)), screen, enabled, i == state.tab))
      state.tab = i;
  }
  if (legacyButton("##prev", uiKey(0, kPrevButton), screen, !busy, false)) state.tab = previousCreationTab(state.tab);
  if (legacyButton("##next", uiKey(0, kNextButton), screen, !busy, false)) state.tab = nextCreationTab(state.tab);
  int32_t result = kCreationNothing;
  if (legacyButton("##exit", uiKey(0, kExitButton), screen, !busy, false)) result = kCreationExit;
  if (legacyButton("##random", uiKey(0, kRandomButton), screen, !busy, false)) state.randomize(data);
  if (legacyButton("##help", uiKey(0, kHelpButton), screen, true, state.helpOpen)) state.helpOpen = !state.helpOpen;
  if (state.helpOpen) drawHelpWindow(state, data);
  // The name check runs only when Finish fires. A failure leaves message set and the result stays
  // kCreationNothing.
  if (legacyButton("##finish", uiKey(0, kFinishButton), screen, !busy, false) && acceptCharacterName(state))
    result = kCreationFinish;
  if (busy) {
    const LegacyTextContext text{&data, drawList, &screen};
    drawLegacyText(text, legacyfont::kSmall,
                   {screen.originX + 250 * screen.scale, screen.originY + 578 * screen.scale},
                   legacycolour::kText, "Contacting the server...");
  }
  ImGui::End();
  return result;
}

}  // namespace ve
