/*
 * Tests ServerApi, the client that queues HTTP requests to the game service, performs them on a
 * worker thread through an HttpTransport, and hands each ApiReply to its callback only when the
 * owner pumps, in queue order, on the pumping thread. Beside it are the free helpers that judge a
 * reply: answered2xx, replyErrorText with its byte bound, and answeredReply. TestService plays the
 * service over loopback with forced replies and delays, while RouteTest and GatedRoute wrap
 * transports so that a test decides which route answers and when. Further tests cover a primary
 * route with a LAN fallback, finishQueued's time bound, destruction that waits at most for the
 * transfer in flight, the process-wide count of unfinished requests, and moving undelivered
 * replies to a new client.
 */
#include "net/server_api.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/net/service_test_helpers.hpp"
#include "tests/support/loopback_ports.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using test::TempFolder;
using test::TestService;

// Each reply is kept with the path that asked for it, so delivery order can be checked against
// enqueue order.
struct Collected {
  std::vector<ApiReply> replies;
  std::vector<std::string> order;
};

TEST(Answered2xxTest, OnlyAnArrivedReplyWithA2xxStatus) {
  struct Case {
    bool ok;
    int32_t status;
    bool answered;
  };
  // 199 and 300 test both edges of 200 to 299; ok false with status 200 shows that a transfer that
  // did not arrive never counts.
  const Case cases[] = {{true, 200, true},  {true, 204, true},  {true, 299, true},   {true, 199, false},
                        {true, 300, false}, {true, 401, false}, {false, 200, false}, {false, 0, false}};
  for (const Case& c : cases) {
    ApiReply reply;
    reply.ok = c.ok;
    reply.status = c.status;
    EXPECT_EQ(answered2xx(reply), c.answered) << c.ok << " " << c.status;
  }
}

TEST(ReplyErrorTextTest, UsesTheBodysErrorStringElseTheStatus) {
  // Only a string "error" member is used, even an empty one; a non-string error, another member, a
  // non-object or a non-JSON body falls back to "server error" and the status.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error":"name taken"})", "name taken"},
      {R"({"error":""})", ""},
      {R"({"error":7})", "server error 400"},
      {R"({"message":"x"})", "server error 400"},
      {R"(["error"])", "server error 400"},
      {"<html>bad gateway</html>", "server error 400"},
      {"", "server error 400"},
  };
  for (auto [body, text] : cases) EXPECT_EQ(replyErrorText(body, 400), text) << body;

  // Shown every frame: cut at the bound, and never inside a character.
  const std::string exact(kMaxServiceErrorBytes, 'x');
  // At exactly kMaxServiceErrorBytes the text passes whole; one byte over, it is cut to the bound
  // and "..." is added.
  EXPECT_EQ(replyErrorText(R"({"error":")" + exact + R"("})", 400), exact);
  EXPECT_EQ(replyErrorText(R"({"error":"x)" + exact + R"("})", 400), exact + "...");
  std::string twoByte;
  while (twoByte.size() < kMaxServiceErrorBytes + 10) twoByte += "\xC3\xA9";
  // "x" shifts the two-byte characters by one byte, so the bound lands inside a character; the cut
  // keeps "x" and kMaxServiceErrorBytes - 2 bytes of pairs, one byte under the bound, since the
  // next pair would be split.
  const std::string cut = replyErrorText(R"({"error":"x)" + twoByte + R"("})", 400);
  EXPECT_EQ(cut, "x" + twoByte.substr(0, kMaxServiceErrorBytes - 2) + "...");
}

class ServerApiTest : public ::testing::Test {
 protected:
  // The client talks to the fixture's loopback service through the transport
  // test::trustingTransport builds for it, and keeps its files in the fixture's temporary folder.
  std::unique_ptr<ServerApi> makeApi() {
    const ServerConfig config = test::configFor(service);
    return std::make_unique<ServerApi>(config, folder.path(), test::trustingTransport(config, service));
  }

  TestService service;
  TempFolder folder;
};

TEST_F(ServerApiTest, CallbacksRunInQueueOrderOnThePumpingThread) {
  auto api = makeApi();
  Collected got;
  std::vector<std::thread::id> threads;
  // The last argument, false, leaves out `auth` for all three requests.
  for (const char* path : {"/v1/health", "/v1/characters", "/v1/health?again=1"}) {
    api->enqueue(
        "GET", path, "",
        [&, path](const ApiReply& reply) {
          got.order.push_back(path);
          got.replies.push_back(reply);
          threads.push_back(std::this_thread::get_id());
        },
        false);
  }
  // Callbacks run only inside pumps, so the test pumps until all three have run.
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return got.order.size() == 3; }));
  EXPECT_EQ(got.order, (std::vector<std::string>{"/v1/health", "/v1/characters", "/v1/health?again=1"}));
  // Every callback ran on the test thread, the one that pumped, not on the worker.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(got.replies[0].status, 200);
  EXPECT_EQ(got.replies[0].error, "");
  // Not logged in: the service refuses, and without `auth` no session state changes.
  EXPECT_EQ(got.replies[1].status, 401);
  EXPECT_EQ(got.replies[1].error, "unauthorized");
  EXPECT_FALSE(api->takeSessionExpired());
}

// A request enqueued from a callback must not be delivered in the same pump, even when the worker
// answers it during the 200 ms sleep.
TEST_F(ServerApiTest, RequestQueuedFromACallbackIsAnsweredInALaterPump) {
  auto api = makeApi();
  int outer = 0;
  int inner = 0;
  api->enqueue(
      "GET", "/v1/health", "",
      [&](const ApiReply&) {
        ++outer;
        api->enqueue(
            "GET", "/v1/health", "", [&](const ApiReply&) { ++inner; }, false);
        // The worker may answer at once; it still must not run inside this pump.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      },
      false);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return outer == 1; }));
  // The pump that ran the outer callback has returned without running the inner one.
  EXPECT_EQ(inner, 0);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return inner == 1; }));
}

TEST_F(ServerApiTest, ErrorTexts) {
  auto api = makeApi();
  // forceReply fixes a route's status and body; the 503 has an empty body, so its error text falls
  // back to the status.
  service.forceReply("GET", "/v1/health", 503, "");
  service.forceReply("POST", "/v1/accounts", 400, R"({"error":""})");
  std::vector<ApiReply> replies;
  auto keep = [&](const ApiReply& reply) { replies.push_back(reply); };
  api->enqueue("GET", "/v1/health", "", keep, false);
  api->enqueue("POST", "/v1/accounts", "{}", keep, false);
  // Two identical sign-ups: the first creates the account (201), the second meets the taken
  // username (409) with the service's own error text.
  api->enqueue("POST", "/v1/accounts", R"({"password":"p","username":"u"})", keep, false);
  api->enqueue("POST", "/v1/accounts", R"({"password":"p","username":"u"})", keep, false);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return replies.size() == 4; }));
  // A 503 is still a reply that arrived: ok is true, and only the status tells of the failure.
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].status, 503);
  EXPECT_EQ(replies[0].error, "server error 503");
  EXPECT_EQ(replies[1].status, 400);
  // An empty "error" string is kept as an empty error, not replaced by the status text.
  EXPECT_EQ(replies[1].error, "");
  EXPECT_EQ(replies[2].status, 201);
  EXPECT_EQ(replies[2].error, "");
  EXPECT_EQ(replies[3].status, 409);
  EXPECT_EQ(replies[3].error, "username taken");
  EXPECT_EQ(replies[3].body, R"({"error":"username taken"})");
}

TEST_F(ServerApiTest, AnErrorTextOfMegabytesIsCut) {
  auto api = makeApi();
  service.forceReply("POST", "/v1/characters", 409,
                     R"({"error":")" + std::string(size_t{8} << 20, 'e') + R"("})");
  ApiReply got;
  bool done = false;
  api->enqueue(
      "POST", "/v1/characters", "{}", [&](const ApiReply& reply) { got = reply, done = true; }, false);
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
  EXPECT_EQ(got.status, 409);
  EXPECT_EQ(got.error, std::string(kMaxServiceErrorBytes, 'e') + "...");
}

TEST(ServerApiUnreachableTest, ReportsTheServerAndTheTransportError) {
  TempFolder folder;
  ServerConfig config;
  config.host = "127.0.0.1";
  // No service listens on this port, so the transfer fails before any status arrives.
  config.webPort = test::closedLoopbackPort();
  ServerApi api(config, folder.path());
  ApiReply got;
  bool done = false;
  api.enqueue(
      "GET", "/v1/health", "", [&](const ApiReply& reply) { got = reply, done = true; }, false);
  ASSERT_TRUE(test::pumpUntil(api, [&] { return done; }));
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.status, 0);
  const std::string prefix =
      "cannot reach 127.0.0.1:" + std::to_string(config.webPort) + ": Failed to connect";
  // rfind(prefix, 0) == 0 checks only that the error begins with the prefix, leaving the library's
  // further text free.
  EXPECT_EQ(got.error.rfind(prefix, 0), 0u) << got.error;
  EXPECT_EQ(api.describeServer(), "127.0.0.1:" + std::to_string(config.webPort));
}

TEST(ServerApiUnreachableTest, SilentServiceDoesNotHoldUpDestruction) {
  test::SilentListener silent;
  TempFolder folder;
  ServerConfig config;
  config.url = "https://127.0.0.1:" + std::to_string(silent.port());
  config.timeoutMs = 800;
  int called = 0;
  {
    // Five requests to a listener that never answers, under an 800 ms time-out; nothing pumps, so
    // no callback may run whatever happens to the requests.
    ServerApi api(config, folder.path());
    for (int i = 0; i < 5; ++i) api.enqueue("GET", "/v1/health", "", [&](const ApiReply&) { ++called; }, false);
  }  // waits for the one request in flight at most, never for the four behind it
  EXPECT_EQ(called, 0);
}

TEST(ServerApiUnreachableTest, AServiceThatNeverAnswersDoesNotHoldUpDestruction) {
  // Plain HTTP to a listener that never accepts: the request goes out and no answer comes, under
  // a time-out of 0, which the transfer library would take as none.
  auto silent = std::make_unique<test::SilentListener>();
  TempFolder folder;
  ServerConfig config;
  config.url = "http://127.0.0.1:" + std::to_string(silent->port());
  config.timeoutMs = 0;
  const HttpTransport real = cprTransport(config);
  std::atomic<bool> started{false};
  // The wrapper marks that the worker has begun a transfer, then passes the request to the real
  // transport.
  auto api = std::make_unique<ServerApi>(config, folder.path(), [&](const HttpRequest& request) {
    started = true;
    return real(request);
  });
  // With a null callback the request is still performed, but nothing is called back.
  api->enqueue("POST", "/v1/runs", "{}", nullptr, false);
  // Wait up to 30 s for the worker to start, so destruction is tested with a request truly in
  // flight.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!started && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(started);
  // The one request cannot finish within 50 ms, so finishQueued reports false.
  EXPECT_FALSE(api->finishQueued(0.05)) << "nothing answers";

  // Destroying on another thread lets the test bound the wait; if it runs past 30 s, the listener
  // is destroyed so the worker ends and the test cannot hang.
  std::future<void> destroyed = std::async(std::launch::async, [&] { api.reset(); });
  const bool ended = destroyed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Closing the listener resets the connection, so a worker stuck in the transfer ends after all.
  if (!ended) silent.reset();
  destroyed.wait();
  EXPECT_TRUE(ended) << "destruction waited for a transfer that never ends";
}

// Two real routes: a live one to the service and a dead one to a closed port; a switch
// decides which of them each route currently uses.
class RouteTest : public ::testing::Test {
 protected:
  // The flags and counters are shared pointers copied into the returned transport, so the fixture
  // flips and reads the same values the routes use.
  HttpTransport route(std::shared_ptr<std::atomic<bool>> up, std::shared_ptr<std::atomic<int>> calls) {
    ServerConfig dead;
    dead.url = "https://127.0.0.1:" + std::to_string(test::closedLoopbackPort());
    HttpTransport live = test::trustingTransport(test::configFor(service), service);
    HttpTransport down = cprTransport(dead);
    return [=](const HttpRequest& request) {
      ++*calls;
      return *up ? live(request) : down(request);
    };
  }

  // A client whose primary route starts down and whose fallback starts up.
  std::unique_ptr<ServerApi> makeApi() {
    // A host reached by name with a LAN fallback address, which describeServer reports as the
    // route in use.
    ServerConfig config;
    config.host = "play.example";
    config.lanFallback = "127.0.0.1";
    return std::make_unique<ServerApi>(config, folder.path(), route(primaryUp, primaryCalls),
                                       route(fallbackUp, fallbackCalls));
  }

  // Uses EXPECT, not ASSERT, because a fatal GoogleTest assertion can only stand in a function
  // returning void.
  ApiReply call(ServerApi& api, const char* path) {
    ApiReply got;
    bool done = false;
    api.enqueue(
        "GET", path, "", [&](const ApiReply& reply) { got = reply, done = true; }, false);
    EXPECT_TRUE(test::pumpUntil(api, [&] { return done; }));
    return got;
  }

  TestService service;
  TempFolder folder;
  // The primary route starts down and the fallback up.
  std::shared_ptr<std::atomic<bool>> primaryUp = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> fallbackUp = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<int>> primaryCalls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> fallbackCalls = std::make_shared<std::atomic<int>>(0);
};

TEST_F(RouteTest, FallbackTakesOverAndHandsBack) {
  auto client = makeApi();
  ServerApi& api = *client;

  // The primary is tried first and fails, the fallback answers, and the client switches to it: one
  // call each.
  EXPECT_EQ(call(api, "/v1/health").status, 200);
  EXPECT_TRUE(api.usingFallback());
  EXPECT_EQ(api.describeServer(), "play.example:443 via LAN 127.0.0.1");
  EXPECT_EQ(*primaryCalls, 1);
  EXPECT_EQ(*fallbackCalls, 1);

  // The fallback is now tried first.
  EXPECT_EQ(call(api, "/v1/health").status, 200);
  EXPECT_EQ(*primaryCalls, 1);
  EXPECT_EQ(*fallbackCalls, 2);

  *fallbackUp = false;
  *primaryUp = true;
  // The fallback is tried first and fails (its third call), the primary answers (its second), and
  // the client switches back.
  EXPECT_EQ(call(api, "/v1/health").status, 200);
  EXPECT_FALSE(api.usingFallback());
  EXPECT_EQ(api.describeServer(), "play.example");
  EXPECT_EQ(*fallbackCalls, 3);
  EXPECT_EQ(*primaryCalls, 2);
}

TEST_F(RouteTest, NeitherRouteAnswering) {
  auto client = makeApi();
  ServerApi& api = *client;
  EXPECT_EQ(call(api, "/v1/health").status, 200);
  ASSERT_TRUE(api.usingFallback());

  *fallbackUp = false;
  // Both routes fail: the fallback is tried, then the primary, one more call each.
  const ApiReply reply = call(api, "/v1/health");
  EXPECT_FALSE(reply.ok);
  // The first route tried was the fallback; its error is the one reported.
  EXPECT_EQ(reply.error.rfind("cannot reach play.example: Failed to connect to 127.0.0.1 port", 0), 0u)
      << reply.error;
  // With no route answering, the client keeps the fallback as its choice.
  EXPECT_TRUE(api.usingFallback());
  EXPECT_EQ(*primaryCalls, 2);
  EXPECT_EQ(*fallbackCalls, 2);
}

TEST_F(RouteTest, AnyAnswerIsFinal) {
  *primaryUp = true;
  // The primary answers with an error status, yet that answer ends the request, so the fallback is
  // never called.
  service.forceReply("GET", "/v1/health", 503, R"({"error":"maintenance"})");
  ServerApi api(ServerConfig{}, folder.path(), route(primaryUp, primaryCalls),
                route(fallbackUp, fallbackCalls));
  const ApiReply reply = call(api, "/v1/health");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.error, "maintenance");
  EXPECT_EQ(*fallbackCalls, 0);
  EXPECT_FALSE(api.usingFallback());
}

TEST_F(RouteTest, WithoutFallbackAnUnreachableServiceIsReportedAfterOneTry) {
  // With a single transport, its one failed try is reported at once.
  ServerApi api(ServerConfig{}, folder.path(), route(primaryUp, primaryCalls));
  EXPECT_FALSE(call(api, "/v1/health").ok);
  EXPECT_EQ(*primaryCalls, 1);
  EXPECT_FALSE(api.usingFallback());
}

TEST_F(ServerApiTest, DestructionDropsQueuedRequestsWithoutPerformingThem) {
  // A 300 ms reply delay keeps requests queued when the client is destroyed at the closing brace.
  service.setReplyDelayMs(300);
  int called = 0;
  {
    auto api = makeApi();
    for (int i = 0; i < 3; ++i)
      api->enqueue(
          "GET", "/v1/health", "", [&](const ApiReply&) { ++called; }, false);
  }
  EXPECT_EQ(called, 0);
  // At most the request already in flight reached the service.
  EXPECT_LE(service.requests().size(), 1u);
}

TEST_F(ServerApiTest, FinishQueuedPerformsWhatIsQueuedWithinTheBound) {
  service.setReplyDelayMs(50);
  auto api = makeApi();
  for (int i = 0; i < 3; ++i) api->enqueue("POST", "/v1/logout", "{}", nullptr, false);
  // At 50 ms per reply, three logouts finish well within 5 s, and all three reach the service.
  EXPECT_TRUE(api->finishQueued(5.0));
  EXPECT_EQ(service.requests().size(), 3u);
  // With nothing queued, finishQueued reports true even with a bound of 0.
  EXPECT_TRUE(api->finishQueued(0.0)) << "nothing left";

  // A bound too short for the queue: false, and what is left is not performed afterwards.
  service.setReplyDelayMs(400);
  service.clearRequests();
  for (int i = 0; i < 4; ++i) api->enqueue("GET", "/v1/health", "", nullptr, false);
  // Four replies of 400 ms cannot finish in 0.1 s; destroying the client then drops what is left,
  // so fewer than four reach the service.
  EXPECT_FALSE(api->finishQueued(0.1));
  api.reset();
  EXPECT_LT(service.requests().size(), 4u);
}

// A route that answers only while its gate is open (or once the client cancels the transfer), so
// a test knows which requests are still in flight.
class GatedRoute {
 public:
  void open(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
  }
  HttpTransport transport() {
    // The transport captures this, so the GatedRoute must outlive each client using it; wait_for
    // with 5 ms lets it see open() and a cancel without a notify.
    return [this](const HttpRequest& request) {
      std::unique_lock lock(mutex_);
      while (!open_ && !(request.cancel && request.cancel->load()))
        wake_.wait_for(lock, std::chrono::milliseconds(5));
      return HttpResult{.ok = true, .status = 200, .body = "{}", .error = {}, .elapsedMs = 0.0};
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = false;
};

TEST(ServerApiUnfinishedTest, CountsWhatEveryClientStillHasToDo) {
  TempFolder folder;
  GatedRoute routeA, routeB;
  // unfinishedRequests is static and counts over every client, so it must start at 0.
  ASSERT_EQ(ServerApi::unfinishedRequests(), 0);
  auto first = std::make_unique<ServerApi>(ServerConfig{}, folder.path(), routeA.transport());
  auto second = std::make_unique<ServerApi>(ServerConfig{}, folder.path(), routeB.transport());
  for (int i = 0; i < 3; ++i) first->enqueue("GET", "/v1/health", "", nullptr, false);
  second->enqueue("GET", "/v1/health", "", nullptr, false);
  EXPECT_EQ(ServerApi::unfinishedRequests(), 4);  // queued or in flight
  // Opening B's gate lets the second client perform its one request.
  routeB.open(true);
  ASSERT_TRUE(second->finishQueued(60.0));
  EXPECT_EQ(ServerApi::unfinishedRequests(), 3);  // performed

  routeB.open(false);
  for (int i = 0; i < 2; ++i) second->enqueue("GET", "/v1/health", "", nullptr, false);
  EXPECT_EQ(ServerApi::unfinishedRequests(), 5);
  second.reset();  // the one in flight cancelled, the queued one dropped
  EXPECT_EQ(ServerApi::unfinishedRequests(), 3);
  // Opening A's gate lets the first client's request in flight end.
  routeA.open(true);
  (void)first->takeUndelivered();  // performed or handed on as cancelled
  EXPECT_EQ(ServerApi::unfinishedRequests(), 0);
}

TEST_F(ServerApiTest, UndeliveredRepliesMoveToTheNextClient) {
  // A 300 ms delay holds the first request on the worker while the others wait; the login adds a
  // fourth.
  service.setReplyDelayMs(300);
  auto api = makeApi();
  std::vector<ApiReply> old;
  for (int i = 0; i < 3; ++i)
    api->enqueue(
        "GET", "/v1/health", "", [&](const ApiReply& reply) { old.push_back(reply); }, false);
  std::string password = "pw";
  api->login("ann", password, false, [&](const ApiReply& reply) { old.push_back(reply); });
  // Let the worker take the first request, so one is in flight when the client goes.
  while (service.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Takes every completion not yet delivered, in flight or queued, before the client goes; nothing
  // was pumped, so old stays empty.
  std::vector<Completion> leftovers = api->takeUndelivered();
  api.reset();
  EXPECT_TRUE(old.empty());
  EXPECT_EQ(leftovers.size(), 4u);

  service.setReplyDelayMs(0);
  auto next = makeApi();
  // The next client delivers the adopted completions on its pumps, ahead of its own replies.
  next->adoptReplies(std::move(leftovers));
  bool fresh = false;
  next->enqueue(
      "GET", "/v1/health", "",
      [&](const ApiReply&) {
        fresh = true;
        EXPECT_EQ(old.size(), 4u);  // the adopted replies ran first
      },
      false);
  ASSERT_TRUE(test::pumpUntil(*next, [&] { return fresh; }));
  ASSERT_EQ(old.size(), 4u);
  // The request in flight keeps its real 200; the three never performed, the login among them,
  // come back as cancelled.
  EXPECT_EQ(old[0].status, 200);  // the one that was in flight
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_FALSE(old[i].ok);
    EXPECT_EQ(old[i].error, kRequestCancelledError);
  }
  // The cancelled login leaves the new client without a token.
  EXPECT_FALSE(next->hasToken());
  EXPECT_EQ(service.requests().size(), 2u);  // the in-flight health and the new one
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// Every answered body is read once, on the worker, into the value handed over; past the bounds it
// is refused, a redirect is named, and other statuses get their error text.
TEST(AnsweredReplyTest, TheBodyIsReadOnceIntoTheValueHandedOver) {
  // The path carries a query; the redirect error text names the path without it.
  const HttpRequest login{"POST", "/v1/login?x=1", "{}", {}};
  struct Case {
    int32_t status;
    std::string body;
    std::string location;
    const char* json;  // the value handed over, dumped; null for none
    std::string error;
    bool bodyKept;
  };
  // Rows: JSON kept; a non-JSON 200 body kept with no value and no error; a 400 using its error
  // string; HTML on 502 giving the status text; 100 nested arrays refused past 64 levels; a 307
  // with a location refused; refused bodies are dropped.
  const Case cases[] = {
      {200, R"({"b":1,"a":[2]})", "", R"({"b":1,"a":[2]})", "", true},
      {200, "not json", "", nullptr, "", true},
      {400, R"({"error":"bad name"})", "", R"({"error":"bad name"})", "bad name", true},
      {502, "<html>gateway</html>", "", nullptr, "server error 502", true},
      {200, std::string(100, '[') + std::string(100, ']'), "", nullptr,
       refusedReplyText(login, "nested deeper than 64 levels"), false},
      {307, R"({"token":"t"})", "http://127.0.0.1:1/steal", nullptr,
       "POST /v1/login: the service answered 307 pointing to http://127.0.0.1:1/steal, which the game "
       "does not follow",
       false},
  };
  for (const Case& c : cases) {
    HttpResult result;
    result.ok = true;
    result.status = c.status;
    result.body = c.body;
    result.location = c.location;
    const ApiReply reply = answeredReply(login, result);
    SCOPED_TRACE(c.body);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, c.status);
    // A dumped value is compared, with "none" standing for no value.
    EXPECT_EQ(reply.json ? reply.json->dump() : std::string("none"), c.json ? c.json : "none");
    EXPECT_EQ(reply.error, c.error);
    EXPECT_EQ(reply.body, c.bodyKept ? c.body : "");
  }
}

// What a request's reader takes out of the body is taken on the worker; the callback, on the
// pumping thread, only finds it there.
TEST(ReplyReaderTest, RunsOnTheWorkerBeforeTheCallback) {
  TempFolder folder;
  // Every request is answered with a body listing three clones.
  ServerApi api(ServerConfig{}, folder.path(), [](const HttpRequest&) {
    HttpResult result;
    result.ok = true;
    result.status = 200;
    result.body = R"({"clones":[{},{},{}]})";
    return result;
  });
  std::thread::id readOn;
  std::thread::id calledOn;
  size_t found = 0;
  bool done = false;
  api.enqueue(
      "GET", "/v1/clones", "",
      [&](const ApiReply& reply) {
        calledOn = std::this_thread::get_id();
        found = reply.clones.size();
        done = true;
      },
      true,
      [&](ApiReply& reply) {
        readOn = std::this_thread::get_id();
        reply.clones.resize(replyMember(reply, "clones")->size());
      });
  ASSERT_TRUE(test::pumpUntil(api, [&] { return done; }));
  // The reader ran on the worker, while the callback ran on the pumping test thread and found the
  // three clones already read.
  EXPECT_NE(readOn, std::this_thread::get_id());
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_EQ(found, 3u);
}

}  // namespace
}  // namespace ve
