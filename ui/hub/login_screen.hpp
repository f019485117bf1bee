#pragma once
// The login screen: checks that the game service answers, resumes a remembered session, and
// otherwise lets the player log in or create an account; a small panel edits the server
// settings. The shell draws it while a service client exists and no session is active.
#include <cstdint>
#include <functional>
#include <string>

#include "net/server_config.hpp"
#include "ui/hub/login_screen_fields.hpp"

namespace ve {

class ServerApi;
struct ApiReply;
struct UiContext;

enum LoginState : int32_t {
  kLoginNotStarted = 0,
  kLoginContacting = 1,
  kLoginForm = 2,
  kLoginSubmitting = 3,
  kLoginUnavailable = 4,
  kLoginLoggedIn = 5,
};

struct LoginScreen {
  std::function<void(const ServerConfig&)> onApplyServer;  // set by the shell
  int32_t state = kLoginNotStarted;
  char accountName[32] = {};
  char password[129] = {};
  char repeatPassword[129] = {};
  char inviteCode[40] = {};
  char hostName[128] = {};
  char lanAddress[64] = {};
  int32_t webPort = 0;
  int32_t gamePort = 0;
  bool remember = false;
  bool createMode = false;
  bool settingsOpen = false;
  bool settingsLoaded = false;
  bool inviteRequired = true;
  std::string notice;
  std::string error;
  std::string pendingPassword;  // between account creation and the automatic log-in
  // After a log-in with "Remember me" whose saved login could not be written: that it will not be
  // remembered, and why, for the screen the player moves on to. Emptied by the next submit or reset.
  std::string rememberNotice;

  LoginScreen() = default;
  LoginScreen(const LoginScreen&) = delete;  // reply handlers hold its address
  LoginScreen& operator=(const LoginScreen&) = delete;
  ~LoginScreen();

  // Back to the start with a notice; passwords wiped; the name and choices kept.
  void reset(std::string noticeText);
  // One frame; true when logged in at its end (the notice is then emptied).
  bool draw(UiContext& ui, ServerApi& api);
  void begin(ServerApi& api);
  void submit(ServerApi& api);
  void drawServerSettings(UiContext& ui, ServerApi& api, float s);

  // The form has what submit needs.
  bool formComplete() const;
  // "New account" / "Back to log in".
  void toggleMode();
  // The settings fields filled from the client's configuration (once, until the next Apply): the
  // server it reaches (serverFieldsOf).
  void loadSettings(const ServerConfig& config);
  // Apply: the client's configuration with the edited fields (withServerFields), handed to
  // `onApplyServer`; nothing without a callback. A text too long for its field was loaded cut:
  // left as it showed, it counts as the whole text it was loaded from.
  void applySettings(const ServerConfig& current);

 private:
  // Replies of requests sent before the last reset (or cancelled by a new client) are ignored.
  bool stale(uint64_t epoch, const ApiReply& reply) const;
  void wipePasswords();
  void onResumeReply(const ApiReply& reply);
  void onHealthDecides(const ApiReply& reply);
  void onLoginReply(const ApiReply& reply);

  uint64_t epoch_ = 0;
  ServerFields loadedFields_;  // as loadSettings had them, before the fields' cut
};

// A port as the settings file takes it: into 1..65535.
int32_t clampPort(int32_t port);

// The error shown when resuming the saved login was answered but did not log in (the client then
// forgets it), with the reply's reason when it has one.
std::string savedLoginEndedText(const std::string& reason);
// The same when the answer says nothing of the saved login itself (a 429, a proxy's 404): it is
// kept, and a later start tries it again.
std::string savedLoginNotRenewedText(const std::string& reason);
// The remember notice for a log-in whose saved login could not be written, for `problem`.
std::string notRememberedText(const std::string& problem);

}  // namespace ve
