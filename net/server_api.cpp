/*
 * Turns raw transfer results into ApiReply values with bounded error texts, and runs the client
 * that carries requests from the main thread to one worker thread and back. queueJob appends under
 * mutex_ and wakes the worker; workerLoop takes one job at a time, performs it (adding the bearer
 * token, trying the other route, renewing the token once after a 401) and files a Completion. pump
 * later runs sessionStep and then callback on the main thread and hands the replies back for the
 * worker to free. The `unfinished` counter is shared by every instance in the process.
 */
#include "net/server_api.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "gamedata/record_json.hpp"
#include "platform/bounded_text.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

std::string serviceText(std::string_view text) {
  if (text.size() <= kMaxServiceErrorBytes) return std::string(text);
  // A longer text keeps the prefix wholeCharacterLength allows within the first
  // kMaxServiceErrorBytes bytes, then "..." is appended.
  return std::string(text.substr(0, wholeCharacterLength(text.substr(0, kMaxServiceErrorBytes)))) + "...";
}

std::string serviceName(std::string name) { return cutToBytes(std::move(name), kMaxServiceNameBytes); }

const OrderedJson* replyMember(const ApiReply& reply, std::string_view key) {
  // Null for a reply without parsed JSON, a body that is no object or a missing key; the pointer
  // lives only as long as the reply's `json`.
  if (!reply.json || !reply.json->is_object()) return nullptr;
  auto it = reply.json->find(key);
  return it != reply.json->end() ? &*it : nullptr;
}

std::string replyErrorText(const OrderedJson* body, int32_t status) {
  if (body && body->is_object()) {
    auto it = body->find("error");
    // Only a string "error" is used; any other type falls through, e.g. status 503 gives "server
    // error 503".
    if (it != body->end() && it->is_string()) return serviceText(it->get_ref<const std::string&>());
  }
  return "server error " + std::to_string(status);
}

namespace {

// Every client's requests queued or in flight; read by a stop that waits for them.
std::atomic<int> unfinished{0};

}  // namespace

std::string replyErrorText(const std::string& body, int32_t status) {
  std::string refusal;
  // A body that is not JSON, or is refused, gives a discarded value, which is no object, so the
  // status text is used.
  const OrderedJson doc = parseBoundedJsonOr<OrderedJson>(body, refusal, kReplyLimits);
  return replyErrorText(&doc, status);
}

namespace {

// "GET /v1/characters": the request a message names, its query left out.
std::string requestLabel(const HttpRequest& request) {
  // Without '?', find returns npos and substr keeps the whole path.
  return request.method + " " + request.path.substr(0, request.path.find('?'));
}

// The error text of a 3xx answer, which is never followed: the request and where it pointed.
std::string redirectText(const HttpRequest& request, int32_t status, const std::string& location) {
  return requestLabel(request) + ": the service answered " + std::to_string(status) +
         (location.empty() ? std::string(" without saying where to") : " pointing to " + location) +
         ", which the game does not follow";
}

}  // namespace

ApiReply answeredReply(const HttpRequest& request, HttpResult result) {
  ApiReply reply;
  reply.ok = true;
  reply.status = result.status;
  reply.elapsedMs = result.elapsedMs;
  // A 3xx reply keeps no json and no body; callbacks see only the error text.
  if (result.status >= 300 && result.status <= 399) {
    reply.error = redirectText(request, result.status, result.location);
    secureClear(result.body);
    return reply;
  }
  // Read here, once, on the worker: the main thread gets the value, never the work.
  std::string refusal;
  OrderedJson doc = parseBoundedJsonOr<OrderedJson>(result.body, refusal, kReplyLimits);
  // A non-empty refusal means the body was too deep or too big; plain non-JSON leaves it empty and
  // only leaves `json` null.
  if (!refusal.empty()) {
    // No callback gets a body that would be too deep or too big to handle on the main thread.
    reply.error = refusedReplyText(request, refusal);
    secureClear(result.body);
    return reply;
  }
  if (!doc.is_discarded()) reply.json = std::make_shared<const OrderedJson>(std::move(doc));
  // A 2xx keeps `error` empty, which is what answered2xx needs; any other status takes its text
  // from the parsed body when there is one.
  if (!answered2xx(reply)) reply.error = replyErrorText(reply.json.get(), result.status);
  reply.body = std::move(result.body);
  return reply;
}

bool refreshEndsSavedLogin(int32_t status) {
  // Statuses such as 404, 429 or 500 give false, so silentRefresh keeps the refresh token for a
  // later try.
  return status == 400 || status == 401 || status == 403 || (status >= 200 && status <= 299);
}

std::chrono::seconds resumeBackoff(int32_t lostSessions) {
  if (lostSessions <= 1) return std::chrono::seconds(0);
  // Worked: 1 loss gives 0 s, 2 give 1 s, 3 give 2 s, 7 give 32 s, 8 give 64 s, capped to 60 s;
  // capping the shift at 6 keeps large counts from overflowing.
  const int64_t seconds = int64_t{1} << std::min(lostSessions - 2, 6);  // 1, 2, 4, ... 64
  return std::chrono::seconds(std::min<int64_t>(seconds, 60));
}

std::string refusedReplyText(const HttpRequest& request, const std::string& refusal) {
  return requestLabel(request) + ": the service's reply was refused (" + refusal +
         "); the service or something between it and the game is broken";
}

ServerApi::ServerApi(ServerConfig config, std::filesystem::path sessionFolder, HttpTransport transport,
                     HttpTransport fallback)
    : config_(std::move(config)), sessionFolder_(std::move(sessionFolder)) {
  if (transport) {
    transport_ = std::move(transport);
    fallbackTransport_ = std::move(fallback);
  } else {
    transport_ = cprTransport(config_);
    // The built fallback is a copy of the settings with lanAddress set to lanFallback, made only
    // when that is the sole other route.
    if (config_.url.empty() && config_.lanAddress.empty() && !config_.lanFallback.empty()) {
      ServerConfig viaLan = config_;
      viaLan.lanAddress = config_.lanFallback;
      fallbackTransport_ = cprTransport(viaLan);
    }
  }
  // Read before the worker thread exists, so this write needs no lock.
  refreshToken_ = loadSavedRefresh();
  // worker_ is the last member, so everything the thread uses is constructed before it starts.
  worker_ = std::thread([this] { workerLoop(); });
}

ServerApi::~ServerApi() {
  // Exit never waits on a service that does not answer.
  cancelTransfer_ = true;
  stopWorker();
  std::lock_guard lock(mutex_);
  // Queued requests are never performed, so their count leaves the process-wide total here.
  unfinished -= static_cast<int>(queue_.size());
  for (PendingRequest& job : queue_) secureClear(job.request.body);
  secureClear(accessToken_);
  secureClear(refreshToken_);
}

void ServerApi::stopWorker() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_.notify_all();
  // The joinable check lets the destructor call this again after takeUndelivered has already
  // joined.
  if (worker_.joinable()) worker_.join();
}

void ServerApi::enqueue(std::string_view method, std::string_view path, std::string_view body,
                        ApiCallback callback, bool auth, ApiCallback reader) {
  // enqueue always passes a null sessionStep.
  queueJob(method, path, body, std::move(callback), auth, nullptr, std::move(reader));
}

void ServerApi::queueJob(std::string_view method, std::string_view path, std::string_view body,
                         ApiCallback callback, bool auth, ApiCallback sessionStep, ApiCallback reader) {
  PendingRequest job;
  job.request.method = method;
  job.request.path = path;
  job.request.body = body;
  job.callback = std::move(callback);
  job.auth = auth;
  job.sessionStep = std::move(sessionStep);
  job.reader = std::move(reader);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++unfinished;
  }
  wake_.notify_all();
}

void ServerApi::pump() {
  std::vector<Completion> finished;
  {
    std::lock_guard lock(mutex_);
    // The swap takes the whole batch, so completions filed while the callbacks run wait for the
    // next pump.
    finished.swap(completions_);
  }
  // Without the lock: callbacks may queue requests and use the session.
  for (Completion& done : finished) {
    if (done.sessionStep) done.sessionStep(done.reply);
    if (done.callback) done.callback(done.reply);
  }
  if (finished.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // The worker wakes on a non-empty spent_ and drops these replies off the main thread.
    for (Completion& done : finished) spent_.push_back(std::move(done.reply));
  }
  wake_.notify_all();
}

std::vector<Completion> ServerApi::takeUndelivered() {
  stopWorker();
  std::lock_guard lock(mutex_);
  std::vector<Completion> replies;
  replies.swap(completions_);
  // Cleared so the next client's pump runs only the callers' callbacks, not this client's
  // bookkeeping.
  for (Completion& done : replies) done.sessionStep = nullptr;
  for (PendingRequest& job : queue_) {
    secureClear(job.request.body);
    Completion cancelled;
    cancelled.callback = std::move(job.callback);
    cancelled.reply.error = std::string(kRequestCancelledError);
    // ok stays false with kRequestCancelledError, which requestCancelled recognizes.
    replies.push_back(std::move(cancelled));
  }
  unfinished -= static_cast<int>(queue_.size());
  queue_.clear();
  return replies;
}

void ServerApi::adoptReplies(std::vector<Completion> replies) {
  std::lock_guard lock(mutex_);
  // Adopted replies go first, then any this client had already finished, so the older ones are
  // delivered first.
  for (Completion& done : completions_) replies.push_back(std::move(done));
  completions_ = std::move(replies);
}

bool ServerApi::finishQueued(double seconds) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The predicate also holds once the worker has stopped, so the queue and performing_ are checked
  // again: a stopped worker with work left gives false, as does the deadline.
  return wake_.wait_until(lock, deadline, [this] { return !running_ || (queue_.empty() && !performing_); }) &&
         queue_.empty() && !performing_;
}

int ServerApi::unfinishedRequests() { return unfinished.load(); }

std::string ServerApi::describeServer() const {
  if (!usingFallback_) return serverDisplayName(config_);
  return config_.host + ":" + std::to_string(config_.webPort) + " via LAN " + config_.lanFallback;
}

HttpResult ServerApi::perform(const PendingRequest& job, uint64_t& carried) {
  HttpRequest request = job.request;
  // The cancel flag travels by pointer, so a transfer in flight sees the destructor set it.
  request.cancel = &cancelTransfer_;
  carried = 0;
  if (job.auth) {
    std::lock_guard lock(mutex_);
    if (!accessToken_.empty()) {
      request.headers.emplace_back("Authorization", "Bearer " + accessToken_);
      // Records which token went out so a later 401 can be matched to it; a request without a
      // token keeps 0, which holdsToken never accepts.
      carried = tokenNumber_;
    }
  }
  HttpResult result = send(request);
  secureClear(request.body);
  // The header copies hold the bearer token, so they are wiped along with the body.
  for (auto& header : request.headers) secureClear(header.second);
  return result;
}

HttpResult ServerApi::send(const HttpRequest& request) {
  const bool fallbackFirst = usingFallback_ && fallbackTransport_;
  const HttpTransport& first = fallbackFirst ? fallbackTransport_ : transport_;
  // The route that last worked is tried first; on a failed transfer the other is tried, and
  // usingFallback_ flips only when that one succeeds. If both fail, the first route's result is
  // returned.
  HttpResult result = first(request);
  if (result.ok || !fallbackTransport_) return result;
  const HttpTransport& other = fallbackFirst ? transport_ : fallbackTransport_;
  HttpResult second = other(request);
  if (!second.ok) return result;
  usingFallback_ = !fallbackFirst;
  return second;
}

bool ServerApi::holdsToken(uint64_t carried) const {
  // A tokenNumber_ that moved on since the request was sent means a newer token was taken, so that
  // 401 is not about the current one.
  return carried != 0 && carried == tokenNumber_ && !accessToken_.empty();
}

// Renews the access token with the held refresh token; true when the request should be
// performed again. Only exactly 200 with a token renews it. An answer that says the token is bad
// ends the saved login, so it is not tried again and again; any other outcome keeps it.
bool ServerApi::silentRefresh() {
  std::string token;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock so the main thread may replace refreshToken_ meanwhile; `token` is
    // what this refresh speaks for.
    token = refreshToken_;
  }
  if (token.empty()) return false;
  HttpRequest refresh;
  refresh.method = "POST";
  refresh.path = "/v1/refresh";
  refresh.body = refreshBody(token);
  refresh.cancel = &cancelTransfer_;
  const HttpResult answer = send(refresh);
  secureClear(refresh.body);
  bool renewed = false;
  // No answer, or a status refreshEndsSavedLogin rejects, keeps the refresh token and returns
  // false.
  if (answer.ok && refreshEndsSavedLogin(answer.status)) {
    // The main thread may have applied another log-in meanwhile: the answer is for `token` only.
    if (answer.status == 200) {
      std::string refusal;
      const OrderedJson doc = parseBoundedJsonOr<OrderedJson>(answer.body, refusal, kReplyLimits);
      renewed = applyAuthReply(&doc, false, nullptr, &token).empty();
    }
    if (!renewed) endSavedLogin(token);
  }
  secureClear(token);
  return renewed;
}

ApiReply ServerApi::makeReply(const HttpRequest& request, HttpResult result) const {
  if (result.ok) {
    ApiReply reply = answeredReply(request, std::move(result));
    // Read after send, so it shows any route switch this transfer made.
    reply.viaFallback = usingFallback_;
    return reply;
  }
  ApiReply reply;
  reply.status = result.status;
  reply.elapsedMs = result.elapsedMs;
  reply.viaFallback = usingFallback_;
  // ok stays false: no HTTP answer came, only the transport's error.
  reply.error = "cannot reach " + serverDisplayName(config_) + ": " + result.error;
  return reply;
}

void ServerApi::noteSessionLost() {
  secureClear(accessToken_);
  sessionExpired_ = true;
  ++lostSessions_;
  // Example: a third loss in a row sets resumeAfter_ two seconds ahead.
  resumeAfter_ = std::chrono::steady_clock::now() + resumeBackoff(lostSessions_);
}

void ServerApi::workerLoop() {
  for (;;) {
    PendingRequest job;
    std::vector<ApiReply> spent;
    {
      std::unique_lock lock(mutex_);
      // Wakes for a stop, a queued job or spent replies to free.
      wake_.wait(lock, [this] { return !running_ || !queue_.empty() || !spent_.empty(); });
      spent.swap(spent_);
      if (spent.empty()) {
        // A stopped client performs nothing more; what is left stays queued for its owner.
        if (!running_ || queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        performing_ = true;
      }
    }
    // Freeing spent replies takes the whole round; the next job is taken on the following pass.
    if (!spent.empty()) continue;  // freed here, off the main thread
    uint64_t carried = 0;
    HttpResult result = perform(job, carried);
    // Only a refusal of the token held now is a lost session: the requests queued behind it went
    // without one, and another refresh would not bring it back.
    bool refused = false;
    if (job.auth && result.ok && result.status == 401) {
      std::lock_guard lock(mutex_);
      refused = holdsToken(carried);
    }
    // At most one retry; perform sets `carried` again, now to the renewed token's number.
    if (refused && silentRefresh()) result = perform(job, carried);

    ApiReply reply = makeReply(job.request, std::move(result));
    if (job.reader) job.reader(reply);
    secureClear(job.request.body);
    {
      std::lock_guard lock(mutex_);
      // Checked after any retry: only a request that still carried the token held now marks the
      // session lost.
      if (job.auth && reply.ok && reply.status == 401 && holdsToken(carried)) noteSessionLost();
      // Any authenticated 2xx resets the run of lost sessions, so the next loss resumes without
      // waiting.
      if (job.auth && answered2xx(reply)) lostSessions_ = 0;
      completions_.push_back(
          Completion{std::move(job.callback), std::move(reply), std::move(job.sessionStep)});
      performing_ = false;
      // Lowered under the same lock that clears performing_, so finishQueued and
      // unfinishedRequests see the job as done together.
      --unfinished;
    }
    wake_.notify_all();
  }
}

}  // namespace ve
