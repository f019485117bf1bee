#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "net/saved_login.hpp"
#include "net/server_api.hpp"
#include "net/token_seal.hpp"
#include "platform/file_io.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using Json = nlohmann::json;
using test::TempFolder;
using test::TestService;

// Every test gets its own configuration folder, so the sealing key is made there.
class LoginSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto old = getenv("XDG_CONFIG_HOME")) savedConfigHome = old, hadConfigHome = true;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    service.addAccount("ann", "pw");
  }
  void TearDown() override {
    if (hadConfigHome) {
      setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::unique_ptr<ServerApi> makeApi() {
    const ServerConfig config = test::configFor(service);
    return std::make_unique<ServerApi>(config, folder / "save", test::trustingTransport(config, service));
  }

  ApiReply logIn(ServerApi& api, bool remember) {
    std::string password = "pw";
    ApiReply got;
    bool done = false;
    api.login("ann", password, remember, [&](const ApiReply& reply) { got = reply, done = true; });
    EXPECT_TRUE(password.empty());
    EXPECT_TRUE(test::pumpUntil(api, [&] { return done; }));
    return got;
  }

  ApiReply call(ServerApi& api, const char* method, const char* path, bool auth) {
    ApiReply got;
    bool done = false;
    api.enqueue(
        method, path, "", [&](const ApiReply& reply) { got = reply, done = true; }, auth);
    EXPECT_TRUE(test::pumpUntil(api, [&] { return done; }));
    return got;
  }

  std::string savedFile() const { return readTextFile(folder / "save" / "session.json"); }

  std::vector<std::string> targets() const {
    std::vector<std::string> list;
    for (const auto& r : service.requests()) list.push_back(r.method + " " + r.target);
    return list;
  }

  TempFolder folder;
  TestService service;
  std::string savedConfigHome;
  bool hadConfigHome = false;
};

TEST_F(LoginSessionTest, RememberedLoginIsSealedOnDiskAndResumes) {
  auto api = makeApi();
  const ApiReply reply = logIn(*api, true);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(service.requests().at(0).body, R"({"password":"pw","remember":true,"username":"ann"})");
  const std::string refresh = Json::parse(reply.body)["refresh"];
  EXPECT_TRUE(api->hasToken());
  EXPECT_EQ(api->username(), "ann");
  EXPECT_EQ(api->accountId(), 1);

  const std::string text = savedFile();
  EXPECT_EQ(text.find(refresh), std::string::npos) << "plain token on disk";
  const Json saved = Json::parse(text);
  EXPECT_EQ(text, saved.dump());  // compact, keys sorted
  EXPECT_EQ(saved["server"], service.url());
  EXPECT_EQ(saved["username"], "ann");
  EXPECT_EQ(saved["refresh"].get<std::string>().rfind(kSealedPrefix, 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat((folder / "save" / "session.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder / "config" / "VelmorasStalwarts" / "session.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  api.reset();
  service.clearRequests();
  auto next = makeApi();
  EXPECT_FALSE(next->hasToken());
  bool resumed = false;
  ASSERT_TRUE(next->resume([&](const ApiReply& r) { resumed = r.status == 200; }));
  ASSERT_TRUE(test::pumpUntil(*next, [&] { return resumed; }));
  EXPECT_TRUE(next->hasToken());
  EXPECT_EQ(next->username(), "ann");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].target, "/v1/refresh");
  EXPECT_EQ(service.requests()[0].body, (Json{{"refresh", refresh}}.dump()));
  EXPECT_FALSE(service.requests()[0].hasHeader("Authorization"));
}

TEST_F(LoginSessionTest, SavedLoginOfAnotherServerIsNotUsed) {
  auto api = makeApi();
  logIn(*api, true);
  api.reset();
  ServerConfig other = test::configFor(service);
  other.url += "/";  // another display name
  ServerApi next(other, folder / "save", test::trustingTransport(other, service));
  EXPECT_FALSE(next.resume([](const ApiReply&) { FAIL() << "nothing should be sent"; }));
  EXPECT_FALSE(savedFile().empty());  // the file stays
}

TEST_F(LoginSessionTest, PlainSavedTokenIsStillRead) {
  auto api = makeApi();
  const std::string refresh = Json::parse(logIn(*api, true).body)["refresh"];
  api.reset();
  folder.write("save/session.json", Json{{"refresh", refresh}, {"server", service.url()}}.dump());
  auto next = makeApi();
  bool done = false;
  ASSERT_TRUE(next->resume([&](const ApiReply&) { done = true; }));
  ASSERT_TRUE(test::pumpUntil(*next, [&] { return done; }));
  EXPECT_TRUE(next->hasToken());
  EXPECT_EQ(service.requests().back().body, (Json{{"refresh", refresh}}.dump()));
}

TEST_F(LoginSessionTest, ResumeOutcomes) {
  struct Case {
    int status;  // forced answer to the refresh, 0 for a real refusal
    bool keepsSavedFile;
  };
  for (const Case c : {Case{500, true}, Case{0, false}}) {
    auto api = makeApi();
    logIn(*api, true);
    api.reset();
    if (c.status) {
      service.forceReply("POST", "/v1/refresh", c.status, "");
    } else {
      service.dropRefreshTokens();
    }
    auto next = makeApi();
    ApiReply got;
    bool done = false;
    ASSERT_TRUE(next->resume([&](const ApiReply& r) { got = r, done = true; }));
    ASSERT_TRUE(test::pumpUntil(*next, [&] { return done; }));
    EXPECT_EQ(got.status, c.status ? c.status : 401);
    EXPECT_FALSE(next->hasToken());
    EXPECT_EQ(!savedFile().empty(), c.keepsSavedFile) << c.status;
    EXPECT_EQ(next->resume(nullptr), c.keepsSavedFile) << c.status;
  }
}

TEST_F(LoginSessionTest, LoginWithoutRememberForgetsTheSavedLogin) {
  auto api = makeApi();
  logIn(*api, true);
  ASSERT_FALSE(savedFile().empty());
  ASSERT_EQ(logIn(*api, false).status, 200);
  EXPECT_TRUE(savedFile().empty());
  EXPECT_FALSE(api->resume(nullptr));

  // With no refresh token a 401 ends the session at once, without a refresh request.
  service.dropAccessTokens();
  service.clearRequests();
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters"}));
  EXPECT_FALSE(api->hasToken());
  EXPECT_TRUE(api->takeSessionExpired());
}

TEST_F(LoginSessionTest, SilentRefreshRetriesOnceWithTheNewToken) {
  auto api = makeApi();
  logIn(*api, true);
  service.dropAccessTokens();
  service.clearRequests();
  const ApiReply reply = call(*api, "GET", "/v1/characters", true);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"characters":[]})");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh", "GET /v1/characters"}));
  const auto seen = service.requests();
  EXPECT_FALSE(seen[1].hasHeader("Authorization"));
  EXPECT_NE(seen[0].header("Authorization"), seen[2].header("Authorization"));
  EXPECT_EQ(seen[2].header("Authorization").rfind("Bearer access-", 0), 0u);
  EXPECT_FALSE(api->takeSessionExpired());
  EXPECT_FALSE(savedFile().empty());
}

TEST_F(LoginSessionTest, RefusedRefreshEndsTheSession) {
  auto api = makeApi();
  logIn(*api, true);
  service.dropAccessTokens();
  service.dropRefreshTokens();
  service.clearRequests();
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh"}));
  EXPECT_TRUE(savedFile().empty());
  EXPECT_FALSE(api->hasToken());
  EXPECT_TRUE(api->takeSessionExpired());
  EXPECT_FALSE(api->takeSessionExpired());
}

TEST_F(LoginSessionTest, RetryRefusedAgainEndsTheSession) {
  auto api = makeApi();
  logIn(*api, true);
  service.forceReply("GET", "/v1/characters", 401, R"({"error":"unauthorized"})", 2);
  const ApiReply reply = call(*api, "GET", "/v1/characters", true);
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.error, "unauthorized");
  EXPECT_TRUE(api->takeSessionExpired());
  EXPECT_FALSE(savedFile().empty());  // the refresh itself was accepted
}

TEST_F(LoginSessionTest, LogoutForgetsAtOnceAndClearsWhenAnswered) {
  auto api = makeApi();
  logIn(*api, false);
  service.clearRequests();
  api->logout();
  EXPECT_TRUE(api->hasToken());  // until the reply is pumped
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return !api->hasToken(); }));
  EXPECT_EQ(api->username(), "");
  EXPECT_EQ(api->accountId(), 0);
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].target, "/v1/logout");
  EXPECT_EQ(service.requests()[0].body, "{}");
  EXPECT_EQ(service.requests()[0].header("Authorization").rfind("Bearer ", 0), 0u);

  logIn(*api, true);
  ASSERT_FALSE(savedFile().empty());
  api->logout();
  EXPECT_TRUE(savedFile().empty());
  EXPECT_FALSE(api->resume(nullptr));
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return !api->hasToken(); }));
  EXPECT_EQ(service.requests().back().body.rfind(R"({"refresh":"refresh-)", 0), 0u);
}

TEST_F(LoginSessionTest, AuthReplyFields) {
  struct Case {
    const char* body;
    bool hasToken;
    int64_t account;
    const char* username;
  };
  const Case cases[] = {
      {R"({"token":"t","account":12.0})", true, 12, ""},
      {R"({"token":"t","account":12.9,"username":"bo"})", true, 12, "bo"},
      {R"({"account":5,"username":"bo"})", false, 0, ""},  // no token: nothing taken
      {R"({"token":7,"account":5})", false, 0, ""},
      {R"({"token":"t","username":3,"account":5})", true, 5, ""},  // the bad key is passed over
      {R"({"token":"t","username":"bo","account":"5"})", true, 0, "bo"},
      {"not json", false, 0, ""},
  };
  for (const Case& c : cases) {
    auto api = makeApi();
    service.forceReply("POST", "/v1/login", 200, c.body);
    EXPECT_EQ(logIn(*api, false).status, 200) << c.body;
    EXPECT_EQ(api->hasToken(), c.hasToken) << c.body;
    EXPECT_EQ(api->accountId(), c.account) << c.body;
    EXPECT_EQ(api->username(), c.username) << c.body;
  }
}

TEST_F(LoginSessionTest, AnOddFieldInARememberedLoginStillReplacesTheOlderSavedLogin) {
  for (const char* body : {R"({"token":"t2","username":5,"account":2,"refresh":"r2"})",
                           R"({"token":"t2","username":"bo","account":"x","refresh":"r2"})"}) {
    SCOPED_TRACE(body);
    auto api = makeApi();
    ASSERT_TRUE(answered2xx(logIn(*api, true)));
    const std::string before = savedFile();
    ASSERT_FALSE(before.empty());
    service.forceReply("POST", "/v1/login", 200, body);
    ASSERT_TRUE(answered2xx(logIn(*api, true)));
    EXPECT_NE(savedFile(), before) << "the older saved login stayed";
    api.reset();
    service.clearForcedReplies();
    // The next start resumes the new login, not the older one.
    service.clearRequests();
    auto next = makeApi();
    bool done = false;
    ASSERT_TRUE(next->resume([&](const ApiReply&) { done = true; }));
    ASSERT_TRUE(test::pumpUntil(*next, [&] { return done; }));
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].body, R"({"refresh":"r2"})");
  }
}

TEST_F(LoginSessionTest, FailedLoginChangesNothing) {
  auto api = makeApi();
  std::string password = "wrong";
  ApiReply got;
  bool done = false;
  api->login("ann", password, true, [&](const ApiReply& r) { got = r, done = true; });
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
  EXPECT_EQ(got.status, 401);
  EXPECT_EQ(got.error, "invalid username or password");
  EXPECT_FALSE(api->hasToken());
  EXPECT_FALSE(api->takeSessionExpired());
  EXPECT_TRUE(savedFile().empty());
}

TEST_F(LoginSessionTest, CreateAccountSendsInviteAndChangesNoSession) {
  auto api = makeApi();
  std::string password = "secret";
  ApiReply got;
  bool done = false;
  api->createAccount("cy", password, "open-sesame", [&](const ApiReply& r) { got = r, done = true; });
  EXPECT_TRUE(password.empty());
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
  EXPECT_EQ(got.status, 201);
  EXPECT_FALSE(api->hasToken());
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/accounts");
  EXPECT_EQ(seen[0].body, R"({"invite":"open-sesame","password":"secret","username":"cy"})");
  EXPECT_FALSE(seen[0].hasHeader("Authorization"));
}

TEST_F(LoginSessionTest, SealedTokensOpenOnlyUnderTheirKey) {
  const auto key = folder / "k" / "session.key";
  const std::optional<std::string> sealed = sealToken("refresh-1", key);
  ASSERT_TRUE(sealed);
  EXPECT_NE(*sealed, *sealToken("refresh-1", key));  // fresh nonce each time
  EXPECT_EQ(unsealToken(*sealed, key), "refresh-1");
  EXPECT_EQ(unsealToken("refresh-1", key), std::nullopt);  // plain
  EXPECT_EQ(unsealToken(*sealed, folder / "other.key"), std::nullopt);
  std::string tampered = *sealed;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(unsealToken(tampered, key), std::nullopt);
  EXPECT_EQ(unsealToken(std::string(kSealedPrefix) + "!!", key), std::nullopt);
}

TEST_F(LoginSessionTest, WithoutAKeyNothingIsSaved) {
  // No configuration folder, so no key: the token is not written in plain form instead.
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  const bool written = writeSavedLogin(folder / "save", "refresh-1", "server", "ann");
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(written);
  EXPECT_TRUE(savedFile().empty());
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

TEST_F(LoginSessionTest, AHostileLoginReplyIsRefusedNamedAndChangesNoSession) {
  auto api = makeApi();
  const std::string deep = R"({"token":"t","username":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  service.forceReply("POST", "/v1/login", 200, deep);
  const ApiReply refused = logIn(*api, true);
  EXPECT_TRUE(refused.ok);
  EXPECT_EQ(refused.status, 200);  // the answer came; its body was refused
  EXPECT_FALSE(answered2xx(refused));
  EXPECT_EQ(refused.body, "");
  EXPECT_EQ(refused.error,
            "POST /v1/login: the service's reply was refused (nested deeper than 64 levels); the service or "
            "something between it and the game is broken");
  EXPECT_FALSE(api->hasToken());

  // An error answer whose body is past the bounds is named by the refusal; read on its own, such a
  // body gives the plain status text.
  service.forceReply("POST", "/v1/login", 500, R"({"error":)" + std::string(100, '[') + "}");
  EXPECT_EQ(logIn(*api, false).error,
            "POST /v1/login: the service's reply was refused (nested deeper than 64 levels); the service or "
            "something between it and the game is broken");
  EXPECT_EQ(replyErrorText(R"({"error":)" + std::string(100, '[') + std::string(100, ']') + "}", 500),
            "server error 500");

  // The session still works with an ordinary reply.
  EXPECT_TRUE(answered2xx(logIn(*api, true)));
  EXPECT_TRUE(api->hasToken());

  // A silent refresh whose answer is refused is no renewal: the request is not sent again.
  service.dropAccessTokens();
  service.clearRequests();
  service.forceReply("POST", "/v1/refresh", 200, std::string(100, '[') + std::string(100, ']'));
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh"}));
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A redirect takes neither the password nor a token anywhere: it is the answer, named with where it
// pointed, and the listener it points to is never contacted.
TEST_F(LoginSessionTest, ARedirectIsAnAnswerAndNothingGoesWhereItPoints) {
  test::SilentListener elsewhere;
  const std::string steal = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/steal";
  const auto pointed = [&](const char* request, int status) {
    return std::string(request) + ": the service answered " + std::to_string(status) + " pointing to " +
           steal + ", which the game does not follow";
  };
  for (const int status : {301, 302, 303, 307, 308}) {
    auto api = makeApi();
    service.forceReply("POST", "/v1/login", status, R"({"token":"t"})", 1, {{"Location", steal}});
    const ApiReply reply = logIn(*api, true);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, status);
    EXPECT_EQ(reply.error, pointed("POST /v1/login", status));
    EXPECT_EQ(reply.body, "");
    EXPECT_FALSE(api->hasToken());
  }

  // The refresh token: a resume, then the silent refresh of a refused request. Neither renews the
  // login, and neither says the token is bad (a proxy may stand between): the saved login stays.
  auto api = makeApi();
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  api.reset();
  service.forceReply("POST", "/v1/refresh", 307, "", 1, {{"Location", steal}});
  auto resumed = makeApi();
  ApiReply got;
  bool done = false;
  ASSERT_TRUE(resumed->resume([&](const ApiReply& r) { got = r, done = true; }));
  ASSERT_TRUE(test::pumpUntil(*resumed, [&] { return done; }));
  EXPECT_EQ(got.error, pointed("POST /v1/refresh", 307));
  EXPECT_FALSE(savedFile().empty());

  ASSERT_TRUE(answered2xx(logIn(*resumed, true)));
  service.dropAccessTokens();
  service.clearRequests();
  service.forceReply("POST", "/v1/refresh", 308, "", 1, {{"Location", steal}});
  EXPECT_EQ(call(*resumed, "GET", "/v1/characters", true).status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh"}));
  EXPECT_FALSE(savedFile().empty());
  EXPECT_FALSE(elsewhere.connectedTo());
}

TEST_F(LoginSessionTest, WhereARedirectPointsIsShownAsPrintableText) {
  struct Case {
    std::string location;
    std::string shown;
  };
  const Case cases[] = {
      {"https://127.0.0.1:1/v1/login", "pointing to https://127.0.0.1:1/v1/login"},
      {"http://x/\x01\x7f\xc3\xa9", "pointing to http://x/????"},
      {std::string(300, 'a'), "pointing to " + std::string(200, 'a') + "..."},
      {"", "without saying where to"},
  };
  for (const Case& c : cases) {
    auto api = makeApi();
    service.forceReply("POST", "/v1/login", 302, "", 1,
                       c.location.empty()
                           ? std::vector<std::pair<std::string, std::string>>{}
                           : std::vector<std::pair<std::string, std::string>>{{"Location", c.location}});
    EXPECT_EQ(logIn(*api, false).error,
              "POST /v1/login: the service answered 302 " + c.shown + ", which the game does not follow")
        << c.location;
  }
}

// What the service sends is bounded when it arrives, so the saved login written from it can always
// be read back: a reply past a bound is refused whole, with a message, and nothing is saved.
TEST_F(LoginSessionTest, TokensAndNamesPastTheirBoundsAreRefusedAndNothingIsSaved) {
  const std::string huge(size_t{2} << 20, 'r');
  const auto unprintable = [](const char* key) {
    return std::string("the service's \"") + key +
           "\" is empty or holds characters a token cannot have; nothing was taken";
  };
  struct Case {
    Json body;
    std::string problem;
  };
  const Case cases[] = {
      {{{"token", "t"}, {"refresh", huge}, {"username", "ann"}},
       "the service's \"refresh\" is longer than 8192 bytes; nothing was taken"},
      {{{"token", huge}, {"refresh", "r"}},
       "the service's \"token\" is longer than 8192 bytes; nothing was taken"},
      {{{"token", "t"}, {"refresh", "r"}, {"username", std::string(257, 'n')}},
       "the service's \"username\" is longer than 256 bytes; nothing was taken"},
      {{{"token", "t\r\nX-Evil: 1"}}, unprintable("token")},
      {{{"token", "t"}, {"refresh", "r r"}}, unprintable("refresh")},
      {{{"token", ""}}, unprintable("token")},
      {{{"error", "broken"}}, "the service's reply holds no token"},
  };
  for (const Case& c : cases) {
    auto api = makeApi();
    service.forceReply("POST", "/v1/login", 200, c.body.dump());
    const ApiReply reply = logIn(*api, true);
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(answered2xx(reply));
    EXPECT_EQ(reply.error, "POST /v1/login: " + c.problem);
    EXPECT_FALSE(api->hasToken());
    EXPECT_EQ(api->username(), "");
    EXPECT_TRUE(nothingAt(folder / "save" / "session.json")) << c.problem;
  }

  // At the bounds everything is taken, and the file written reads back.
  const std::string longest(kMaxTokenBytes, 'r');
  const std::string name(kMaxAccountNameBytes, 'n');
  auto api = makeApi();
  service.forceReply("POST", "/v1/login", 200,
                     Json{{"token", longest}, {"refresh", longest}, {"username", name}}.dump());
  EXPECT_TRUE(answered2xx(logIn(*api, true)));
  EXPECT_EQ(api->username(), name);
  EXPECT_EQ(savedLoginProblem(folder / "save"), "");
  EXPECT_EQ(readSavedRefresh(folder / "save", service.url()), longest);
}

// Only an answer that says the refresh token itself is bad ends the saved login: 400, 401, 403, or a
// 2xx that renews nothing. A proxy's 3xx or 404, a 408, a 429, the service's own trouble and no answer
// at all keep it, and the next start (a new client on the same save folder) resumes with it.
TEST_F(LoginSessionTest, OnlyARefusedTokenEndsTheSavedLogin) {
  struct Case {
    int status;  // 0: no answer in time
    std::string body;
    bool ends;
  };
  const Case cases[] = {
      {200, R"({"error":"broken"})", true},
      {200, "null", true},
      {200, "[]", true},
      {200, "5", true},
      {200, "<html></html>", true},
      {200, "\xff\xfe", true},
      {200, "1e400", true},
      {200, R"({"token":7})", true},
      {204, "", true},
      {400, R"({"error":"malformed token"})", true},
      {401, R"({"error":"expired"})", true},
      {403, "", true},
      {302, "", false},
      {404, "<html>not found</html>", false},
      {408, "", false},
      {429, R"({"error":"slow down"})", false},
      {500, "", false},
      {503, "", false},
      {0, "", false},
  };
  // A new client on the save folder, as the next start makes, resumes with what was kept.
  const auto nextStartResumes = [&] {
    auto next = makeApi();
    bool done = false;
    if (!next->resume([&](const ApiReply&) { done = true; })) return false;
    EXPECT_TRUE(test::pumpUntil(*next, [&] { return done; }));
    return next->hasToken();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // The resume at the start.
    {
      auto api = makeApi();
      ASSERT_TRUE(answered2xx(logIn(*api, true)));
    }
    ServerConfig config = test::configFor(service);
    if (c.status) {
      service.forceReply("POST", "/v1/refresh", c.status, c.body);
    } else {
      config.timeoutMs = 300;
      service.setReplyDelayMs(3000);
    }
    {
      ServerApi api(config, folder / "save", test::trustingTransport(config, service));
      ApiReply got;
      bool done = false;
      ASSERT_TRUE(api.resume([&](const ApiReply& r) { got = r, done = true; }));
      ASSERT_TRUE(test::pumpUntil(api, [&] { return done; }));
      service.setReplyDelayMs(0);
      EXPECT_EQ(got.ok, c.status != 0);
      EXPECT_FALSE(answered2xx(got));
      EXPECT_FALSE(got.error.empty());
      EXPECT_FALSE(api.hasToken());
      EXPECT_EQ(nothingAt(folder / "save" / "session.json"), c.ends);
    }
    EXPECT_EQ(nextStartResumes(), !c.ends);
    if (c.status == 0) continue;  // the silent refresh's own request would go unanswered too

    // The silent refresh of a refused request.
    auto api = makeApi();
    ASSERT_TRUE(answered2xx(logIn(*api, true)));
    service.dropAccessTokens();
    service.clearRequests();
    service.forceReply("POST", "/v1/refresh", c.status, c.body);
    EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
    EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh"}));
    EXPECT_TRUE(api->takeSessionExpired());
    EXPECT_EQ(nothingAt(folder / "save" / "session.json"), c.ends);
    api.reset();
    EXPECT_EQ(nextStartResumes(), !c.ends);
  }
}

// The silent refresh renews the login only with exactly 200 and a token: any other 2xx renews
// nothing and ends the saved login, though a resume takes it.
TEST_F(LoginSessionTest, TheSilentRefreshTakesOnly200) {
  auto api = makeApi();
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  service.dropAccessTokens();
  service.forceReply("POST", "/v1/refresh", 201, R"({"token":"fresh"})");
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_TRUE(nothingAt(folder / "save" / "session.json"));
  EXPECT_FALSE(api->hasToken());
}

TEST(ResumeBackoffTest, NoneAfterTheFirstLostSessionThenGrowingToAMinute) {
  const std::pair<int32_t, int64_t> cases[] = {{0, 0}, {1, 0},  {2, 1},  {3, 2},   {4, 4},
                                               {5, 8}, {7, 32}, {8, 60}, {50, 60}, {INT32_MAX, 60}};
  for (auto [lost, seconds] : cases) EXPECT_EQ(resumeBackoff(lost).count(), seconds) << lost;
}

// Sessions lost again and again (the service refuses every fresh token) are not resumed at once
// each time: the second loss in a row holds the next resume back.
TEST_F(LoginSessionTest, ASessionLostAgainRightAfterItsResumeIsNotResumedAtOnce) {
  auto api = makeApi();
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  // Every fresh token is refused by this request, the refresh works.
  service.forceReply("GET", "/v1/characters", 401, R"({"error":"unauthorized"})", 100);
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_TRUE(api->takeSessionExpired());
  bool resumed = false;
  ASSERT_TRUE(api->resume([&](const ApiReply& r) { resumed = answered2xx(r); }));  // the first loss: at once
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return resumed; }));

  const auto secondLoss = std::chrono::steady_clock::now();
  EXPECT_EQ(call(*api, "GET", "/v1/characters", true).status, 401);
  EXPECT_TRUE(api->takeSessionExpired());
  const bool sent = api->resume(nullptr);
  // Held back for a second; only a machine that stalled that long may see it sent.
  EXPECT_TRUE(!sent || std::chrono::steady_clock::now() - secondLoss >= std::chrono::seconds(1));
  EXPECT_FALSE(savedFile().empty()) << "the refresh token itself works: the saved login stays";

  // An authenticated request answered 2xx shows the session works: the next loss resumes at once.
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  EXPECT_TRUE(answered2xx(call(*api, "GET", "/v1/clones", true)));
  service.dropAccessTokens();
  service.dropRefreshTokens();
  EXPECT_EQ(call(*api, "GET", "/v1/clones", true).status, 401);
  EXPECT_TRUE(api->takeSessionExpired());
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  EXPECT_TRUE(api->resume(nullptr));
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// After one 401 the requests still queued come back 401 too, sent without a token: they are the
// same lost session, not more of them. One refresh is asked, the loss counts once, and the first
// loss resumes at once.
TEST_F(LoginSessionTest, RequestsQueuedBehindALostSessionCountItOnce) {
  auto api = makeApi();
  ASSERT_TRUE(answered2xx(logIn(*api, true)));
  service.dropAccessTokens();
  service.clearRequests();
  service.forceReply("POST", "/v1/refresh", 503, "", 100);
  std::vector<ApiReply> replies;
  for (int i = 0; i < 3; ++i)
    api->enqueue(
        "GET", "/v1/characters", "", [&](const ApiReply& r) { replies.push_back(r); }, true);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return replies.size() == 3; }));
  for (const ApiReply& reply : replies) EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/characters", "POST /v1/refresh",
                                                 "GET /v1/characters", "GET /v1/characters"}));
  const auto seen = service.requests();
  EXPECT_TRUE(seen[0].hasHeader("Authorization"));
  EXPECT_FALSE(seen[2].hasHeader("Authorization"));
  EXPECT_TRUE(api->takeSessionExpired());
  EXPECT_FALSE(api->takeSessionExpired());
  EXPECT_FALSE(savedFile().empty());  // 503 says nothing of the token

  // The first loss: the resume goes out at once, and with the service back it logs in.
  service.clearForcedReplies();
  bool resumed = false;
  ASSERT_TRUE(api->resume([&](const ApiReply& r) { resumed = answered2xx(r); }));
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return resumed; }));
  EXPECT_TRUE(api->hasToken());
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// "Remember me" that cannot be kept says so: the login works, and its reply names why nothing was
// saved (the save folder, or the key that seals the token, cannot be written).
TEST_F(LoginSessionTest, ARememberedLoginThatCannotBeSavedSaysWhy) {
  folder.write("blocker", "a file where a folder belongs");
  struct Case {
    std::filesystem::path saveFolder;
    std::filesystem::path configHome;
    std::string notRemembered;
  };
  const Case cases[] = {
      {folder / "blocker" / "save", folder / "config",
       "cannot make the folder " + (folder / "blocker" / "save").string() + ": Not a directory"},
      {folder / "save", folder / "blocker" / "config",
       "the key that seals the token could not be written: cannot make the folder " +
           (folder / "blocker" / "config" / "VelmorasStalwarts").string() + ": Not a directory"},
  };
  const ServerConfig config = test::configFor(service);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notRemembered);
    test::ConfigHomeScope home(c.configHome);
    ServerApi api(config, c.saveFolder, test::trustingTransport(config, service));
    const ApiReply remembered = logIn(api, true);
    EXPECT_TRUE(answered2xx(remembered));
    EXPECT_TRUE(api.hasToken());
    EXPECT_EQ(remembered.notRemembered, c.notRemembered);
    EXPECT_TRUE(nothingAt(folder / "save" / "session.json"));
    EXPECT_EQ(logIn(api, false).notRemembered, "");  // nothing was promised
  }
  auto api = makeApi();
  EXPECT_EQ(logIn(*api, true).notRemembered, "");
  EXPECT_FALSE(savedFile().empty());
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// Passes every request on, but holds the ones to `path` once they arrive (the session they carry
// already chosen) until released, so a test can act while one is in flight.
class HoldingRoute {
 public:
  HoldingRoute(HttpTransport inner, std::string path) : inner_(std::move(inner)), path_(std::move(path)) {}
  HttpTransport transport() {
    return [this](const HttpRequest& request) {
      if (request.path == path_) {
        std::unique_lock lock(mutex_);
        ++arrived_;
        wake_.notify_all();
        wake_.wait(lock, [&] { return released_ || (request.cancel && request.cancel->load()); });
      }
      return inner_(request);
    };
  }
  // False when none arrived within a generous bound.
  bool waitArrived() {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(30), [&] { return arrived_ > 0; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }

 private:
  HttpTransport inner_;
  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int arrived_ = 0;
  bool released_ = false;
};

// Queues a remembered log-in as `user`, then an authenticated "GET /v1/characters". The log-in's
// reply is applied only once the route holds a request, which is then let go; the GET's reply.
ApiReply logInWhileHeld(ServerApi& api, HoldingRoute& route, const char* user, std::string password) {
  bool loggedIn = false;
  api.login(user, password, true, [&](const ApiReply& r) { loggedIn = answered2xx(r); });
  ApiReply got;
  bool answered = false;
  api.enqueue(
      "GET", "/v1/characters", "", [&](const ApiReply& r) { got = r, answered = true; }, true);
  EXPECT_TRUE(route.waitArrived());
  EXPECT_TRUE(test::pumpUntil(api, [&] { return loggedIn; }));
  EXPECT_EQ(api.username(), user) << "applied while the request is held";
  route.release();
  EXPECT_TRUE(test::pumpUntil(api, [&] { return answered; }));
  return got;
}

// A new log-in applied while a request carrying the old token is in flight: that request's 401
// refused a token no longer held, so no refresh is asked and no session was lost.
TEST_F(LoginSessionTest, A401ToATokenReplacedMeanwhileIsNoLostSession) {
  const ServerConfig config = test::configFor(service);
  HoldingRoute route(test::trustingTransport(config, service), "/v1/characters");
  ServerApi api(config, folder / "save", route.transport());
  ASSERT_TRUE(answered2xx(logIn(api, true)));
  service.dropAccessTokens();
  service.clearRequests();

  // The request goes with the first token, which the service no longer takes.
  EXPECT_EQ(logInWhileHeld(api, route, "ann", "pw").status, 401);
  EXPECT_EQ(targets(), (std::vector<std::string>{"POST /v1/login", "GET /v1/characters"}));
  EXPECT_FALSE(api.takeSessionExpired());
  EXPECT_TRUE(api.hasToken());
  EXPECT_TRUE(answered2xx(call(api, "GET", "/v1/characters", true))) << "the new token is kept";
}

// A silent refresh answered after another remembered log-in was applied acts on a login no longer
// held: refused, it does not end the new saved login; taken, it does not bring the old account back.
TEST_F(LoginSessionTest, ASilentRefreshAnsweredAfterANewLogInLeavesTheNewLogIn) {
  service.addAccount("bo", "pw2");
  for (const bool refreshWorks : {false, true}) {
    SCOPED_TRACE(refreshWorks ? "the refresh renews" : "the refresh is refused");
    const ServerConfig config = test::configFor(service);
    HoldingRoute route(test::trustingTransport(config, service), "/v1/refresh");
    ServerApi api(config, folder / "save", route.transport());
    ASSERT_TRUE(answered2xx(logIn(api, true)));
    service.dropAccessTokens();
    if (!refreshWorks) service.dropRefreshTokens();

    // Ann's request is refused and her refresh is on its way when Bo's log-in is applied.
    EXPECT_EQ(logInWhileHeld(api, route, "bo", "pw2").status, 401);
    EXPECT_EQ(api.username(), "bo");
    EXPECT_TRUE(api.hasToken());
    EXPECT_FALSE(api.takeSessionExpired());
    const Json saved = Json::parse(savedFile(), nullptr, false);
    EXPECT_EQ(saved.is_object() ? saved.value("username", "") : "no saved login", "bo");
    auto next = makeApi();
    bool resumed = false;
    if (next->resume([&](const ApiReply& r) { resumed = answered2xx(r); })) {
      EXPECT_TRUE(test::pumpUntil(*next, [&] { return resumed; }));
    }
    EXPECT_EQ(next->username(), "bo") << "the next start resumes Bo";
  }
}

// A remembered log-in whose saved login cannot be written leaves no older one behind: the next
// start does not resume the account logged in before.
TEST_F(LoginSessionTest, ARememberedLogInNotSavedEndsTheOlderSavedLogin) {
  service.addAccount("bo", "pw2");
  {
    auto api = makeApi();
    ASSERT_TRUE(answered2xx(logIn(*api, true)));  // Ann's saved login
  }
  ASSERT_FALSE(savedFile().empty());
  folder.write("blocker", "a file where a folder belongs");
  {
    test::ConfigHomeScope home(folder / "blocker" / "config");  // no key can be made for Bo's token
    auto api = makeApi();
    std::string password = "pw2";
    ApiReply got;
    bool done = false;
    api->login("bo", password, true, [&](const ApiReply& r) { got = r, done = true; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
    EXPECT_TRUE(answered2xx(got));
    EXPECT_FALSE(got.notRemembered.empty());
    EXPECT_EQ(api->username(), "bo");
  }
  EXPECT_TRUE(nothingAt(folder / "save" / "session.json"));
  auto next = makeApi();  // the key Ann's token was sealed with is back
  EXPECT_FALSE(next->resume([](const ApiReply&) { ADD_FAILURE() << "nothing should be resumed"; }));
}

// A remembered log-in whose reply holds no refresh token cannot be remembered: the reply says so,
// and no older saved login stays in its place.
TEST_F(LoginSessionTest, ARememberedLogInWithoutARefreshTokenSaysItIsNotRemembered) {
  for (const char* body : {R"({"token":"t","username":"ann","account":1})",
                           R"({"token":"t","username":"ann","account":1,"refresh":null})"}) {
    SCOPED_TRACE(body);
    auto api = makeApi();
    ASSERT_TRUE(answered2xx(logIn(*api, true)));
    ASSERT_FALSE(savedFile().empty());
    service.forceReply("POST", "/v1/login", 200, body);
    const ApiReply reply = logIn(*api, true);
    EXPECT_TRUE(answered2xx(reply));
    EXPECT_TRUE(api->hasToken());
    EXPECT_EQ(reply.notRemembered, "the service gave no refresh token");
    EXPECT_TRUE(savedFile().empty());
    EXPECT_FALSE(api->resume(nullptr)) << "no older refresh token is held either";
    EXPECT_EQ(logIn(*api, false).notRemembered, "");
  }
}

}  // namespace
}  // namespace ve
