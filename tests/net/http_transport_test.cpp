/*
 * Tests the HTTP transport against a local TLS TestService. First the timeout helpers are checked
 * as plain functions; then real requests go through a transport that trusts the service's
 * certificate, comparing what the service saw with what HttpResult reports. The last tests call
 * cprTransport with no added trust, with a closed port or with a listener that never answers. They
 * pin each failure to ok false, status 0 and the library's error text.
 */
#include "net/http_transport.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "tests/net/service_test_helpers.hpp"
#include "tests/support/loopback_ports.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using test::TestService;

// Builds an HttpRequest in field order method, path, body, headers; body and headers default to
// empty.
HttpRequest request(std::string method, std::string path, std::string body = {},
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
  return HttpRequest{std::move(method), std::move(path), std::move(body), std::move(headers)};
}

// The connect time-out is max(500, total / 2) with integer division: 1001 gives 500 and 1002 gives
// 501.
TEST(HttpTransportTest, ConnectTimeoutIsHalfTheTotalButAtLeast500) {
  const std::pair<int32_t, int32_t> cases[] = {{6000, 3000}, {800, 500}, {1001, 500}, {1002, 501}};
  for (auto [total, connect] : cases) EXPECT_EQ(connectTimeoutMs(total), connect) << total;
}

// Values from 1 to 60000 pass through unchanged; zero, negatives and anything above 60000 become
// 60000.
TEST(HttpTransportTest, TheTimeOutIsAlwaysBounded) {
  // 0 and negatives would mean no limit at all to the transfer library.
  const std::pair<int32_t, int32_t> cases[] = {
      {6000, 6000}, {1, 1},      {60000, 60000},     {60001, 60000},
      {0, 60000},   {-1, 60000}, {INT32_MIN, 60000}, {INT32_MAX, 60000}};
  for (auto [given, used] : cases) EXPECT_EQ(boundedTimeoutMs(given), used) << given;
}

TEST(HttpTransportTest, SendsMethodsBodiesAndHeadersAsGiven) {
  TestService service;
  // One transport sends all three requests, and the service's log is then checked in the order
  // they were sent.
  const HttpTransport send = test::trustingTransport(test::configFor(service), service);

  const HttpResult posted =
      send(request("POST", "/v1/accounts", R"({"password":"pw","username":"ann"})", {{"X-Trace", "one"}}));
  EXPECT_TRUE(posted.ok);
  EXPECT_EQ(posted.status, 201);
  EXPECT_EQ(posted.error, "");
  // The elapsed time is measured, so any real round trip is above zero.
  EXPECT_GT(posted.elapsedMs, 0.0);
  EXPECT_EQ(posted.body, R"({"account":1,"username":"ann"})");

  send(request("post", "/v1/health?probe=1&x=%20", "ignored"));
  send(request("DELETE", "/v1/characters/5", "never sent", {{"content-type", "text/plain"}}));

  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/accounts");
  EXPECT_EQ(seen[0].body, R"({"password":"pw","username":"ann"})");
  // With no Content-Type given, a JSON one is sent.
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("X-Trace"), "one");
  // An unknown method text (here lower case) is a GET without body; the query goes as is.
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].target, "/v1/health?probe=1&x=%20");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[2].method, "DELETE");
  // A DELETE carries no body even when one is given, while a caller's own content-type header,
  // given in lower case, replaces the JSON default.
  EXPECT_EQ(seen[2].body, "");
  EXPECT_EQ(seen[2].header("Content-Type"), "text/plain");
}

TEST(HttpTransportTest, AnyStatusIsAnAnswer) {
  TestService service;
  service.forceReply("GET", "/v1/health", 503, "down");
  const HttpResult result =
      test::trustingTransport(test::configFor(service), service)(request("GET", "/v1/health"));
  // ok means an HTTP answer arrived, so a 503 is still ok with its status and body.
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.status, 503);
  EXPECT_EQ(result.body, "down");
  EXPECT_EQ(result.error, "");
}

TEST(HttpTransportTest, AReplyBodyPastTheBoundIsNotKept) {
  TestService service;
  // One reply is exactly kMaxReplyBodyBytes long and the other is one byte longer, to test both
  // sides of the bound.
  service.forceReply("GET", "/v1/health", 200, std::string(kMaxReplyBodyBytes, 'x'));
  service.forceReply("GET", "/v1/characters", 200, std::string(kMaxReplyBodyBytes + 1, 'y'));
  // 16 MiB through TLS under the sanitizers may take longer than the default time-out on a loaded
  // machine; the bound on the body is what is tested, so the longest time-out is used.
  ServerConfig config = test::configFor(service);
  config.timeoutMs = 60000;
  const HttpTransport send = test::trustingTransport(config, service);
  const HttpResult whole = send(request("GET", "/v1/health"));
  EXPECT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.body.size(), kMaxReplyBodyBytes);
  const HttpResult tooLong = send(request("GET", "/v1/characters"));
  // A body one byte past the bound fails as a whole, keeping no partial body.
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.body, "");
  EXPECT_EQ(tooLong.error, "the reply is larger than 16 MiB and was not read");
}

TEST(HttpTransportTest, LanAddressResolvesTheHostNameKeepingItForTls) {
  TestService service;
  ServerConfig config;
  config.host = "localhost";
  config.webPort = service.port();
  // The connection goes to lanAddress while the Host header, checked below, still names localhost
  // and the port.
  config.lanAddress = "127.0.0.1";
  const HttpResult result = test::trustingTransport(config, service)(request("GET", "/v1/health"));
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.status, 200);
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].header("Host"), "localhost:" + std::to_string(service.port()));
}

TEST(HttpTransportTest, FullUrlTakesNoResolveOverride) {
  TestService service;
  ServerConfig config;
  config.host = "localhost";
  config.webPort = service.port();
  config.url = "https://localhost:" + std::to_string(service.port());
  // Were this override applied, the connection would go to ::1, where nothing listens.
  config.lanAddress = "::1";
  const HttpResult result = test::trustingTransport(config, service)(request("GET", "/v1/health"));
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.status, 200);
}

TEST(HttpTransportTest, UntrustedSelfSignedCertificateIsRefused) {
  TestService service;
  // cprTransport is given no trust for the self-signed certificate, so the TLS handshake fails and
  // no request reaches the service.
  const HttpResult result = cprTransport(test::configFor(service))(request("GET", "/v1/health"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.error.find("certificate"), std::string::npos) << result.error;
  EXPECT_TRUE(service.requests().empty());
}

TEST(HttpTransportTest, ClosedPortReportsTheLibrarysError) {
  const int port = test::closedLoopbackPort();
  ServerConfig config;
  config.url = "https://127.0.0.1:" + std::to_string(port);
  const HttpResult result = cprTransport(config)(request("GET", "/v1/health"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  // rfind with position 0 is a prefix check: the error must begin with libcurl's connect-failure
  // text for this port.
  EXPECT_EQ(result.error.rfind("Failed to connect to 127.0.0.1 port " + std::to_string(port), 0), 0u)
      << result.error;
}

TEST(HttpTransportTest, SilentServerEndsWithTheTimeOut) {
  test::SilentListener silent;
  ServerConfig config;
  config.url = "https://127.0.0.1:" + std::to_string(silent.port());
  // connectTimeoutMs(800) is 500, which is the limit the note below expects to strike first.
  config.timeoutMs = 800;
  const HttpResult result = cprTransport(config)(request("GET", "/v1/health"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  // The handshake never completes, so the connect time-out (500 ms here) ends it.
  // libcurl words it "Connection timed out ..." or "Operation timed out ..." depending on which
  // limit struck first on a busy machine.
  std::string lower = result.error;
  // The error is lower-cased so that either libcurl wording matches.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(lower.find("timed out") != std::string::npos || lower.find("timeout") != std::string::npos)
      << result.error;
}

}  // namespace
}  // namespace ve
