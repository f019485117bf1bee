#include "net/server_api.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "gamedata/record_json.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

using Json = nlohmann::json;

namespace {

// Every client's requests queued or in flight; read by a stop that waits for them.
std::atomic<int> unfinished{0};

}  // namespace

std::string replyErrorText(const std::string& body, int32_t status) {
  std::string refusal;
  const Json doc = parseBoundedJsonOr(body, refusal, kReplyLimits);
  if (doc.is_object()) {
    auto it = doc.find("error");
    if (it != doc.end() && it->is_string()) return it->get<std::string>();
  }
  return "server error " + std::to_string(status);
}

std::string refusedReplyText(const HttpRequest& request, const std::string& refusal) {
  const std::string_view path = std::string_view(request.path).substr(0, request.path.find('?'));
  return request.method + " " + std::string(path) + ": the service's reply was refused (" + refusal +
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
    if (config_.url.empty() && config_.lanAddress.empty() && !config_.lanFallback.empty()) {
      ServerConfig viaLan = config_;
      viaLan.lanAddress = config_.lanFallback;
      fallbackTransport_ = cprTransport(viaLan);
    }
  }
  refreshToken_ = loadSavedRefresh();
  worker_ = std::thread([this] { workerLoop(); });
}

ServerApi::~ServerApi() {
  // Exit never waits on a service that does not answer.
  cancelTransfer_ = true;
  stopWorker();
  std::lock_guard lock(mutex_);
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
  if (worker_.joinable()) worker_.join();
}

void ServerApi::enqueue(std::string_view method, std::string_view path, std::string_view body,
                        ApiCallback callback, bool auth) {
  queueJob(method, path, body, std::move(callback), auth, nullptr);
}

void ServerApi::queueJob(std::string_view method, std::string_view path, std::string_view body,
                         ApiCallback callback, bool auth, ApiCallback sessionStep) {
  PendingRequest job;
  job.request.method = method;
  job.request.path = path;
  job.request.body = body;
  job.callback = std::move(callback);
  job.auth = auth;
  job.sessionStep = std::move(sessionStep);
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
    finished.swap(completions_);
  }
  // Without the lock: callbacks may queue requests and use the session.
  for (const Completion& done : finished) {
    if (done.sessionStep) done.sessionStep(done.reply);
    if (done.callback) done.callback(done.reply);
  }
}

std::vector<Completion> ServerApi::takeUndelivered() {
  stopWorker();
  std::lock_guard lock(mutex_);
  std::vector<Completion> replies;
  replies.swap(completions_);
  for (Completion& done : replies) done.sessionStep = nullptr;
  for (PendingRequest& job : queue_) {
    secureClear(job.request.body);
    Completion cancelled;
    cancelled.callback = std::move(job.callback);
    cancelled.reply.error = std::string(kRequestCancelledError);
    replies.push_back(std::move(cancelled));
  }
  unfinished -= static_cast<int>(queue_.size());
  queue_.clear();
  return replies;
}

void ServerApi::adoptReplies(std::vector<Completion> replies) {
  std::lock_guard lock(mutex_);
  for (Completion& done : completions_) replies.push_back(std::move(done));
  completions_ = std::move(replies);
}

bool ServerApi::finishQueued(double seconds) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  return wake_.wait_until(lock, deadline, [this] { return !running_ || (queue_.empty() && !performing_); }) &&
         queue_.empty() && !performing_;
}

int ServerApi::unfinishedRequests() { return unfinished.load(); }

std::string ServerApi::describeServer() const {
  if (!usingFallback_) return serverDisplayName(config_);
  return config_.host + ":" + std::to_string(config_.webPort) + " via LAN " + config_.lanFallback;
}

HttpResult ServerApi::perform(const PendingRequest& job) {
  HttpRequest request = job.request;
  request.cancel = &cancelTransfer_;
  if (job.auth) {
    std::lock_guard lock(mutex_);
    if (!accessToken_.empty()) request.headers.emplace_back("Authorization", "Bearer " + accessToken_);
  }
  HttpResult result = send(request);
  secureClear(request.body);
  for (auto& header : request.headers) secureClear(header.second);
  return result;
}

HttpResult ServerApi::send(const HttpRequest& request) {
  const bool fallbackFirst = usingFallback_ && fallbackTransport_;
  const HttpTransport& first = fallbackFirst ? fallbackTransport_ : transport_;
  HttpResult result = first(request);
  if (result.ok || !fallbackTransport_) return result;
  const HttpTransport& other = fallbackFirst ? transport_ : fallbackTransport_;
  HttpResult second = other(request);
  if (!second.ok) return result;
  usingFallback_ = !fallbackFirst;
  return second;
}

// Renews the access token with the held refresh token; true when the request should be
// performed again.
bool ServerApi::silentRefresh() {
  std::string token;
  {
    std::lock_guard lock(mutex_);
    token = refreshToken_;
  }
  if (token.empty()) return false;
  HttpRequest refresh;
  refresh.method = "POST";
  refresh.path = "/v1/refresh";
  refresh.body = refreshBody(token);
  refresh.cancel = &cancelTransfer_;
  secureClear(token);
  const HttpResult answer = send(refresh);
  secureClear(refresh.body);
  if (answer.ok && answer.status == 200 && boundedJsonRefusal(answer.body, kReplyLimits).empty()) {
    applyAuthReply(answer.body, false);
    return true;
  }
  if (answer.ok && answer.status == 401) setRefreshToken({});
  return false;
}

void ServerApi::workerLoop() {
  for (;;) {
    PendingRequest job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
      // A stopped client performs nothing more; what is left stays queued for its owner.
      if (!running_ || queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      performing_ = true;
    }
    HttpResult result = perform(job);
    if (job.auth && result.ok && result.status == 401 && silentRefresh()) result = perform(job);

    ApiReply reply;
    reply.ok = result.ok;
    reply.status = result.status;
    reply.elapsedMs = result.elapsedMs;
    reply.viaFallback = usingFallback_;
    // Counted, not built: the screens parse an accepted body again on the main thread.
    const std::string refusal = result.ok ? boundedJsonRefusal(result.body, kReplyLimits) : std::string();
    if (!result.ok) {
      reply.error = "cannot reach " + serverDisplayName(config_) + ": " + result.error;
    } else if (!refusal.empty()) {
      // No callback gets a body that would be too deep or too big to handle on the main thread.
      reply.error = refusedReplyText(job.request, refusal);
      secureClear(result.body);
    } else if (!answered2xx(reply)) {
      reply.error = replyErrorText(result.body, result.status);
    }
    reply.body = std::move(result.body);
    secureClear(job.request.body);
    {
      std::lock_guard lock(mutex_);
      if (job.auth && reply.ok && reply.status == 401) {
        secureClear(accessToken_);
        sessionExpired_ = true;
      }
      completions_.push_back(
          Completion{std::move(job.callback), std::move(reply), std::move(job.sessionStep)});
      performing_ = false;
      --unfinished;
    }
    wake_.notify_all();
  }
}

}  // namespace ve
