#pragma once
// The game-service client: every HTTP request of the game goes through `ServerApi`. One
// worker thread performs the queued requests in order (switching to the LAN-fallback route
// and renewing the login when needed); the main thread runs the reply callbacks in `pump`.
// The login session (tokens, the saved login) lives here too, under the same lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gamedata/bounded_json.hpp"
#include "net/http_transport.hpp"
#include "net/server_config.hpp"

namespace ve {

// What every request callback receives. `ok`: an HTTP answer came (its status in `status`);
// every failure, an answer's body refused for its shape included, carries an `error` text.
// `error` is empty only after a 2xx answer whose body was taken.
struct ApiReply {
  bool ok = false;
  int32_t status = 0;
  std::string body;
  std::string error;
  double elapsedMs = 0.0;
  bool viaFallback = false;  // the client was on its LAN-fallback route once the request was done
};

// The reply arrived, its status is 2xx and its body was taken.
inline bool answered2xx(const ApiReply& reply) {
  return reply.ok && reply.status >= 200 && reply.status <= 299 && reply.error.empty();
}

// The reply arrived with a 2xx status but its body was refused (past kReplyLimits below).
inline bool refused2xx(const ApiReply& reply) {
  return reply.ok && reply.status >= 200 && reply.status <= 299 && !reply.error.empty();
}

using ApiCallback = std::function<void(const ApiReply&)>;

struct PendingRequest {
  HttpRequest request;
  ApiCallback callback;
  bool auth = false;
  ApiCallback sessionStep;  // the client's own bookkeeping, run before `callback`
};

struct Completion {
  ApiCallback callback;
  ApiReply reply;
  ApiCallback sessionStep;
};

// The error text of an answer outside 2xx: the body's "error" string, else
// "server error " + the status.
std::string replyErrorText(const std::string& body, int32_t status);

// Replies are read within kReplyLimits (bounded_json.hpp). The worker refuses a JSON body past
// them, so no screen ever parses or copies one: the reply keeps `ok` and its status, with an
// empty body and refusedReplyText as its error.

// The error text of a reply whose JSON body lies past kReplyLimits: the request ("GET
// /v1/characters", the query left out) and what is wrong.
std::string refusedReplyText(const HttpRequest& request, const std::string& refusal);

// The error text of requests that were still queued when their client was replaced.
inline constexpr std::string_view kRequestCancelledError = "request cancelled: server settings changed";

class ServerApi {
 public:
  // Without a transport the standard one is built from `config`, with a LAN-fallback route
  // when `lanFallback` is set and neither `url` nor `lanAddress` is. Given transports are
  // used as they are; `fallback` may stay empty.
  ServerApi(ServerConfig config, std::filesystem::path sessionFolder, HttpTransport transport = {},
            HttpTransport fallback = {});
  // Stops the worker without performing what is still queued, cancels the request in flight
  // (the transport gives up within about a second) and drops every undelivered reply;
  // `takeUndelivered` first to keep them.
  ~ServerApi();
  ServerApi(const ServerApi&) = delete;
  ServerApi& operator=(const ServerApi&) = delete;

  // Queues a request and returns at once; `callback` runs later inside `pump`.
  void enqueue(std::string_view method, std::string_view path, std::string_view body, ApiCallback callback,
               bool auth);
  // Main thread, once per frame: runs the callbacks of every finished request, in order.
  void pump();

  // For replacing this client: stops the worker once the request in flight is done and returns
  // every reply not yet pumped, the unperformed requests as failures with kRequestCancelledError.
  // Their session bookkeeping is dropped. Hand the result to the next client's `adoptReplies`.
  std::vector<Completion> takeUndelivered();
  // Files replies taken from a previous client; the next `pump` runs them first.
  void adoptReplies(std::vector<Completion> replies);
  // At program exit: lets the worker perform what is queued (a run result, a log-out) until
  // the queue is empty or `seconds` have passed; true when everything was performed. A request
  // in flight at the deadline is cancelled when the client is destroyed. Replies are not delivered.
  bool finishQueued(double seconds);
  // Requests queued or in flight in every client of the process, safe from any thread: a stop
  // that cuts a long frame short waits for them as the end of a session would.
  static int unfinishedRequests();

  std::string describeServer() const;
  const ServerConfig& config() const { return config_; }
  bool usingFallback() const { return usingFallback_.load(); }

  // Login session.
  void health(ApiCallback callback);
  // `password` is wiped and emptied.
  void login(std::string_view username, std::string& password, bool remember, ApiCallback callback);
  void createAccount(std::string_view username, std::string& password, std::string_view invite,
                     ApiCallback callback);
  // False, with nothing sent and `callback` never called, when no refresh token is held.
  bool resume(ApiCallback callback);
  void logout();
  bool hasToken() const;
  // True once after an authenticated request finally ended with 401.
  bool takeSessionExpired();
  int64_t accountId() const;
  std::string username() const;

 private:
  void queueJob(std::string_view method, std::string_view path, std::string_view body, ApiCallback callback,
                bool auth, ApiCallback sessionStep);
  void workerLoop();
  HttpResult perform(const PendingRequest& job);
  HttpResult send(const HttpRequest& request);
  bool silentRefresh();
  void stopWorker();

  void applyAuthReply(const std::string& body, bool persist);
  // The body of "POST /v1/refresh", sent queued (resume) and in place (silentRefresh).
  static std::string refreshBody(const std::string& token);
  void setRefreshToken(std::string token);
  std::string loadSavedRefresh() const;

  ServerConfig config_;
  std::filesystem::path sessionFolder_;
  HttpTransport transport_;
  HttpTransport fallbackTransport_;
  std::atomic<bool> usingFallback_{false};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<PendingRequest> queue_;
  std::vector<Completion> completions_;
  std::string accessToken_;
  std::string refreshToken_;
  std::string username_;
  int64_t accountId_ = 0;
  bool sessionExpired_ = false;
  bool performing_ = false;  // the worker holds a request taken from the queue
  std::atomic<bool> running_{true};
  std::atomic<bool> cancelTransfer_{false};  // set by the destructor: the request in flight stops
  std::thread worker_;
};

}  // namespace ve
