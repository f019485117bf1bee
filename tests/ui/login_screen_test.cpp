// The login screen's states and requests against the loopback game service.
#include "ui/hub/login_screen.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <memory>
#include <optional>

#include "net/server_api.hpp"
#include "platform/file_io.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using test::TestService;

// Copies text into a fixed char field the way typing would fill it. snprintf with the field's size
// N writes at most N-1 bytes plus a terminator, so an over-long text is cut instead of
// overflowing.
template <size_t N>
void put(char (&buffer)[N], const char* text) {
  std::snprintf(buffer, N, "%s", text);
}

// Checks every byte of the field, not only up to the first zero. This proves a password was wiped
// in full, not just emptied by a leading terminator.
template <size_t N>
bool allZero(const char (&buffer)[N]) {
  for (char c : buffer)
    if (c != 0) return false;
  return true;
}

class LoginScreenTest : public ::testing::Test {
 protected:
  // Each client keeps its save folder at the same "save" path in the fixture's temp folder. A
  // second client on the same service therefore finds what an earlier one saved there, which the
  // resume tests rely on.
  std::unique_ptr<ServerApi> makeApi(TestService& service) {
    const ServerConfig config = test::configFor(service);
    return std::make_unique<ServerApi>(config, folder / "save", test::trustingTransport(config, service));
  }

  // Pumps until the screen leaves the contacting and submitting states.
  void settle(ServerApi& api, LoginScreen& screen) {
    // A failing ASSERT here only returns from settle, so callers go on to check the state
    // themselves.
    ASSERT_TRUE(test::pumpUntil(api, [&] {
      // The condition is tested between pumps. Pumping stops as soon as the screen rests in any
      // state other than these two waiting ones.
      return screen.state != kLoginContacting && screen.state != kLoginSubmitting;
    }));
  }

  // Opens the form and submits ann's login, remembered.
  void submitRemembered(ServerApi& api, LoginScreen& screen) {
    // begin starts the health checks. The form must be reached before its fields are filled and
    // submitted.
    screen.begin(api);
    settle(api, screen);
    put(screen.accountName, "ann");
    put(screen.password, "password1");
    screen.remember = true;
    screen.submit(api);
    settle(api, screen);
  }

  // ann's remembered login on `service`, saved for the next client as a new start finds it.
  void saveRememberedLogin(TestService& service) {
    // The client and screen end with this method, so only what was written to the save folder
    // reaches the next client.
    auto api = makeApi(service);
    LoginScreen screen;
    submitRemembered(*api, screen);
    ASSERT_EQ(screen.state, kLoginLoggedIn);
  }

  // Lists each request the service saw as "METHOD target", in order, so a test can compare the
  // exact sequence.
  std::vector<std::string> targets(const TestService& service) const {
    std::vector<std::string> list;
    for (const auto& r : service.requests()) list.push_back(r.method + " " + r.target);
    return list;
  }

  test::TempFolder folder;
  // Members are built in declaration order, so folder exists before configHome takes a path inside
  // it.
  test::ConfigHomeScope configHome{folder / "config"};
};

TEST_F(LoginScreenTest, WithNothingRememberedTwoHealthChecksAndTheForm) {
  TestService service;
  auto api = makeApi(service);
  LoginScreen screen;
  screen.begin(*api);
  EXPECT_EQ(screen.state, kLoginContacting);
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginForm);
  // With no saved login, only health checks are sent: no refresh is tried.
  EXPECT_EQ(targets(service), (std::vector<std::string>{"GET /v1/health", "GET /v1/health"}));
  EXPECT_FALSE(screen.inviteRequired);
}

// The flag is cleared only by the exact text "inviteRequired":false. A space after the colon, a
// missing key or a true value all leave an invite required.
TEST_F(LoginScreenTest, InviteCheckIsAPlainSubstringSearch) {
  struct Case {
    const char* body;
    bool required;
  } cases[] = {
      {R"({"ok":true,"inviteRequired":false})", false},
      {R"({"ok":true,"inviteRequired": false})", true},
      {R"({"ok":true})", true},
      {R"({"inviteRequired":true})", true},
  };
  for (const Case& c : cases) {
    TestService service;
    auto api = makeApi(service);
    LoginScreen screen;
    // Starting from the opposite value proves that the screen set the flag, not that it kept it.
    screen.inviteRequired = !c.required;
    service.forceReply("GET", "/v1/health", 200, c.body);
    screen.begin(*api);
    settle(*api, screen);
    // The second health reply can arrive after the state has settled. Wait until the service has
    // seen both requests, then pump once more to deliver it.
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return service.requests().size() == 2; }));
    api->pump();
    EXPECT_EQ(screen.inviteRequired, c.required) << c.body;
  }
}

TEST_F(LoginScreenTest, UnavailableServiceAndRetry) {
  TestService service;
  auto api = makeApi(service);
  LoginScreen screen;
  service.forceReply("GET", "/v1/health", 503, R"({"error":"maintenance"})", 2);
  screen.begin(*api);
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginUnavailable);
  // The shown error is the reply body's "error" text.
  EXPECT_EQ(screen.error, "maintenance");
  screen.begin(*api);  // Retry
  // A retry clears the old error at once, before any reply comes back.
  EXPECT_TRUE(screen.error.empty());
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginForm);

  // A default config with a transport that refuses every connection. The error names the host it
  // tried, here localhost.
  ServerApi unreachable(ServerConfig{}, folder / "other", test::refusingTransport());
  LoginScreen offline;
  offline.begin(unreachable);
  settle(unreachable, offline);
  EXPECT_EQ(offline.state, kLoginUnavailable);
  EXPECT_EQ(offline.error, "cannot reach localhost: refused");
}

TEST_F(LoginScreenTest, LogInWipesThePasswordAndReportsRefusals) {
  TestService service;
  service.addAccount("ann", "password1");
  auto api = makeApi(service);
  LoginScreen screen;
  screen.begin(*api);
  settle(*api, screen);
  put(screen.accountName, "ann");
  put(screen.password, "wrong-one");
  // In login mode, a name and a password are enough to complete the form.
  ASSERT_TRUE(screen.formComplete());
  screen.submit(*api);
  EXPECT_EQ(screen.state, kLoginSubmitting);
  // submit wipes the typed password as it sends it, before any reply arrives.
  EXPECT_TRUE(allZero(screen.password));
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginForm);
  EXPECT_FALSE(screen.error.empty());
  // A refused login returns to the form with an error and keeps the account name for the next try.
  EXPECT_STREQ(screen.accountName, "ann");

  put(screen.password, "password1");
  screen.submit(*api);
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginLoggedIn);
  EXPECT_TRUE(screen.error.empty());
  EXPECT_TRUE(api->hasToken());
}

TEST_F(LoginScreenTest, CreateChecksLocallyThenLogsInByItself) {
  test::TestServiceOptions options;
  options.inviteRequired = true;
  options.inviteCode = "OPEN";
  TestService service(options);
  auto api = makeApi(service);
  LoginScreen screen;
  screen.begin(*api);
  settle(*api, screen);
  // Wait for the second health reply so inviteRequired reflects this service, which requires an
  // invite.
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return service.requests().size() == 2; }));
  api->pump();
  EXPECT_TRUE(screen.inviteRequired);
  screen.toggleMode();
  ASSERT_TRUE(screen.createMode);
  put(screen.accountName, "bea");
  put(screen.password, "short12");
  put(screen.repeatPassword, "short13");
  // The passwords differ here, yet only the empty invite makes the form incomplete: matching is
  // checked at submit.
  EXPECT_FALSE(screen.formComplete()) << "the invite is missing";
  put(screen.inviteCode, "OPEN");
  EXPECT_TRUE(screen.formComplete());
  // With the log cleared, the empty log checked below proves the local refusals sent nothing.
  service.clearRequests();

  screen.submit(*api);
  // "short12" is 7 characters and too short as well, but the mismatch is reported first.
  EXPECT_EQ(screen.error, "The passwords do not match");  // before the length rule
  put(screen.repeatPassword, "short12");
  screen.submit(*api);
  EXPECT_EQ(screen.error, "Use at least 8 characters for the password");
  EXPECT_EQ(screen.state, kLoginForm);
  // Both refusals happen on the client, and the state never leaves the form.
  EXPECT_TRUE(service.requests().empty());

  // A refused invite drops the kept password at once.
  put(screen.password, "longer-one");
  put(screen.repeatPassword, "longer-one");
  put(screen.inviteCode, "WRONG");
  screen.submit(*api);
  // The password is kept while the account is created so the screen can log in by itself
  // afterwards.
  EXPECT_EQ(screen.pendingPassword, "longer-one");
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginForm);
  EXPECT_TRUE(screen.pendingPassword.empty());
  EXPECT_FALSE(screen.error.empty());

  put(screen.password, "longer-one");
  put(screen.repeatPassword, "longer-one");
  put(screen.inviteCode, "OPEN");
  screen.submit(*api);
  // Both password fields are wiped on submit. Only the kept copy remains until the login that
  // follows.
  EXPECT_TRUE(allZero(screen.password));
  EXPECT_TRUE(allZero(screen.repeatPassword));
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginLoggedIn);
  // After creating and logging in, the screen leaves create mode, clears the invite and drops the
  // kept password.
  EXPECT_FALSE(screen.createMode);
  EXPECT_TRUE(allZero(screen.inviteCode));
  EXPECT_TRUE(screen.pendingPassword.empty());
  EXPECT_EQ(api->username(), "bea");
}

TEST_F(LoginScreenTest, ARememberedLoginResumesWithoutAsking) {
  TestService service;
  service.addAccount("ann", "password1");
  saveRememberedLogin(service);
  auto api = makeApi(service);
  LoginScreen screen;
  // Only the new client's requests remain in the log.
  service.clearRequests();
  screen.begin(*api);
  settle(*api, screen);
  EXPECT_EQ(screen.state, kLoginLoggedIn);
  // A saved login resumes with one health check and a refresh, never a login request.
  EXPECT_EQ(targets(service), (std::vector<std::string>{"GET /v1/health", "POST /v1/refresh"}));

  // A refused resume shows the form.
  service.dropRefreshTokens();
  // The service no longer accepts the saved refresh token, so the resume is refused.
  auto later = makeApi(service);
  LoginScreen again;
  again.begin(*later);
  settle(*later, again);
  EXPECT_EQ(again.state, kLoginForm);
}

// A reply refused for its shape came from a service that answered: the form stays, with the
// refusal's text, instead of the unavailable state.
TEST_F(LoginScreenTest, ARefusedReplyIsShownWithItsTextNotAsAnOutage) {
  // 100 '[' then 100 ']' nest correctly but go 100 levels deep, over the 64-level limit named in
  // the expected text.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const auto refusedText = [](const char* request) {
    return std::string(request) +
           ": the service's reply was refused (nested deeper than 64 levels); the service or something between "
           "it and the game is broken";
  };
  TestService service;
  service.addAccount("ann", "password1");
  {
    auto api = makeApi(service);
    LoginScreen screen;
    service.forceReply("POST", "/v1/login", 200, deep);
    submitRemembered(*api, screen);
    EXPECT_EQ(screen.state, kLoginForm);
    EXPECT_EQ(screen.error, refusedText("POST /v1/login"));
    // The refused reply gives no token, even though it came with status 200.
    EXPECT_FALSE(api->hasToken());
    put(screen.password, "password1");
    // This submit gets the service's normal reply, logs in and saves ann's login for the resume
    // below.
    screen.submit(*api);
    settle(*api, screen);
    ASSERT_EQ(screen.state, kLoginLoggedIn);
  }
  // The remembered login's resume, then the health check deciding without one.
  service.forceReply("POST", "/v1/refresh", 200, deep);
  auto api = makeApi(service);
  LoginScreen resumed;
  resumed.begin(*api);
  settle(*api, resumed);
  EXPECT_EQ(resumed.state, kLoginForm);
  // A refused resume's text is wrapped by savedLoginEndedText to tell the player the saved login
  // is over.
  EXPECT_EQ(resumed.error, savedLoginEndedText(refusedText("POST /v1/refresh")));

  test::TempFolder elsewhere;
  service.forceReply("GET", "/v1/health", 200, deep, 2);
  const ServerConfig config = test::configFor(service);
  // A client on another folder has no saved login, so the health check alone decides. Its forced
  // reply covers both checks.
  ServerApi fresh(config, elsewhere.path(), test::trustingTransport(config, service));
  LoginScreen checked;
  checked.begin(fresh);
  settle(fresh, checked);
  EXPECT_EQ(checked.state, kLoginForm);
  EXPECT_EQ(checked.error, refusedText("GET /v1/health"));
}

// A saved login that the service answers without renewing it leaves the form to the player with
// why, once. Only an answer that refuses the token ends it; after any other the next start (a new
// client on the same save folder) resumes with it.
TEST_F(LoginScreenTest, ASavedLoginNotRenewedSaysWhyAndEndsOnlyWhenRefused) {
  struct Case {
    int status;
    const char* body;
    std::string error;
    // ends is whether the refusal deletes the saved login.
    bool ends;
  };
  const Case cases[] = {
      {200, R"({"error":"broken"})",
       "The saved login was not accepted (POST /v1/refresh: the service's reply holds no token). "
       "Please log in.",
       true},
      {400, R"({"error":"malformed"})", "The saved login was not accepted (malformed). Please log in.", true},
      {401, R"({"error":"expired"})", "The saved login was not accepted (expired). Please log in.", true},
      {403, R"({"error":""})", "The saved login was not accepted. Please log in.", true},
      {429, "",
       "The service could not renew the saved login now (server error 429). Log in, or try again later.",
       false},
      {408, R"({"error":"request timeout"})",
       "The service could not renew the saved login now (request timeout). Log in, or try again later.",
       false},
      {404, "",
       "The service could not renew the saved login now (server error 404). Log in, or try again later.",
       false},
      {302, "",
       "The service could not renew the saved login now (POST /v1/refresh: the service answered 302 without "
       "saying where to, which the game does not follow). Log in, or try again later.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestService service;
    service.addAccount("ann", "password1");
    saveRememberedLogin(service);
    service.clearRequests();
    // The status decides: 200 without a token, 400, 401 and 403 end the saved login. 429, 408, 404
    // and 302 only say the renewal failed now.
    service.forceReply("POST", "/v1/refresh", c.status, c.body);
    {
      auto api = makeApi(service);
      LoginScreen screen;
      screen.begin(*api);
      settle(*api, screen);
      EXPECT_EQ(screen.state, kLoginForm) << c.body;
      EXPECT_EQ(screen.error, c.error);
      EXPECT_EQ(targets(service), (std::vector<std::string>{"GET /v1/health", "POST /v1/refresh"}));
      // The saved login's file is gone exactly in the cases that end it.
      EXPECT_EQ(nothingAt(folder / "save" / "session.json"), c.ends);
    }
    auto next = makeApi(service);
    LoginScreen screen;
    screen.begin(*next);
    settle(*next, screen);
    EXPECT_EQ(screen.state, c.ends ? kLoginForm : kLoginLoggedIn);
    // The forced reply is used up, so the message was shown once. A kept login now resumes, and an
    // ended one shows the plain form.
    EXPECT_EQ(screen.error, "");
  }
}

// "Remember me" on a save folder that cannot take the saved login: the player is logged in and
// told that the login will not be remembered, and why.
TEST_F(LoginScreenTest, ARememberedLoginThatCannotBeSavedSaysItWillNotBeRemembered) {
  TestService service;
  service.addAccount("ann", "password1");
  // A plain file where the save folder's parent belongs makes creating that folder fail with "Not
  // a directory".
  folder.write("blocker", "a file where the save folder belongs");
  const ServerConfig config = test::configFor(service);
  ServerApi blocked(config, folder / "blocker" / "save", test::trustingTransport(config, service));
  LoginScreen screen;
  submitRemembered(blocked, screen);
  EXPECT_EQ(screen.state, kLoginLoggedIn);
  // The login itself succeeded, so there is no error. The reason goes only into rememberNotice.
  EXPECT_EQ(screen.error, "");
  EXPECT_EQ(screen.rememberNotice,
            "You are logged in, but this login will not be remembered: cannot make the "
            "folder " +
                (folder / "blocker" / "save").string() + ": Not a directory.");
  screen.reset({});
  // reset clears the notice along with the rest of the login.
  EXPECT_EQ(screen.rememberNotice, "");

  // Where it can be saved, nothing is said.
  auto api = makeApi(service);
  LoginScreen saved;
  submitRemembered(*api, saved);
  EXPECT_EQ(saved.state, kLoginLoggedIn);
  EXPECT_EQ(saved.rememberNotice, "");
}

TEST_F(LoginScreenTest, ModeSwitchAndReset) {
  LoginScreen screen;
  put(screen.accountName, "ann");
  put(screen.password, "secret-1");
  put(screen.repeatPassword, "secret-2");
  screen.error = "old";
  screen.toggleMode();
  EXPECT_TRUE(screen.createMode);
  // Switching modes clears the error and the repeated password but keeps the account name and
  // password.
  EXPECT_TRUE(screen.error.empty());
  EXPECT_TRUE(allZero(screen.repeatPassword));
  EXPECT_STREQ(screen.password, "secret-1");
  EXPECT_STREQ(screen.accountName, "ann");

  screen.state = kLoginLoggedIn;
  screen.pendingPassword = "kept";
  screen.remember = true;
  screen.reset("You have logged out.");
  // reset returns to the start and wipes the password and the kept copy. The name, mode and
  // remember choice stay.
  EXPECT_EQ(screen.state, kLoginNotStarted);
  EXPECT_EQ(screen.notice, "You have logged out.");
  EXPECT_TRUE(allZero(screen.password));
  EXPECT_TRUE(screen.pendingPassword.empty());
  EXPECT_STREQ(screen.accountName, "ann");
  EXPECT_TRUE(screen.createMode);
  EXPECT_TRUE(screen.remember);
}

TEST_F(LoginScreenTest, ApplyClampsPortsAndKeepsTheRest) {
  LoginScreen screen;
  ServerConfig current;
  current.host = "old.example";
  current.url = "https://127.0.0.1:9";
  current.lanFallback = "127.0.0.9";
  current.timeoutMs = 1234;
  screen.loadSettings(current);
  // loadSettings shows the server the URL names, not the settings' own host.
  EXPECT_STREQ(screen.hostName, "127.0.0.1") << "the server in use: the URL's";
  EXPECT_EQ(screen.webPort, 9);
  EXPECT_TRUE(screen.settingsLoaded);
  // Without onApplyServer, apply returns early and the fields stay loaded.
  screen.applySettings(current);  // no callback: nothing happens
  EXPECT_TRUE(screen.settingsLoaded);

  std::optional<ServerConfig> applied;
  screen.onApplyServer = [&](const ServerConfig& c) { applied = c; };
  put(screen.hostName, "new.example");
  // A LAN address drops the URL, so each applied config below has no URL.
  put(screen.lanAddress, "127.0.0.5");
  struct Case {
    int32_t web, game, webSaved, gameSaved;
  } cases[] = {{0, 70000, 1, 65535}, {-5, 1, 1, 1}, {443, 9001, 443, 9001}};
  for (const Case& c : cases) {
    screen.webPort = c.web;
    screen.gamePort = c.game;
    screen.settingsOpen = true;
    screen.applySettings(current);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->webPort, c.webSaved);
    EXPECT_EQ(applied->gamePort, c.gameSaved);
    EXPECT_EQ(applied->host, "new.example");
    EXPECT_EQ(applied->lanAddress, "127.0.0.5");
    EXPECT_TRUE(applied->url.empty());
    EXPECT_EQ(applied->lanFallback, "127.0.0.9");
    EXPECT_EQ(applied->timeoutMs, 1234);
    // Applying closes the settings and marks the fields to be loaded again next time.
    EXPECT_FALSE(screen.settingsOpen);
    EXPECT_FALSE(screen.settingsLoaded);
  }
}

// A host longer than its field (127 bytes) showed cut, and an unchanged Apply then dropped the
// URL for the cut host. Left as loaded, a field counts as the whole text; a field edited, its own.
TEST_F(LoginScreenTest, TextsLongerThanTheirFieldsAppliedUnchangedStayWhole) {
  // 150 'h' plus ".example" makes 158 bytes, more than the 127 the host field holds.
  const std::string longHost = std::string(150, 'h') + ".example";
  const std::string longLan = "127.0.0.1" + std::string(80, '0');
  ServerConfig withUrl;
  withUrl.url = "http://" + longHost + ":8080/api";
  ServerConfig withoutUrl;
  withoutUrl.host = longHost;
  withoutUrl.lanAddress = longLan;
  std::optional<ServerConfig> applied;
  LoginScreen screen;
  screen.onApplyServer = [&](const ServerConfig& c) { applied = c; };
  for (const ServerConfig& current : {withUrl, withoutUrl}) {
    SCOPED_TRACE(current.url);
    screen.loadSettings(current);
    ASSERT_EQ(std::strlen(screen.hostName), sizeof(screen.hostName) - 1) << "the field shows the host cut";
    screen.applySettings(current);
    ASSERT_TRUE(applied);
    // Fields left as loaded count as the whole texts, so the URL, host and LAN address come back
    // unchanged.
    EXPECT_EQ(applied->url, current.url);
    EXPECT_EQ(applied->host, current.host);
    EXPECT_EQ(applied->lanAddress, current.lanAddress);
  }
  screen.loadSettings(withUrl);
  put(screen.hostName, "127.0.0.1");
  screen.applySettings(withUrl);
  // An edited host is taken as typed and put into the URL with its port and path.
  EXPECT_EQ(applied->url, "http://127.0.0.1:8080/api");
  screen.loadSettings(withoutUrl);
  put(screen.hostName, "127.0.0.1");
  screen.lanAddress[9] = '\0';
  screen.applySettings(withoutUrl);
  EXPECT_EQ(applied->host, "127.0.0.1");
  EXPECT_EQ(applied->lanAddress, "127.0.0.1");
}

TEST_F(LoginScreenTest, RepliesFromBeforeAResetOrACancelledClientAreIgnored) {
  TestService service;
  service.addAccount("ann", "password1");
  auto api = makeApi(service);
  LoginScreen screen;
  screen.begin(*api);
  settle(*api, screen);
  put(screen.accountName, "ann");
  put(screen.password, "password1");
  // The delay keeps the login unanswered when the client is replaced.
  service.setReplyDelayMs(300);
  screen.submit(*api);
  // The settings change: queued requests come back cancelled on the next client.
  std::vector<Completion> left = api->takeUndelivered();
  screen.reset("Server settings saved.");
  api.reset();
  service.setReplyDelayMs(0);
  api = makeApi(service);
  api->adoptReplies(std::move(left));
  api->pump();
  // The cancelled login reply reaches a reset screen, which ignores it. The state, error and
  // notice stay as reset made them.
  EXPECT_EQ(screen.state, kLoginNotStarted);
  EXPECT_TRUE(screen.error.empty());
  EXPECT_EQ(screen.notice, "Server settings saved.");
}

TEST_F(LoginScreenTest, SubmittingWipesDearImGuisCopyOfTheEditedText) {
  ImGuiContext* context = ImGui::CreateContext();
  // Fills Dear ImGui's shared text-edit state as if the password field had been edited: the text,
  // its revert copy and its length.
  ImGuiInputTextState& state = context->InputTextState;
  state.TextA.resize(129);
  std::memcpy(state.TextA.Data, "password1", 10);
  state.TextToRevertTo.resize(16);
  std::memcpy(state.TextToRevertTo.Data, "password", 9);
  state.TextLen = 9;
  TestService service;
  service.addAccount("ann", "password1");
  auto api = makeApi(service);
  LoginScreen screen;
  put(screen.accountName, "ann");
  put(screen.password, "password1");
  screen.submit(*api);
  // submit zeroes both copies over their whole capacity and sets the length to 0.
  for (int i = 0; i < state.TextA.Capacity; ++i) EXPECT_EQ(state.TextA.Data[i], 0) << i;
  for (int i = 0; i < state.TextToRevertTo.Capacity; ++i) EXPECT_EQ(state.TextToRevertTo.Data[i], 0) << i;
  EXPECT_EQ(state.TextLen, 0);
  settle(*api, screen);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace ve
