#pragma once
// The game-service client: every HTTP request of the game goes through `ServerApi`. One
// worker thread performs the queued requests in order (switching to the LAN-fallback route
// and renewing the login when needed); the main thread runs the reply callbacks in `pump`.
// The login session (tokens, the saved login) lives here too, under the same lock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gamedata/bounded_json.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/record_json.hpp"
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
  // A log-in that asked to be remembered and was taken, but whose saved login could not be
  // written: why (writeSavedLogin's problem). Empty otherwise.
  std::string notRemembered{};
  // Read on the worker, so no handler parses on the main thread: the body as JSON (null when it
  // is not JSON or was refused), and the records the request's reader took out of it.
  std::shared_ptr<const OrderedJson> json{};
  std::vector<CharacterRecord> characters{};
  std::vector<CloneSnapshot> clones{};
};

// The member `key` of the reply's JSON object; null when the body is no object or lacks it.
const OrderedJson* replyMember(const ApiReply& reply, std::string_view key);

// The reply arrived, its status is 2xx and its body was taken.
inline bool answered2xx(const ApiReply& reply) {
  return reply.ok && reply.status >= 200 && reply.status <= 299 && reply.error.empty();
}

// The reply arrived with a 2xx status but its body was refused (past kReplyLimits below).
inline bool refused2xx(const ApiReply& reply) {
  return reply.ok && reply.status >= 200 && reply.status <= 299 && !reply.error.empty();
}

// What runs on a request's reply; a request has up to three, each named for its role where it is
// held: the caller's `callback`, the client's own `sessionStep` and the request's `reader`. Each
// may take what the reply holds (swap the records out, and its old ones in): what is left in the
// reply is freed on the worker once the callbacks have run.
using ApiCallback = std::function<void(ApiReply&)>;

struct PendingRequest {
  HttpRequest request;
  ApiCallback callback;  // the caller's, run on the main thread inside `pump`
  bool auth = false;
  // The client's own bookkeeping (the session), run just before `callback`; it may turn an answer
  // it cannot use into a failure with its reason.
  ApiCallback sessionStep;
  // Runs on the worker once the body is read as JSON: takes the records the callback needs out of
  // `json`, so the main thread only moves them.
  ApiCallback reader{};
};

struct Completion {
  ApiCallback callback;
  ApiReply reply;
  ApiCallback sessionStep;
};

// The longest text of the service's a message takes (an "error", a refused character's name):
// the screens show their messages every frame.
inline constexpr size_t kMaxServiceErrorBytes = 512;

// A text of the service's for a message: at most kMaxServiceErrorBytes of it, whole characters,
// with "..." after a cut.
std::string serviceText(std::string_view text);

// The longest name, heritage or class of a character, a clone or a Pit player the game takes from
// the service or the Pit server. The game's own names take at most 32 bytes; the screens draw
// these in toasts and lines every frame.
inline constexpr size_t kMaxServiceNameBytes = 64;

// `name` cut to kMaxServiceNameBytes, whole characters kept and nothing added: it stays a name.
std::string serviceName(std::string name);

// The error text of an answer outside 2xx: the body's "error" string through serviceText, else
// "server error " + the status.
std::string replyErrorText(const std::string& body, int32_t status);
std::string replyErrorText(const OrderedJson* body, int32_t status);

// The reply to an answered request (`result.ok`) as the worker makes it: a 3xx named with where
// it pointed (never followed), the body read as JSON within kReplyLimits (refused past them, with
// refusedReplyText), and the error text of any other status outside 2xx.
ApiReply answeredReply(const HttpRequest& request, HttpResult result);

// Tokens and account names from the service are taken only within these lengths, so the saved
// login written from them can always be read back; tokens also go into a header, so only
// printable ASCII without blanks is taken.
inline constexpr size_t kMaxTokenBytes = 8192;
inline constexpr size_t kMaxAccountNameBytes = 256;

// The error text of a reply whose JSON body lies past kReplyLimits: the request ("GET
// /v1/characters", the query left out) and what is wrong.
std::string refusedReplyText(const HttpRequest& request, const std::string& refusal);

// Whether a refresh that did not renew the login, answered with `status`, ends the saved login:
// only an answer that says the refresh token itself is bad (400, 401, 403) or a 2xx that renews
// nothing does. A proxy's 3xx or 404, a 408, a 429, the service's own trouble and no answer at all
// say nothing of the token: the saved login is kept for a later try.
bool refreshEndsSavedLogin(int32_t status);

// The wait before a resume after `lostSessions` sessions were lost in a row: none after the first,
// then 1 s, doubling up to a minute, so a service that keeps refusing fresh tokens is never asked
// again at frame rate.
std::chrono::seconds resumeBackoff(int32_t lostSessions);

// The error text of requests that were still queued when their client was replaced.
inline constexpr std::string_view kRequestCancelledError = "request cancelled: server settings changed";

// The reply of a request its client handed on unperformed (takeUndelivered): it was never
// answered, and says nothing of the service.
inline bool requestCancelled(const ApiReply& reply) {
  return !reply.ok && reply.error == kRequestCancelledError;
}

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

  // Queues a request and returns at once; `reader` runs on the worker with the reply, then
  // `callback` later inside `pump`.
  void enqueue(std::string_view method, std::string_view path, std::string_view body, ApiCallback callback,
               bool auth, ApiCallback reader = {});
  // Main thread, once per frame: runs the callbacks of every finished request, in order, then
  // hands the replies to the worker to be freed, so a large one never costs the frame.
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
  // False, with nothing sent and `callback` never called, when no refresh token is held or the
  // session was lost again soon after the last resume (resumeBackoff). An answer that does not
  // renew the login carries why in the reply's error; it ends the saved login only when
  // refreshEndsSavedLogin says so, else the saved login is kept for a later try.
  bool resume(ApiCallback callback);
  void logout();
  bool hasToken() const;
  // True once after an authenticated request that carried the current access token finally
  // ended with 401. The requests queued behind it, sent without a token, are the same loss.
  bool takeSessionExpired();
  int64_t accountId() const;
  std::string username() const;

 private:
  void queueJob(std::string_view method, std::string_view path, std::string_view body, ApiCallback callback,
                bool auth, ApiCallback sessionStep, ApiCallback reader = {});
  void workerLoop();
  // `carried`: the number of the access token the request carried, 0 when it carried none.
  HttpResult perform(const PendingRequest& job, uint64_t& carried);
  // Under the lock: the token numbered `carried` is the one held now.
  bool holdsToken(uint64_t carried) const;
  HttpResult send(const HttpRequest& request);
  bool silentRefresh();
  void stopWorker();
  // The reply of a finished transfer (answeredReply, or the route's failure).
  ApiReply makeReply(const HttpRequest& request, HttpResult result) const;
  // Under the lock: an authenticated request finally ended with 401; the next resume waits.
  void noteSessionLost();

  // Empty when the reply's token (and, with `persist`, its refresh token) was taken; else why not.
  // With `persist`, a refresh token missing or not saved leaves why in `unsaved`, and no saved
  // login. With `renewing`, the reply is taken only while that is still the refresh token held.
  std::string applyAuthReply(const OrderedJson* doc, bool persist, std::string* unsaved = nullptr,
                             const std::string* renewing = nullptr);
  // The body of "POST /v1/refresh", sent queued (resume) and in place (silentRefresh).
  static std::string refreshBody(const std::string& token);
  void setRefreshToken(std::string token);
  // Forgets the refresh token and ends the saved login, unless the token held is no longer `sent`:
  // a log-in applied while `sent` was on its way keeps its own.
  void endSavedLogin(const std::string& sent);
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
  std::vector<ApiReply> spent_;  // replies whose callbacks have run, freed by the worker
  std::string accessToken_;
  std::string refreshToken_;
  std::string username_;
  int64_t accountId_ = 0;
  bool sessionExpired_ = false;
  uint64_t tokenNumber_ = 0;  // counts the access tokens taken: a 401 tells which one it refused
  int32_t lostSessions_ = 0;  // sessions lost in a row, with no authenticated request answered since
  std::chrono::steady_clock::time_point resumeAfter_{};
  bool performing_ = false;  // the worker holds a request taken from the queue
  std::atomic<bool> running_{true};
  std::atomic<bool> cancelTransfer_{false};  // set by the destructor: the request in flight stops
  std::thread worker_;
};

}  // namespace ve
