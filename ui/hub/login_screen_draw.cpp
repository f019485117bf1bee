// Drawing the login screen: the title, the centred panel with the form or the unavailable page,
// and the server settings panel under it.
#include <imgui.h>

#include <cmath>

#include "net/server_api.hpp"
#include "ui/hub/hub_style.hpp"
#include "ui/hub/login_screen.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

namespace {

using hubstyle::kDim;
using hubstyle::kError;
using hubstyle::kLabel;

int noBlanks(ImGuiInputTextCallbackData* data) {
  return data->EventChar == ' ' || data->EventChar == '\t' ? 1 : 0;
}

void heading(const UiContext& ui, const char* text) {
  ui.heading(text);
  ImGui::Separator();
}

}  // namespace

bool LoginScreen::draw(UiContext& ui, ServerApi& api) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float s = ui.scale;
  if (state == kLoginNotStarted) begin(api);

  ImFont* title = ui.titleFont ? ui.titleFont : ImGui::GetFont();
  ImGui::GetForegroundDrawList()->AddText(
      title, 36.0f * s,
      ImVec2(std::floor(viewport->Pos.x + 28.0f * s), std::floor(viewport->Pos.y + 18.0f * s)),
      uicolour::kGold, "Velmora's Stalwarts");

  // 520 s wide and as high as what it holds this frame (a wrapped error, the open settings), so
  // nothing is cut at its bottom and no empty panel is left under the last line.
  const ImVec2 centre(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f);
  ui.beginPanel("##login", centre, ImVec2(520.0f * s, 0.0f), ImVec2(0.5f, 0.5f), 0);
  pushFontPixels(ui.bodyFont, 16.0f * s);

  if (state == kLoginUnavailable) {
    heading(ui, "Server unavailable");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted("Velmora's Stalwarts needs the game server for your account and characters.");
    ImGui::TextColored(kDim, "%s", api.describeServer().c_str());
    if (!error.empty()) ImGui::TextColored(kError, "%s", error.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ui.button("##retry", "Retry", ImVec2(160.0f * s, 34.0f * s), true)) begin(api);
  } else {
    heading(ui, createMode ? "Create an Account" : "Log In");
    // A notice may name a file and its error, and the server a long URL.
    ImGui::PushTextWrapPos(0.0f);
    if (!notice.empty()) ImGui::TextColored(kLabel, "%s", notice.c_str());
    ImGui::TextColored(kDim, "%s", api.describeServer().c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    const bool busy = state == kLoginContacting || state == kLoginSubmitting;
    ImGui::BeginDisabled(busy);
    ImGui::TextColored(kLabel, "Account name");
    ImGui::SetNextItemWidth(-1.0f);
    const bool enterName = ImGui::InputText("##user", accountName, sizeof(accountName),
                                            ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_EnterReturnsTrue,
                                            noBlanks);
    ImGui::TextColored(kLabel, "Password");
    ImGui::SetNextItemWidth(-1.0f);
    // No undo history: it would keep typed passwords.
    const ImGuiInputTextFlags secret = ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo;
    const bool enterPassword = ImGui::InputText("##pass", password, sizeof(password),
                                                secret | ImGuiInputTextFlags_EnterReturnsTrue);
    if (createMode) {
      ImGui::TextColored(kLabel, "Repeat password");
      ImGui::SetNextItemWidth(-1.0f);
      ImGui::InputText("##pass2", repeatPassword, sizeof(repeatPassword), secret);
      if (inviteRequired) {
        ImGui::TextColored(kLabel, "Invite code");
        ImGui::SetNextItemWidth(-1.0f);
        ImGui::InputText("##invite", inviteCode, sizeof(inviteCode),
                         ImGuiInputTextFlags_CharsUppercase | ImGuiInputTextFlags_CallbackCharFilter, noBlanks);
      }
    }
    ImGui::Checkbox("Remember me on this PC", &remember);
    ImGui::TextColored(kDim, "%s",
                       remember ? "Keeps a sign-in token for 30 days. Your password is never stored."
                                : "You will need your password next time.");
    ImGui::Spacing();
    const bool complete = formComplete();
    const bool clicked =
        ui.button("##go", createMode ? "Create account" : "Log in", ImVec2(200.0f * s, 36.0f * s), complete);
    // Enter submits the log-in form only, never the create form.
    if (clicked || (complete && !createMode && (enterName || enterPassword))) submit(api);
    ImGui::SameLine();
    if (ui.button("##mode", createMode ? "Back to log in" : "New account", ImVec2(200.0f * s, 36.0f * s), true))
      toggleMode();
    ImGui::EndDisabled();
    if (state == kLoginContacting || state == kLoginSubmitting) ImGui::TextColored(kDim, "Contacting the server...");
    if (!error.empty()) {
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextColored(kError, "%s", error.c_str());
      ImGui::PopTextWrapPos();
    }
  }

  ImGui::Spacing();
  drawServerSettings(ui, api, s);
  ImGui::PopFont();
  ImGui::End();

  if (state != kLoginLoggedIn) return false;
  notice.clear();
  return true;
}

void LoginScreen::drawServerSettings(UiContext& ui, ServerApi& api, float s) {
  if (!settingsLoaded) loadSettings(api.config());
  if (!settingsOpen) {
    // A small button, with room around its label so the text keeps clear of the frame.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f * s, 5.0f * s));
    if (ImGui::Button("Server settings")) settingsOpen = true;
    ImGui::PopStyleVar();
    return;
  }
  ImGui::TextColored(kLabel, "Server");
  ImGui::SetNextItemWidth(260.0f * s);
  ImGui::InputText("Host name", hostName, sizeof(hostName));
  ImGui::SetNextItemWidth(120.0f * s);
  ImGui::InputInt("Web port", &webPort, 0, 0);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120.0f * s);
  ImGui::InputInt("Game port", &gamePort, 0, 0);
  ImGui::SetNextItemWidth(260.0f * s);
  ImGui::InputText("LAN address (optional)", lanAddress, sizeof(lanAddress));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(kDim,
                     "On the server's own network, enter its LAN address. The certificate is still checked for the "
                     "host name.");
  // The fields show the server a URL reaches; what Apply does to the URL is said.
  if (const std::string& url = api.config().url; !url.empty())
    ImGui::TextColored(kDim, "In use: %s. A new host or port changes it; a LAN address replaces it.",
                       url.c_str());
  ImGui::PopTextWrapPos();
  if (ui.button("##applysrv", "Apply", ImVec2(120.0f * s, 28.0f * s), true)) applySettings(api.config());
}

}  // namespace ve
