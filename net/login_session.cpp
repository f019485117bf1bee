// The login-session operations of `ServerApi`: log-in, account creation, resume, log-out,
// the tokens and the saved login.
#include <nlohmann/json.hpp>

#include "gamedata/record_json.hpp"
#include "net/saved_login.hpp"
#include "net/server_api.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

using Json = nlohmann::json;

void ServerApi::health(ApiCallback callback) { enqueue("GET", "/v1/health", "", std::move(callback), false); }

void ServerApi::login(std::string_view username, std::string& password, bool remember, ApiCallback callback) {
  std::string body =
      compactJson(Json{{"password", password}, {"remember", remember}, {"username", username}});
  secureClear(password);
  // The client's own step runs before the caller's callback in `pump`.
  queueJob("POST", "/v1/login", body, std::move(callback), false, [this, remember](const ApiReply& reply) {
    if (!answered2xx(reply)) return;
    applyAuthReply(reply.body, remember);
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
    token = refreshToken_;
  }
  if (token.empty()) return false;
  std::string body = refreshBody(token);
  secureClear(token);
  queueJob("POST", "/v1/refresh", body, std::move(callback), false, [this](const ApiReply& reply) {
    if (!reply.ok) return;
    if (answered2xx(reply)) applyAuthReply(reply.body, false);
    if (reply.status == 401) setRefreshToken({});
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

void ServerApi::applyAuthReply(const std::string& body, bool persist) {
  std::string refusal;
  const Json doc = parseBoundedJsonOr(body, refusal, kReplyLimits);
  if (doc.is_discarded() || !doc.is_object()) return;
  std::lock_guard lock(mutex_);
  auto token = doc.find("token");
  if (token == doc.end() || !token->is_string()) return;
  secureClear(accessToken_);
  accessToken_ = token->get<std::string>();
  if (auto name = doc.find("username"); name != doc.end()) {
    if (!name->is_string()) return;
    username_ = name->get<std::string>();
  }
  if (auto account = doc.find("account"); account != doc.end()) {
    if (!account->is_number()) return;
    accountId_ = jsonI64(*account);
  }
  sessionExpired_ = false;
  if (!persist) return;
  auto refresh = doc.find("refresh");
  if (refresh == doc.end() || !refresh->is_string()) return;
  secureClear(refreshToken_);
  refreshToken_ = refresh->get<std::string>();
  writeSavedLogin(sessionFolder_, refreshToken_, serverDisplayName(config_), username_);
}

void ServerApi::setRefreshToken(std::string token) {
  std::lock_guard lock(mutex_);
  secureClear(refreshToken_);
  refreshToken_ = std::move(token);
  if (refreshToken_.empty()) deleteSavedLogin(sessionFolder_);
}

std::string ServerApi::loadSavedRefresh() const {
  return readSavedRefresh(sessionFolder_, serverDisplayName(config_));
}

}  // namespace ve
