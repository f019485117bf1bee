// The login screen's states and requests; the drawing is in login_screen_draw.cpp.
#include "ui/hub/login_screen.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "net/server_api.hpp"
#include "net/service_requests.hpp"
#include "platform/secure_clear.hpp"
#include "ui/hub/login_screen_fields.hpp"

// The edit state's layout (with its undo store), which Dear ImGui keeps out of its headers;
// declared here as Dear ImGui declares it for itself, with the configuration imgui_internal.h sets.
namespace ImStb {
#include <imstb_textedit.h>
}

namespace ve {

namespace {

template <size_t N>
void wipe(char (&buffer)[N]) {
  secureClear(buffer, N);
}

void wipe(ImVector<char>& text) { secureClear(text.Data, static_cast<size_t>(text.Capacity)); }

// Dear ImGui keeps its own copies of the text being edited: the edit buffer, the text to revert
// to, the callback backup, the undo store (replaced text) and the copy of a field just left. A
// password, submitted or dropped, must not linger there either.
void wipeEditedText() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  ImGuiInputTextState& state = context->InputTextState;
  wipe(state.TextA);
  wipe(state.TextToRevertTo);
  wipe(state.CallbackTextBackup);
  state.TextLen = 0;
  // A zero ID below makes the next edit start the undo store afresh.
  secureClear(state.Stb, sizeof(*state.Stb));
  wipe(context->InputTextDeactivatedState.TextA);
  // Leaving the field copies the (now empty) edit buffer into the deactivated copy.
  if (context->ActiveId != 0 && context->ActiveId == state.ID) ImGui::ClearActiveID();
  state.ID = 0;
}

template <size_t N>
void copyInto(char (&buffer)[N], const std::string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The field's text; the whole `loaded` text when the field still shows it as copyInto cut it.
template <size_t N>
std::string fieldText(const char (&buffer)[N], const std::string& loaded) {
  std::string text(buffer, strnlen(buffer, N));
  return text == loaded.substr(0, N - 1) ? loaded : text;
}

}  // namespace

int32_t clampPort(int32_t port) { return std::clamp(port, 1, 65535); }

std::string savedLoginEndedText(const std::string& reason) {
  return reason.empty() ? "The saved login was not accepted. Please log in."
                        : "The saved login was not accepted (" + reason + "). Please log in.";
}

std::string savedLoginNotRenewedText(const std::string& reason) {
  return "The service could not renew the saved login now" + (reason.empty() ? "" : " (" + reason + ")") +
         ". Log in, or try again later.";
}

std::string notRememberedText(const std::string& problem) {
  return "You are logged in, but this login will not be remembered: " + problem + ".";
}

LoginScreen::~LoginScreen() { wipePasswords(); }

void LoginScreen::wipePasswords() {
  wipe(password);
  wipe(repeatPassword);
  secureClear(pendingPassword);
}

void LoginScreen::reset(std::string noticeText) {
  wipePasswords();
  wipeEditedText();
  state = kLoginNotStarted;
  ++epoch_;
  notice = std::move(noticeText);
  error.clear();
  rememberNotice.clear();
}

bool LoginScreen::formComplete() const {
  if (accountName[0] == '\0' || password[0] == '\0') return false;
  if (!createMode) return true;
  return repeatPassword[0] != '\0' && (inviteCode[0] != '\0' || !inviteRequired);
}

void LoginScreen::toggleMode() {
  createMode = !createMode;
  error.clear();
  wipe(repeatPassword);
  wipeEditedText();
}

void LoginScreen::begin(ServerApi& api) {
  state = kLoginContacting;
  error.clear();
  const uint64_t epoch = epoch_;
  api.health([this, epoch](const ApiReply& reply) {
    if (stale(epoch, reply)) return;
    if (answered2xx(reply)) inviteRequired = healthRequiresInvite(reply.body);
  });
  if (api.resume([this, epoch](const ApiReply& reply) {
        if (!stale(epoch, reply)) onResumeReply(reply);
      }))
    return;
  api.health([this, epoch](const ApiReply& reply) {
    if (!stale(epoch, reply)) onHealthDecides(reply);
  });
}

bool LoginScreen::stale(uint64_t epoch, const ApiReply& reply) const {
  // Replies of requests dropped by a server-settings change belong to a screen state that no
  // longer exists.
  return epoch != epoch_ || requestCancelled(reply);
}

void LoginScreen::onResumeReply(const ApiReply& reply) {
  if (answered2xx(reply)) {
    state = kLoginLoggedIn;
  } else if (reply.ok && reply.status < 500) {
    // Say why, once, and leave the form to the player; the client has forgotten the saved login
    // only when the answer refused it.
    error = refreshEndsSavedLogin(reply.status) ? savedLoginEndedText(reply.error)
                                                : savedLoginNotRenewedText(reply.error);
    state = kLoginForm;
  } else {
    error = reply.error;
    state = kLoginUnavailable;
  }
}

void LoginScreen::onHealthDecides(const ApiReply& reply) {
  if (reply.ok && reply.status < 500) {
    if (refused2xx(reply)) error = reply.error;
    state = kLoginForm;
  } else {
    error = reply.error;
    state = kLoginUnavailable;
  }
}

void LoginScreen::onLoginReply(const ApiReply& reply) {
  error = answered2xx(reply) ? std::string() : reply.error;
  if (!reply.notRemembered.empty()) rememberNotice = notRememberedText(reply.notRemembered);
  state = answered2xx(reply) ? kLoginLoggedIn : reply.ok ? kLoginForm : kLoginUnavailable;
}

void LoginScreen::submit(ServerApi& api) {
  error.clear();
  rememberNotice.clear();
  const std::string name(accountName, strnlen(accountName, sizeof(accountName)));
  const size_t passwordLength = strnlen(password, sizeof(password));
  if (createMode) {
    if (std::strncmp(password, repeatPassword, sizeof(password)) != 0) {
      error = "The passwords do not match";
      return;
    }
    if (passwordLength < 8) {
      error = "Use at least 8 characters for the password";
      return;
    }
    std::string requestCopy(password, passwordLength);
    secureClear(pendingPassword);
    pendingPassword.assign(password, passwordLength);
    wipe(password);
    wipe(repeatPassword);
    wipeEditedText();
    state = kLoginSubmitting;
    const std::string invite(inviteCode, strnlen(inviteCode, sizeof(inviteCode)));
    ServerApi* client = &api;
    const uint64_t epoch = epoch_;
    api.createAccount(name, requestCopy, invite, [this, client, name, epoch](const ApiReply& reply) {
      // After a reset (a new client among them) the kept client may be gone: nothing more is sent.
      if (stale(epoch, reply)) return;
      if (answered2xx(reply)) {
        wipe(inviteCode);
        createMode = false;
        client->login(name, pendingPassword, remember, [this, epoch](const ApiReply& login) {
          if (!stale(epoch, login)) onLoginReply(login);
        });
        return;
      }
      secureClear(pendingPassword);
      error = reply.error;
      state = reply.ok ? kLoginForm : kLoginUnavailable;
    });
    secureClear(requestCopy);
    return;
  }
  std::string requestCopy(password, passwordLength);
  wipePasswords();
  wipeEditedText();
  state = kLoginSubmitting;
  const uint64_t epoch = epoch_;
  api.login(name, requestCopy, remember, [this, epoch](const ApiReply& reply) {
    if (!stale(epoch, reply)) onLoginReply(reply);
  });
  secureClear(requestCopy);
}

void LoginScreen::loadSettings(const ServerConfig& config) {
  loadedFields_ = serverFieldsOf(config);
  copyInto(hostName, loadedFields_.host);
  copyInto(lanAddress, loadedFields_.lanAddress);
  webPort = loadedFields_.webPort;
  gamePort = loadedFields_.gamePort;
  settingsLoaded = true;
}

void LoginScreen::applySettings(const ServerConfig& current) {
  if (!onApplyServer) return;
  const ServerConfig edited =
      withServerFields(current, {.host = fieldText(hostName, loadedFields_.host),
                                 .webPort = webPort,
                                 .gamePort = gamePort,
                                 .lanAddress = fieldText(lanAddress, loadedFields_.lanAddress)});
  settingsOpen = false;
  settingsLoaded = false;
  onApplyServer(edited);
}

}  // namespace ve
