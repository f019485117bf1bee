#pragma once
// An in-memory game service on 127.0.0.1 speaking the game's HTTPS API under "/v1", with
// a certificate made at start, so the client is exercised over real connections. It keeps
// accounts, tokens, characters, saved builds and clone lists in memory, records every
// request, and takes scripting hooks (forced answers, dropped tokens, delayed replies).
// Refresh tokens are not rotated: a refresh answers with the same one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ve::test {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (compared without case), empty when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

// A new character's JSON text from a create request's body (the service gives it its id), or
// empty with `error` set, which refuses the request with 400.
using CharacterMaker = std::function<std::string(const std::string& requestBody, std::string& error)>;

struct TestServiceOptions {
  bool inviteRequired = false;
  std::string inviteCode = "open-sesame";
  int32_t gamePort = 0;  // the "port" of game-session replies
  // The "key" of game-session replies (64 hexadecimal digits) and their "session" id, so a
  // Pit test peer holding the same key can answer; when empty, a key is made per reply and
  // sessions count up from 1.
  std::string sessionKey;
  uint32_t sessionId = 0;
  // How created characters are made. Unset: a flat one, every attribute 10 and locked, whatever
  // class was asked for (game_characters.hpp makes them by the game's own rules).
  CharacterMaker makeCharacter;
};

class TestService {
 public:
  explicit TestService(TestServiceOptions options = {});
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  int port() const;
  // "https://127.0.0.1:" + port.
  std::string url() const;
  // The service's certificate in PEM form; a client that should trust the service uses it
  // as its CA bundle.
  const std::filesystem::path& certificateFile() const;

  // Accounts made directly, as if created earlier; returns the account id.
  int64_t addAccount(const std::string& username, const std::string& password);

  // The next `times` requests with this method and path (query excluded) get this answer, with
  // these extra headers, instead of being served.
  void forceReply(std::string method, std::string path, int status, std::string body, int times = 1,
                  std::vector<std::pair<std::string, std::string>> headers = {});
  // Forced answers not yet used are dropped.
  void clearForcedReplies();
  // Every access token issued so far stops being valid (as if expired).
  void dropAccessTokens();
  // Every refresh token issued so far stops being valid.
  void dropRefreshTokens();
  // Every reply waits this long before it is served.
  void setReplyDelayMs(int milliseconds);

  std::vector<RecordedRequest> requests() const;
  void clearRequests();

  // Assertions on the stored state: a character's JSON text (empty when unknown) and
  // whether a refresh token is currently valid.
  std::string characterJson(int64_t characterId) const;
  bool refreshTokenValid(const std::string& token) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ve::test
