// The login-session operations of `ServerApi`: log-in, account creation, resume, log-out,
// the tokens and the saved login.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "gamedata/record_json.hpp"
#include "net/saved_login.hpp"
#include "net/server_api.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

using Json = nlohmann::json;

void ServerApi::health(ApiCallback callback) { enqueue("GET", "/v1/health", "", std::move(callback), false); }

namespace {

// A 2xx answer whose session could not be taken becomes a failure that says why.
void refuseAuthReply(ApiReply& reply, std::string_view request, const std::string& problem) {
  reply.error = std::string(request) + ": " + problem;
}

// Why a token from the service is not taken; empty when it is fine.
std::string tokenProblem(const OrderedJson& value, const char* key) {
  const std::string& token = value.get_ref<const std::string&>();
  if (token.size() > kMaxTokenBytes)
    return std::string("the service's \"") + key + "\" is longer than " + std::to_string(kMaxTokenBytes) +
           " bytes; nothing was taken";
  if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
    return std::string("the service's \"") + key +
           "\" is empty or holds characters a token cannot have; nothing was taken";
  return {};
}

}  // namespace

void ServerApi::login(std::string_view username, std::string& password, bool remember, ApiCallback callback) {
  std::string body =
      compactJson(Json{{"password", password}, {"remember", remember}, {"username", username}});
  secureClear(password);
  // The client's own step runs before the caller's callback in `pump`.
  queueJob("POST", "/v1/login", body, std::move(callback), false, [this, remember](ApiReply& reply) {
    if (!answered2xx(reply)) return;
    if (std::string problem = applyAuthReply(reply.json.get(), remember, &reply.notRemembered);
        !problem.empty())
      refuseAuthReply(reply, "POST /v1/login", problem);
    if (!remember) setRefreshToken({});
  });
  secureClear(body);
}

void ServerApi::createAccount(std::string_view username, std::string& password, std::string_view invite,
                              ApiCallback callback) {
  std::string body = compactJson(Json{{"invite", invite}, {"password", password}, {"username", username}});
  secureClear(password);
  enqueue("POST", "/v1/accounts", body, std::move(callback), false);
  secureClear(body);
}

std::string ServerApi::refreshBody(const std::string& token) { return compactJson(Json{{"refresh", token}}); }

bool ServerApi::resume(ApiCallback callback) {
  std::string token;
  {
    std::lock_guard lock(mutex_);
    if (std::chrono::steady_clock::now() < resumeAfter_) return false;
    token = refreshToken_;
  }
  if (token.empty()) return false;
  std::string body = refreshBody(token);
  secureClear(token);
  queueJob("POST", "/v1/refresh", body, std::move(callback), false, [this](ApiReply& reply) {
    if (answered2xx(reply)) {
      const std::string problem = applyAuthReply(reply.json.get(), false);
      if (problem.empty()) return;
      refuseAuthReply(reply, "POST /v1/refresh", problem);
    }
    // Kept for a later try unless the answer says the token itself cannot renew the session.
    if (reply.ok && refreshEndsSavedLogin(reply.status)) setRefreshToken({});
  });
  secureClear(body);
  return true;
}

void ServerApi::logout() {
  std::string token;
  {
    std::lock_guard lock(mutex_);
    token = refreshToken_;
  }
  std::string body = token.empty() ? std::string("{}") : compactJson(Json{{"refresh", token}});
  secureClear(token);
  queueJob("POST", "/v1/logout", body, nullptr, true, [this](const ApiReply&) {
    std::lock_guard lock(mutex_);
    secureClear(accessToken_);
    username_.clear();
    accountId_ = 0;
  });
  secureClear(body);
  setRefreshToken({});
}

bool ServerApi::hasToken() const {
  std::lock_guard lock(mutex_);
  return !accessToken_.empty();
}

bool ServerApi::takeSessionExpired() {
  std::lock_guard lock(mutex_);
  return std::exchange(sessionExpired_, false);
}

int64_t ServerApi::accountId() const {
  std::lock_guard lock(mutex_);
  return accountId_;
}

std::string ServerApi::username() const {
  std::lock_guard lock(mutex_);
  return username_;
}

std::string ServerApi::applyAuthReply(const OrderedJson* doc, bool persist, std::string* unsaved,
                                      const std::string* renewing) {
  if (!doc || !doc->is_object()) return "the service's reply holds no token";
  auto token = doc->find("token");
  if (token == doc->end() || !token->is_string()) return "the service's reply holds no token";
  // Bounded before anything is taken, so nothing the file could not hold is ever written.
  if (std::string problem = tokenProblem(*token, "token"); !problem.empty()) return problem;
  auto name = doc->find("username");
  if (name != doc->end() && name->is_string() &&
      name->get_ref<const std::string&>().size() > kMaxAccountNameBytes)
    return "the service's \"username\" is longer than " + std::to_string(kMaxAccountNameBytes) +
           " bytes; nothing was taken";
  auto refresh = doc->find("refresh");
  if (persist && refresh != doc->end() && refresh->is_string()) {
    if (std::string problem = tokenProblem(*refresh, "refresh"); !problem.empty()) return problem;
  }

  std::lock_guard lock(mutex_);
  if (renewing && refreshToken_ != *renewing) return "the login it renews was replaced meanwhile";
  secureClear(accessToken_);
  accessToken_ = token->get<std::string>();
  ++tokenNumber_;
  // A field of the wrong kind is passed over, never a reason to skip what follows: the refresh
  // token below must still replace an older saved login.
  if (name != doc->end() && name->is_string()) username_ = name->get<std::string>();
  if (auto account = doc->find("account"); account != doc->end() && account->is_number())
    accountId_ = jsonI64(*account);
  sessionExpired_ = false;
  if (!persist) return {};
  // The login works without being remembered; the caller tells the player. An older saved login,
  // perhaps another account's, never stays to be resumed in its place.
  secureClear(refreshToken_);
  if (refresh == doc->end() || !refresh->is_string()) {
    deleteSavedLogin(sessionFolder_);
    if (unsaved) *unsaved = "the service gave no refresh token";
    return {};
  }
  refreshToken_ = refresh->get<std::string>();
  if (!writeSavedLogin(sessionFolder_, refreshToken_, serverDisplayName(config_), username_, unsaved))
    deleteSavedLogin(sessionFolder_);
  return {};
}

void ServerApi::setRefreshToken(std::string token) {
  std::lock_guard lock(mutex_);
  secureClear(refreshToken_);
  refreshToken_ = std::move(token);
  if (refreshToken_.empty()) deleteSavedLogin(sessionFolder_);
}

void ServerApi::endSavedLogin(const std::string& sent) {
  std::lock_guard lock(mutex_);
  if (refreshToken_ != sent) return;
  secureClear(refreshToken_);
  deleteSavedLogin(sessionFolder_);
}

std::string ServerApi::loadSavedRefresh() const {
  return readSavedRefresh(sessionFolder_, serverDisplayName(config_));
}

}  // namespace ve
