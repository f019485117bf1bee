/*
 * Drives LobbyLink through Idle, Requesting, Connecting, Connected and Failed against a
 * PitTestPeer that holds the same session id and key. ServerApi and TestService are used where the
 * session request must go over HTTP. The fixture helpers fix the call order the link needs:
 * beginSessionRequest returns a generation that handleSessionReply must match, update sends and
 * reads once per frame, and the peer flushes before the link's socket is read. The tests cover
 * parsing of the session reply, each time-out, the exact bytes of sealed datagrams, each message
 * kind including damaged ones, the bounds on players, samples and snapshots, and interpolation in
 * samplePlayer and sampleBout.
 */
#include "net/lobby_link.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/pit_test_peer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using test::PitTestPeer;

// The session id the peer expects; it shows up as the first header byte, 77, of every client
// datagram.
constexpr uint32_t kLinkSession = 77;
// Every byte differs, so the hello payload shows the byte order: the id is sent as 08 07 ... 01,
// little-endian.
constexpr int64_t kCharacter = 0x0102030405060708;

// Builds the reply from raw JSON fragments, so a test can place a quoted string, a float, a
// boolean or any other value in each field.
std::string replyBody(const std::string& key, const std::string& port, const std::string& session) {
  return "{\"key\":" + key + ",\"port\":" + port + ",\"session\":" + session + "}";
}

// The test key's hex text as a JSON string.
std::string quotedKey() { return "\"" + test::testSessionKeyHex() + "\""; }

// The plaintext of a datagram the client sealed, opened with the cipher library itself:
// nonce = direction 0, the counter from bytes 4..11, zeros; the 12 header bytes are the
// associated data.
std::vector<uint8_t> openClientDatagram(const std::vector<uint8_t>& datagram) {
  // The plaintext is 28 bytes shorter than the datagram: 12 header bytes plus the 16-byte tag.
  std::vector<uint8_t> plain(datagram.size() - 28);
  uint8_t nonce[24] = {};
  // The 8 counter bytes go to nonce bytes 1 to 8; nonce byte 0 stays 0 for the client's direction.
  std::copy(datagram.begin() + 4, datagram.begin() + 12, nonce + 1);
  const SessionKey key = test::testSessionKey();
  unsigned long long length = 0;
  // Decrypts from just past the header, with the header as associated data; a result of 0 means
  // the tag checked out.
  EXPECT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr, datagram.data() + 12,
                                                       datagram.size() - 12, datagram.data(), 12, nonce,
                                                       key.data()),
            0);
  return plain;
}

class LobbyLinkTest : public ::testing::Test {
 protected:
  LobbyLinkTest() : peer(kLinkSession, test::testSessionKey()) {}

  // The route handed straight to handleSessionReply in tests that skip ServerApi.
  PitRoute route() const { return {"127.0.0.1", 9001}; }

  // Session reply handled at `now`; the link is then Connecting with its hello queued.
  void open(double now = 0.0) {
    // The generation ties the reply to this request; a reply carrying an older generation is
    // ignored.
    const uint32_t generation = link.beginSessionRequest(kCharacter, now);
    link.handleSessionReply(generation, test::sessionAnswer(peer.sessionReplyBody()), route(), now);
    ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
  }

  void frame(double now, const LobbyState& lobby = {}) { link.update(now, lobby); }

  // The peer sends what it has queued, then the link runs one frame.
  void exchange(double now) {
    // The wait is only made when the peer actually sent something and the link has a socket, so
    // the frame that follows finds the datagram ready to read.
    if (peer.flush(now) > 0 && link.socket) link.socket->waitReadable(1000);
    frame(now);
  }

  void connect(double now = 0.0) {
    open(now);
    frame(now);  // hello out
    // The peer reads the hello and queues its join answer.
    peer.poll(now);
    exchange(now);  // join answer in
    ASSERT_EQ(link.state, LinkState::Connected) << link.error;
  }

  PitTestPeer peer;
  LobbyLink link;
};

// A client of `service` logged in as a new account, its save folder `folder`; null when the log-in
// failed.
std::unique_ptr<ServerApi> loggedInClient(test::TestService& service, const test::TempFolder& folder) {
  // The new account is registered on the service so the log-in below can succeed.
  service.addAccount("ann", "pw");
  const ServerConfig config = test::configFor(service);
  auto api = std::make_unique<ServerApi>(config, folder.path(), test::trustingTransport(config, service));
  std::string password = "pw";
  bool loggedIn = false;
  bool done = false;
  api->login("ann", password, false,
             [&](const ApiReply& reply) { loggedIn = answered2xx(reply), done = true; });
  // A null result means either pumpUntil gave up or the log-in reply was not 2xx.
  if (!test::pumpUntil(*api, [&] { return done; }) || !loggedIn) return nullptr;
  return api;
}

// Each case starts a new request on the same link, so one failure replaces the last. A transport
// error passes its text through; a non-2xx reply uses its body, or a generic text when the body is
// empty. The key cases are: empty, one byte short, one byte long, odd length, and a non-hex
// character.
TEST_F(LobbyLinkTest, SessionReplyFailures) {
  const std::string key = quotedKey();
  struct Case {
    ApiReply reply;
    std::string error;
  };
  const std::string notJson = "{key:";
  const std::string portText = replyBody(key, "\"9100\"", "1");
  const std::string noPort = "{\"key\":" + key + ",\"session\":1}";
  const std::string noSession = "{\"key\":" + key + ",\"port\":1}";
  // Dropping two hex characters leaves the key one byte short.
  const std::string shortKey = "\"" + test::testSessionKeyHex().substr(2) + "\"";
  const std::vector<Case> cases = {
      {{false, 0, "", "cannot reach pit-host: refused", 0.0}, "cannot reach pit-host: refused"},
      {{true, 503, "", "", 0.0}, "the game server refused the session"},
      {{true, 403, "", "not allowed", 0.0}, "not allowed"},
      {test::sessionAnswer(replyBody("\"\"", "1", "1")), "bad key"},
      {test::sessionAnswer(replyBody(shortKey, "1", "1")), "bad key"},
      {test::sessionAnswer(replyBody("\"" + test::testSessionKeyHex() + "0f\"", "1", "1")), "bad key"},
      {test::sessionAnswer(replyBody("\"" + test::testSessionKeyHex().substr(1) + "\"", "1", "1")),
       "bad key"},
      {test::sessionAnswer(replyBody("\"" + test::testSessionKeyHex().substr(1) + "x\"", "1", "1")),
       "bad key"},
      {test::sessionAnswer(replyBody(key, "70000", "1")), "bad port"},
      {test::sessionAnswer(replyBody(key, "-1", "1")), "bad port"},
      {test::sessionAnswer(replyBody(key, "9100.5", "1")), "bad port"},
      {test::sessionAnswer(replyBody(key, "9100", "-1")), "bad session"},
      {test::sessionAnswer(replyBody(key, "9100", "4294967296")), "bad session"},
      {test::sessionAnswer(notJson), "the game server's session reply is not JSON"},
      {test::sessionAnswer(portText), "bad port"},
      {test::sessionAnswer(noPort), "bad port"},
      {test::sessionAnswer(noSession), "bad session"},
      {test::sessionAnswer(replyBody("5", "1", "1")),
       "[json.exception.type_error.302] type must be string, but is number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    const uint32_t generation = link.beginSessionRequest(kCharacter, 0.0);
    link.handleSessionReply(generation, c.reply, route(), 0.0);
    EXPECT_EQ(link.state, LinkState::Failed);
    EXPECT_EQ(link.error, c.error);
  }
}

TEST_F(LobbyLinkTest, ConnectAsksTheGameServiceForASession) {
  test::TempFolder folder;
  ServerConfig config;
  config.host = "127.0.0.1";
  config.gamePort = peer.port();  // the reply names port 0
  const std::string body = replyBody(quotedKey(), "0", std::to_string(kLinkSession));
  // The mutex guards the recorded requests between the transport callback and the checks below.
  std::mutex mutex;
  std::vector<HttpRequest> requests;
  ServerApi api(config, folder.path(), [&](const HttpRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    return HttpResult{true, 200, body, "", 0.0};
  });

  link.connect(api, kCharacter, 0.0);
  EXPECT_EQ(link.state, LinkState::Requesting);
  // Pumps at most 1000 times at 5 ms apiece, about five seconds, until the reply is handled.
  for (int i = 0; i < 1000 && link.state == LinkState::Requesting; ++i) {
    api.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/game/session");
    EXPECT_EQ(requests[0].body, "{}");
  }

  const double now = 0.5;
  // The hello goes out; the peer answers and the link reads the join answer, as connect() does.
  frame(now);
  peer.poll(now);
  exchange(now);
  EXPECT_EQ(link.state, LinkState::Connected);
  link.close();
}

TEST_F(LobbyLinkTest, ClosingForgetsTheBout) {
  connect(0.0);
  peer.sendReliable(MsgKind::BoutStart, test::encodeBoutStart({70, 0, "", 1}));
  exchange(1.0);
  ASSERT_EQ(link.myBout, 70u);
  link.close();
  EXPECT_EQ(link.myBout, 0u);
  EXPECT_FALSE(link.inBout);
}

TEST_F(LobbyLinkTest, RouteChosenWhenTheReplyArrives) {
  // The main route fails, the fallback answers: the session request itself moves the client
  // to its fallback, so the Pit server is looked for there.
  test::TempFolder folder;
  ServerConfig config;
  config.host = "::1";  // never resolves as IPv4: the main route must not be chosen
  config.url.clear();
  config.lanAddress.clear();
  config.lanFallback = "127.0.0.1";
  const std::string body = peer.sessionReplyBody();
  // The second transport belongs to the fallback and answers, while the first one refuses every
  // request.
  ServerApi api(
      config, folder.path(), [](const HttpRequest&) { return HttpResult{false, 0, "", "refused", 0.0}; },
      [&](const HttpRequest&) { return HttpResult{true, 200, body, "", 0.0}; });
  ASSERT_FALSE(api.usingFallback());
  link.connect(api, kCharacter, 0.0);
  for (int i = 0; i < 1000 && link.state == LinkState::Requesting; ++i) {
    api.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
  // The Pit server is looked for at the fallback's address, on the peer's port.
  EXPECT_EQ(formatEndpoint(link.server), "127.0.0.1:" + std::to_string(peer.port()));
}

TEST_F(LobbyLinkTest, UnreachableHost) {
  const uint32_t generation = link.beginSessionRequest(kCharacter, 0.0);
  // An IPv6 literal never resolves as IPv4, and no lookup leaves the machine.
  link.handleSessionReply(generation, test::sessionAnswer(peer.sessionReplyBody()), {"::1", 9001}, 0.0);
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "cannot reach ::1");
}

TEST_F(LobbyLinkTest, PortZeroMeansTheConfiguredGamePort) {
  const uint32_t generation = link.beginSessionRequest(kCharacter, 0.0);
  // The reply names port 0, so the port comes from the route, which here is the peer's.
  link.handleSessionReply(generation,
                          test::sessionAnswer(replyBody(quotedKey(), "0", std::to_string(kLinkSession))),
                          {"127.0.0.1", peer.port()}, 0.0);
  ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
  EXPECT_EQ(formatEndpoint(link.server), "127.0.0.1:" + std::to_string(peer.port()));

  // A port in the reply wins over the configured one.
  const uint32_t next = link.beginSessionRequest(kCharacter, 0.0);
  // sessionReplyBody names the peer's port, so the route's port 1 is ignored.
  link.handleSessionReply(next, test::sessionAnswer(peer.sessionReplyBody()), {"127.0.0.1", 1}, 0.0);
  EXPECT_EQ(link.server.port, peer.port());
}

TEST_F(LobbyLinkTest, HelloCarriesTheCharacter) {
  open(5.0);
  // connectStart records when Connecting began; the connect time-out counts from it.
  EXPECT_EQ(link.connectStart, 5.0);
  frame(5.0);
  peer.poll(5.0);
  ASSERT_EQ(peer.received.size(), 1u);
  EXPECT_EQ(peer.received[0].kind, static_cast<uint8_t>(MsgKind::Hello));
  EXPECT_TRUE(peer.received[0].reliable);
  int64_t character = 0;
  ASSERT_TRUE(test::decodeHello(peer.received[0].payload, character));
  EXPECT_EQ(character, kCharacter);
  // 28 bytes are header and tag, 5 are the acknowledgement and message count, and 8 are the
  // message's kind, reliable flag, sequence and length, followed by the 8-byte id.
  EXPECT_EQ(peer.rawReceived[0].size(), 28u + 5u + 8u + 8u);

  // Header: session 77, counter 1. Plaintext: no acknowledgement, one message: kind 10,
  // reliable, sequence 1, 8 bytes of the character id.
  const std::vector<uint8_t>& raw = peer.rawReceived[0];
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 12),
            (std::vector<uint8_t>{77, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // The plaintext reads as acknowledgement u32 0, count 1, kind 10, reliable 1, sequence u32 1,
  // length u16 8, then the id little-endian. Reliable messages carry a 4-byte sequence that the
  // unreliable ones in PeriodicSends lack.
  EXPECT_EQ(openClientDatagram(raw),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 10, 1, 1, 0, 0, 0, 8, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(LobbyLinkTest, SessionFromTheGameService) {
  test::TestServiceOptions options;
  options.gamePort = peer.port();
  // The service hands out the peer's key, session id and port, so the link can reach the peer with
  // the session the service issues.
  options.sessionKey = test::testSessionKeyHex();
  options.sessionId = kLinkSession;
  test::TestService service(options);
  test::TempFolder folder;
  const std::unique_ptr<ServerApi> client = loggedInClient(service, folder);
  ASSERT_TRUE(client);
  ServerApi& api = *client;
  // Forgets the log-in requests, so only the session request is counted below.
  service.clearRequests();

  link.connect(api, kCharacter, 0.0);
  ASSERT_TRUE(test::pumpUntil(api, [&] { return link.state != LinkState::Requesting; }));
  ASSERT_EQ(link.state, LinkState::Connecting) << link.error;
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/game/session");
  EXPECT_EQ(seen[0].body, "{}");
  // The session request carries the bearer token from the log-in.
  EXPECT_EQ(seen[0].header("Authorization").rfind("Bearer access-", 0), 0u);
  // The host comes from the service's URL, the port from the reply.
  EXPECT_EQ(formatEndpoint(link.server), "127.0.0.1:" + std::to_string(peer.port()));

  const double now = 0.5;
  frame(now);
  peer.poll(now);
  exchange(now);
  EXPECT_EQ(link.state, LinkState::Connected) << link.error;
  link.close();
}

// The session reply's numbers are checked for their kind and range before they become integers,
// through the real client: anything but a whole number in the field's range (a float, a value past
// the range, a boolean, a text, null, a list) is refused by name, and the bounds themselves are
// taken.
TEST_F(LobbyLinkTest, HostileNumbersInTheSessionReplyAreRefused) {
  test::TestService service;
  test::TempFolder folder;
  const std::unique_ptr<ServerApi> client = loggedInClient(service, folder);
  ASSERT_TRUE(client);
  ServerApi& api = *client;

  struct Case {
    std::string port;
    std::string session;
    std::string error;  // empty: taken
  };
  const Case cases[] = {
      {"1e300", "1", "bad port"},
      {"-1e300", "1", "bad port"},
      {"-1", "1", "bad port"},
      {"2.5", "1", "bad port"},
      {"9100.0", "1", "bad port"},
      {"65536", "1", "bad port"},
      {"18446744073709551615", "1", "bad port"},
      {"-9223372036854775808", "1", "bad port"},
      {"true", "1", "bad port"},
      {"\"9100\"", "1", "bad port"},
      {"null", "1", "bad port"},
      {"9100", "1e300", "bad session"},
      {"9100", "-1", "bad session"},
      {"9100", "2.5", "bad session"},
      {"9100", "4294967296", "bad session"},
      {"9100", "18446744073709551615", "bad session"},
      {"9100", "false", "bad session"},
      {"9100", "\"1\"", "bad session"},
      {"9100", "[1]", "bad session"},
      {"9100", "{}", "bad session"},
      {"65535", "4294967295", ""},
      {"1", "0", ""},
  };
  // Each case forces a new reply and reconnects the same link, so every case starts from a fresh
  // request.
  for (const Case& c : cases) {
    SCOPED_TRACE("port " + c.port + ", session " + c.session);
    service.forceReply("POST", "/v1/game/session", 200, replyBody(quotedKey(), c.port, c.session));
    link.connect(api, kCharacter, 0.0);
    ASSERT_TRUE(test::pumpUntil(api, [&] { return link.state != LinkState::Requesting; }));
    EXPECT_EQ(link.state, c.error.empty() ? LinkState::Connecting : LinkState::Failed);
    EXPECT_EQ(link.error, c.error);
  }
  link.close();
}

TEST_F(LobbyLinkTest, StaleRepliesAreIgnored) {
  const uint32_t first = link.beginSessionRequest(kCharacter, 0.0);
  // Closing makes the first generation stale, so its reply leaves the link Idle with no socket.
  link.close();
  link.handleSessionReply(first, test::sessionAnswer(peer.sessionReplyBody()), route(), 0.0);
  EXPECT_EQ(link.state, LinkState::Idle);
  EXPECT_FALSE(link.socket);

  const uint32_t second = link.beginSessionRequest(kCharacter, 0.0);
  // A newer request makes the second generation stale as well, so its reply is ignored and the
  // link stays Requesting.
  link.beginSessionRequest(kCharacter, 0.0);
  link.handleSessionReply(second, test::sessionAnswer(peer.sessionReplyBody()), route(), 0.0);
  EXPECT_EQ(link.state, LinkState::Requesting);
}

// The limit is 30 s from the request: at 40.0 (30 s) the link still waits, at 40.001 it fails, and
// a late reply does not revive it.
TEST_F(LobbyLinkTest, RequestingGivesUpWhenNoReplyComes) {
  const uint32_t generation = link.beginSessionRequest(kCharacter, 10.0);
  link.update(40.0, {});
  EXPECT_EQ(link.state, LinkState::Requesting);
  link.update(40.001, {});
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "no answer from the game service");
  link.handleSessionReply(generation, test::sessionAnswer(peer.sessionReplyBody()), route(), 41.0);
  EXPECT_EQ(link.state, LinkState::Failed);
}

TEST_F(LobbyLinkTest, ConnectTimeout) {
  peer.answerHello = false;
  open(0.0);
  frame(0.0);
  // The connect time-out is 8 s from connectStart: 8.0 still waits and 8.001 fails.
  frame(8.0);
  EXPECT_EQ(link.state, LinkState::Connecting);
  frame(8.001);
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "no answer from the game server on UDP 127.0.0.1:" + std::to_string(peer.port()));
}

TEST_F(LobbyLinkTest, JoinAnswers) {
  connect();
  // The join answer's id becomes the link's own player id.
  EXPECT_EQ(link.ownPlayerId, 1u);

  // A join answer with id 0 is a refusal, and its text becomes the error.
  peer.sendReliable(MsgKind::JoinAnswer, test::encodeIdAndText(0, "the stands are full"));
  exchange(0.5);
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "the stands are full");

  // Failed is quiet: nothing is read or sent.
  peer.poll(0.6, 50);
  const size_t heard = peer.rawReceived.size();
  frame(1.0);
  EXPECT_EQ(peer.poll(1.0, 50), 0);
  EXPECT_EQ(peer.rawReceived.size(), heard);
}

TEST_F(LobbyLinkTest, RefusedJoin) {
  peer.joinId = 0;
  peer.joinRefusal = "banned";
  open();
  frame(0.0);
  peer.poll(0.0);
  exchange(0.1);
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "banned");
}

TEST_F(LobbyLinkTest, SilenceTimeoutAndAcknowledgementsKeepAlive) {
  connect(0.0);
  // A reliable message at 10 s draws an acknowledgement-only datagram from the peer.
  ASSERT_TRUE(link.challenge("a1:2", 1));
  frame(10.0);
  peer.poll(10.0);
  const auto acks = peer.channel.collectOutgoing(10.0);
  ASSERT_EQ(acks.size(), 1u);
  // An acknowledgement-only datagram is 33 bytes: 12 header bytes, 16 tag bytes, and 5 bytes of
  // acknowledgement and a zero count.
  EXPECT_EQ(acks[0].size(), 33u);
  peer.sendRaw(acks[0]);
  link.socket->waitReadable(1000);
  frame(10.0);
  EXPECT_EQ(link.lastReceive, 10.0);

  // Silence is allowed for 15 s after lastReceive: 25.0 stays Connected and 25.001 fails.
  frame(25.0);
  EXPECT_EQ(link.state, LinkState::Connected);
  frame(25.001);
  EXPECT_EQ(link.state, LinkState::Failed);
  EXPECT_EQ(link.error, "lost contact with the game server");
}

TEST_F(LobbyLinkTest, RejectedDatagramsDoNotCountAsContact) {
  connect(0.0);
  peer.sendReliable(MsgKind::Challenged, test::encodeChallenged("Bo"));
  const auto datagrams = peer.channel.collectOutgoing(1.0);
  ASSERT_EQ(datagrams.size(), 1u);
  peer.sendRaw(datagrams[0]);
  link.socket->waitReadable(1000);
  frame(1.0);
  EXPECT_EQ(link.lastReceive, 1.0);
  // The channel refuses the replayed datagram, so lastReceive stays at 1.0 and no second toast is
  // made.
  peer.sendRaw(datagrams[0]);  // a replay
  link.socket->waitReadable(1000);
  frame(2.0);
  EXPECT_EQ(link.lastReceive, 1.0);
  EXPECT_EQ(link.toasts.size(), 1u);
}

TEST_F(LobbyLinkTest, PeriodicSends) {
  connect(0.0);
  const LobbyState lobby{1, 2, 3, 0.5f, 4, 1};
  peer.poll(0.0);
  const size_t before = peer.count(MsgKind::LobbyState);
  // Three frames 50 ms apart give two LobbyState sends.
  for (double t : {1.0, 1.05, 1.1}) frame(t, lobby);
  peer.poll(1.1);
  EXPECT_EQ(peer.count(MsgKind::LobbyState), before + 2);
  LobbyState sent;
  ASSERT_TRUE(test::decodeLobbyState(peer.received.back().payload, sent));
  EXPECT_EQ(sent.heading, 0.5f);
  EXPECT_EQ(sent.flags, 1);
  EXPECT_FALSE(peer.received.back().reliable);
  // The 1.1 s datagram holds the state alone: acknowledgement 1 (the join answer), one
  // message of kind 12, unreliable, 21 bytes.
  test::ByteWriter stateDatagram;
  // The 21 state bytes are five floats and one flag byte; unreliable messages carry no sequence.
  stateDatagram.u32(1).u8(1).u8(12).u8(0).u16(21).f32(1).f32(2).f32(3).f32(0.5f).f32(4).u8(1);
  EXPECT_EQ(openClientDatagram(peer.rawReceived.back()), stateDatagram.data());

  link.inBout = true;
  link.input.moveX = 1.0f;
  const uint32_t sequence = link.input.sequence;
  // While inBout, frames 20 ms apart give two BoutInput sends and no LobbyState; each send
  // advances the input sequence, hence sequence + 2.
  for (double t : {2.0, 2.02, 2.04}) frame(t, lobby);
  peer.poll(2.04);
  EXPECT_EQ(peer.count(MsgKind::BoutInput), 2u);
  BoutInput input;
  ASSERT_TRUE(test::decodeBoutInput(peer.received.back().payload, input));
  EXPECT_EQ(input.sequence, sequence + 2);
  EXPECT_EQ(input.moveX, 1.0f);
  // Kind 25, unreliable, 13 bytes: sequence, move x 1.0, move y 0, jump 0.
  test::ByteWriter inputDatagram;
  // The 13 input bytes are the u32 sequence, two floats and one byte.
  inputDatagram.u32(1).u8(1).u8(25).u8(0).u16(13).u32(sequence + 2).f32(1).f32(0).u8(0);
  EXPECT_EQ(openClientDatagram(peer.rawReceived.back()), inputDatagram.data());
  EXPECT_EQ(peer.count(MsgKind::LobbyState), before + 2);
}

TEST_F(LobbyLinkTest, PlayersJoinMoveAndLeave) {
  connect(0.0);
  peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({1, 0, "Me", "Aluvian", "{}"}));
  peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({5, 1, "Ana", "Sho", "{\"hair\":2}"}));
  // Positions for the unknown id 9 and for the link's own id 1 are dropped, so only Ana is listed.
  peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{5, {1, 2, 3, 0, 1, 0}}, {9, {}}, {1, {}}}));
  exchange(0.1);
  ASSERT_EQ(link.players.size(), 1u);
  const RemotePlayer& ana = link.players.at(5);
  EXPECT_EQ(ana.name, "Ana");
  EXPECT_EQ(ana.heritage, "Sho");
  EXPECT_EQ(ana.appearance, "{\"hair\":2}");
  EXPECT_EQ(ana.sex, 1);
  ASSERT_EQ(ana.samples.size(), 1u);
  // A sample is stamped with the frame time that read it, not with any time sent by the server.
  EXPECT_EQ(ana.samples[0].time, 0.1);

  // Details repeated keep the samples.
  peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({5, 1, "Ana B", "Sho", "{}"}));
  peer.sendReliable(MsgKind::PlayerLeft, {5, 0, 0, 0, 0});  // 5 bytes: ignored
  exchange(0.2);
  EXPECT_EQ(link.players.at(5).name, "Ana B");
  EXPECT_EQ(link.players.at(5).samples.size(), 1u);

  peer.sendReliable(MsgKind::PlayerLeft, test::encodePlayerLeft(5));
  exchange(0.3);
  EXPECT_TRUE(link.players.empty());
}

TEST_F(LobbyLinkTest, SampleHistoryStaysBounded) {
  connect(0.0);
  for (uint32_t id : {5u, 6u, 7u})
    peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({id, 0, "P", "H", "{}"}));
  exchange(0.0);
  double t = 0.0;
  for (int step = 0; step < 100; ++step) {
    t = 0.05 * step;
    peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{5, {}}, {6, {}}, {7, {}}}));
    exchange(t);
  }
  for (const auto& [id, player] : link.players) {
    // The history keeps at most 32 samples per player, dropping the oldest.
    EXPECT_EQ(player.samples.size(), 32u) << id;
    EXPECT_EQ(player.samples.back().time, t);
  }
  // After a long pause only the newest two survive the next update.
  peer.sendUnreliable(MsgKind::Positions, test::encodePositions({{5, {}}}));
  exchange(t + 10.0);
  // After a 10 s gap, player 5's update prunes its history to the newest two samples. Players 6
  // and 7 get no update and keep their 32.
  EXPECT_EQ(link.players.at(5).samples.size(), 2u);
  EXPECT_EQ(link.players.at(5).samples.front().time, t);
  EXPECT_EQ(link.players.at(6).samples.size(), 32u);
}

TEST_F(LobbyLinkTest, PlayerCountIsBounded) {
  connect(0.0);
  for (uint32_t id = 100; id < 100 + LobbyLink::kMaxPlayers + 20; ++id) {
    peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({id, 0, "P", "H", "{}"}));
    // Exchanging at every hundredth id flushes the queued joins in batches instead of all at once.
    if (id % 100 == 0) exchange(0.0);
  }
  exchange(0.0);
  exchange(0.3);  // anything the count limit pushed to a second datagram
  EXPECT_EQ(link.players.size(), LobbyLink::kMaxPlayers);
}

TEST_F(LobbyLinkTest, ChallengeQueueAndOwnEntry) {
  struct Case {
    uint16_t total;
    bool listed;
    bool started;
    uint32_t entryAfter;
  };
  // With a total of 20 the 12 rows are not the whole queue, so an unlisted entry is kept. With a
  // total of 12 the list is complete, and an unlisted entry that has not started is cleared. A
  // listed entry, or one whose bout has started, is kept.
  const Case cases[] = {
      {20, false, false, 40}, {12, false, false, 0}, {12, true, false, 40}, {12, false, true, 40}};
  connect(0.0);
  for (const Case& c : cases) {
    link.myEntry = 40;
    link.startedEntry = c.started ? 40 : 0;
    ChallengeQueue queue{c.total, {}};
    for (uint32_t i = 0; i < 12; ++i) queue.rows.push_back({i == 0 && c.listed ? 40 : 100 + i, 0, "A", "B"});
    peer.sendUnreliable(MsgKind::ChallengeQueue, test::encodeChallengeQueue(queue));
    exchange(0.5);
    EXPECT_EQ(link.queueTotal, c.total);
    EXPECT_EQ(link.queue.size(), 12u);
    EXPECT_EQ(link.myEntry, c.entryAfter) << c.total << c.listed << c.started;
  }
}

TEST_F(LobbyLinkTest, ChallengeAndWithdraw) {
  // No challenge can be made while Idle, and withdrawing while Connecting does nothing.
  EXPECT_FALSE(link.challenge("a1:2", 0));
  open();
  link.myEntry = 3;
  link.withdrawChallenge();  // Connecting: nothing
  EXPECT_EQ(link.myEntry, 3u);
  link.myEntry = 0;
  frame(0.0);
  peer.poll(0.0);
  exchange(0.0);
  ASSERT_EQ(link.state, LinkState::Connected);

  link.notice = "old";
  ASSERT_TRUE(link.challenge(std::string(5000, 'c'), 7));
  // A new challenge clears the last notice.
  EXPECT_EQ(link.notice, "");
  frame(1.0);
  peer.poll(1.0);
  ASSERT_EQ(peer.count(MsgKind::Challenge), 1u);
  std::string cloneId;
  uint8_t skill = 9;
  ASSERT_TRUE(test::decodeChallenge(peer.last(MsgKind::Challenge).payload, cloneId, skill));
  EXPECT_TRUE(peer.last(MsgKind::Challenge).reliable);
  // A 5000-byte clone id is cut to kMaxCloneIdBytes, and skill 7 is sent as 2.
  EXPECT_EQ(cloneId, std::string(kMaxCloneIdBytes, 'c'));
  EXPECT_EQ(skill, 2);

  // The skill's low byte, at most 2.
  for (auto [given, sent] : {std::pair{256u, 0}, std::pair{258u, 2}, std::pair{1u, 1}}) {
    ASSERT_TRUE(link.challenge("a1:2", given));
    frame(1.5);
    peer.poll(1.5);
    ASSERT_TRUE(test::decodeChallenge(peer.last(MsgKind::Challenge).payload, cloneId, skill));
    EXPECT_EQ(cloneId, "a1:2");
    EXPECT_EQ(skill, sent) << given;
  }

  // The challenge answer's id becomes myEntry and its text the notice.
  peer.sendReliable(MsgKind::ChallengeAnswer, test::encodeIdAndText(40, "third in line"));
  exchange(2.0);
  EXPECT_EQ(link.myEntry, 40u);
  EXPECT_EQ(link.notice, "third in line");

  const size_t challenges = peer.count(MsgKind::Challenge);
  // While an entry is held a new challenge is refused, and nothing is sent.
  EXPECT_FALSE(link.challenge("a1:3", 1));
  frame(2.1);
  peer.poll(2.1, 50);
  EXPECT_EQ(peer.count(MsgKind::Challenge), challenges);

  link.withdrawChallenge();
  EXPECT_EQ(link.myEntry, 0u);
  frame(2.2);
  peer.poll(2.2);
  ASSERT_EQ(peer.count(MsgKind::Withdraw), 1u);
  // The withdraw payload is the entry id 40 as a little-endian u32.
  EXPECT_EQ(peer.last(MsgKind::Withdraw).payload, (std::vector<uint8_t>{40, 0, 0, 0}));
}

TEST_F(LobbyLinkTest, OwnBoutFromStartToOutcome) {
  connect(0.0);
  link.myEntry = 40;
  peer.sendReliable(MsgKind::BoutStart, test::encodeBoutStart({70, 0, "", 1}));
  exchange(1.0);
  EXPECT_TRUE(link.inBout);
  EXPECT_EQ(link.mySide, 1);
  EXPECT_EQ(link.myBout, 70u);
  // A start on side 1 marks the link as challenged and leaves myEntry alone.
  EXPECT_EQ(link.myEntry, 40u);  // challenged side: the entry is someone else's
  ASSERT_EQ(link.boutStarts.size(), 1u);

  peer.sendReliable(MsgKind::BoutStart, test::encodeBoutStart({41, 5, "r", 0}));
  exchange(2.0);
  // A start on side 0 takes its bout id as both myEntry and startedEntry.
  EXPECT_EQ(link.myEntry, 41u);
  EXPECT_EQ(link.startedEntry, 41u);
  EXPECT_EQ(link.mySide, 0);
  EXPECT_EQ(link.boutStarts.size(), 2u);

  // A complete queue without the entry does not clear an entry whose bout has started.
  peer.sendUnreliable(MsgKind::ChallengeQueue, test::encodeChallengeQueue({0, {}}));
  exchange(2.5);
  EXPECT_EQ(link.myEntry, 41u);

  peer.sendReliable(MsgKind::BoutOutcome, test::encodeBoutOutcome({41, 1, 250, 3001, 0, "Bo"}));
  exchange(3.0);
  EXPECT_FALSE(link.inBout);
  EXPECT_EQ(link.myBout, 0u);  // the next challenge is not held up by this bout
  EXPECT_EQ(link.myEntry, 0u);
  EXPECT_EQ(link.startedEntry, 0u);
  ASSERT_EQ(link.outcomes.size(), 1u);
  EXPECT_EQ(link.outcomes[0].pyreals, 250u);
  EXPECT_EQ(link.outcomes[0].opponent, "Bo");
}

TEST_F(LobbyLinkTest, EventsForTheShell) {
  connect(0.0);
  peer.sendReliable(MsgKind::Challenged, test::encodeChallenged("Ana"));
  // The 9-byte string length runs past the 3-byte payload, so the message is dropped.
  peer.sendReliable(MsgKind::Challenged, {9, 0, 'A'});  // string past the end: ignored
  peer.sendReliable(MsgKind::BoutResult, test::encodeBoutResult({8, "Ana", "Bo"}));
  // A damaged join answer neither fails the link nor changes its player id, and kind 99 is
  // ignored.
  peer.sendReliable(MsgKind::JoinAnswer, {1, 0, 0});  // damaged: ignored
  peer.sendUnreliable(static_cast<MsgKind>(99), {1, 2, 3});
  exchange(1.0);
  ASSERT_EQ(link.toasts.size(), 1u);
  EXPECT_EQ(link.toasts[0], "You have been challenged by Ana");
  ASSERT_EQ(link.results.size(), 1u);
  EXPECT_EQ(link.results[0].winner, "Ana");
  EXPECT_EQ(link.state, LinkState::Connected);
}

// The names the Pit server sends are cut like the service's where the link takes them in: a
// datagram holds over a thousand bytes of names, which name tags and lines would draw every frame.
TEST_F(LobbyLinkTest, LongNamesFromThePitServerAreCut) {
  connect(0.0);
  const std::string longName(300, 'n');
  const std::string cut(kMaxServiceNameBytes, 'n');
  peer.sendReliable(MsgKind::PlayerJoined, test::encodePlayerJoined({5, 1, longName, longName, "{}"}));
  peer.sendReliable(MsgKind::Challenged, test::encodeChallenged(longName));
  peer.sendReliable(MsgKind::BoutResult, test::encodeBoutResult({8, longName, longName}));
  peer.sendReliable(MsgKind::BoutInfo, test::encodeBoutInfo({8, 0, 0, 1, 0, {longName, longName}, longName}));
  peer.sendReliable(MsgKind::BoutOutcome, test::encodeBoutOutcome({3, 1, 0, 0, 0, longName}));
  peer.sendReliable(MsgKind::ChallengeQueue, test::encodeChallengeQueue({1, {{4, 0, longName, "Bo"}}}));
  exchange(1.0);
  ASSERT_EQ(link.players.count(5), 1u);
  EXPECT_EQ(link.players.at(5).name, cut);
  EXPECT_EQ(link.players.at(5).heritage, cut);
  ASSERT_EQ(link.toasts.size(), 1u);
  EXPECT_EQ(link.toasts[0], "You have been challenged by " + cut);
  ASSERT_EQ(link.results.size(), 1u);
  EXPECT_EQ(link.results[0].winner, cut);
  EXPECT_EQ(link.results[0].loser, cut);
  EXPECT_EQ(link.boutInfo.names[0], cut);
  EXPECT_EQ(link.boutInfo.names[1], cut);
  EXPECT_EQ(link.boutInfo.cloneHeritage, cut);
  ASSERT_EQ(link.outcomes.size(), 1u);
  EXPECT_EQ(link.outcomes[0].opponent, cut);
  ASSERT_EQ(link.queue.size(), 1u);
  EXPECT_EQ(link.queue[0].challenger, cut);
  EXPECT_EQ(link.queue[0].opponent, "Bo");
}

TEST_F(LobbyLinkTest, BoutDisplay) {
  connect(0.0);
  peer.sendReliable(MsgKind::BoutInfo, test::encodeBoutInfo({8, 0, 0, 1, 0, {"Ana", "Bo"}, "Sho"}));
  exchange(1.0);
  EXPECT_TRUE(link.showBout);
  EXPECT_EQ(link.boutInfo.names[1], "Bo");

  // A damaged info leaves the shown names alone.
  std::vector<uint8_t> damaged = test::encodeBoutInfo({9, 0, 0, 1, 0, {"X", "Y"}, "Z"});
  // Dropping the last byte makes the info too short, so it is refused whole.
  damaged.pop_back();
  peer.sendReliable(MsgKind::BoutInfo, damaged);
  exchange(1.1);
  EXPECT_EQ(link.boutInfo.bout, 8u);
  EXPECT_EQ(link.boutInfo.names[0], "Ana");

  BoutSnapshot snapshot;
  snapshot.bout = 8;
  // A tick that repeats or goes backward is dropped, so of 7, 7, 6, 8 only 7 and 8 are kept.
  for (uint32_t tick : {7u, 7u, 6u, 8u}) {
    snapshot.tick = tick;
    peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
  }
  exchange(1.2);
  ASSERT_EQ(link.snapshots.size(), 2u);
  EXPECT_EQ(link.latestSnapshot()->tick, 8u);
  // A place no arena holds is never taken in.
  snapshot.tick = 10;
  snapshot.fighters[0].x = std::numeric_limits<float>::infinity();
  peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
  exchange(1.25);
  EXPECT_EQ(link.latestSnapshot()->tick, 8u);
  snapshot.fighters[0].x = 0.0f;

  // A snapshot of a new bout empties the buffer before it is stored.
  snapshot.bout = 9;
  snapshot.tick = 1;
  peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
  exchange(1.3);
  ASSERT_EQ(link.snapshots.size(), 1u);
  EXPECT_EQ(link.latestSnapshot()->bout, 9u);

  for (uint32_t tick = 2; tick < 40; ++tick) {
    snapshot.tick = tick;
    peer.sendUnreliable(MsgKind::BoutSnapshot, test::encodeBoutSnapshot(snapshot));
  }
  exchange(1.4);
  ASSERT_EQ(link.snapshots.size(), LobbyLink::kMaxSnapshots);
  // The oldest are dropped first: of ticks 1 to 39 for bout 9, the first one kept is 16.
  EXPECT_EQ(link.snapshots.front().snapshot.tick, 16u);

  // A result whose names are damaged still ends the display of its bout.
  peer.sendReliable(MsgKind::BoutResult, {8, 0, 0, 0, 5, 0});
  exchange(1.5);
  EXPECT_FALSE(link.showBout);
  EXPECT_TRUE(link.results.empty());
}

TEST_F(LobbyLinkTest, ResultTooShortForABoutIdEndsNoDisplay) {
  connect(0.0);
  peer.sendReliable(MsgKind::BoutInfo, test::encodeBoutInfo({0, 0, 0, 1, 0, {"Ana", "Bo"}, "Sho"}));
  // Two bytes cannot hold the 4-byte bout id, so the display stays; five bytes carry bout id 0 and
  // end it.
  peer.sendReliable(MsgKind::BoutResult, {0, 0});
  exchange(1.0);
  EXPECT_TRUE(link.showBout);
  peer.sendReliable(MsgKind::BoutResult, {0, 0, 0, 0, 9});
  exchange(1.1);
  EXPECT_FALSE(link.showBout);
  EXPECT_TRUE(link.results.empty());
}

TEST_F(LobbyLinkTest, MalformedMessagesNeverHurt) {
  connect(0.0);
  // Every prefix of every kind's payload, each a message of its own.
  const std::vector<std::pair<MsgKind, std::vector<uint8_t>>> samples = {
      {MsgKind::PlayerJoined, test::encodePlayerJoined({5, 1, "Ana", "Sho", "{}"})},
      {MsgKind::Positions, test::encodePositions({{5, {}}})},
      {MsgKind::ChallengeQueue, test::encodeChallengeQueue({1, {{3, 0, "A", "B"}}})},
      {MsgKind::BoutStart, test::encodeBoutStart({4, 0, "x", 0})},
      {MsgKind::BoutSnapshot, test::encodeBoutSnapshot({})},
      {MsgKind::BoutInfo, test::encodeBoutInfo({})},
      {MsgKind::BoutOutcome, test::encodeBoutOutcome({})},
      {MsgKind::ChallengeAnswer, test::encodeIdAndText(3, "ok")},
  };
  double t = 1.0;
  for (const auto& [kind, payload] : samples) {
    for (size_t length = 0; length < payload.size(); ++length) {
      // Every cut-short payload must be refused without touching the link's state.
      peer.sendUnreliable(kind, std::vector<uint8_t>(payload.begin(), payload.begin() + length));
    }
    exchange(t += 0.01);
  }
  EXPECT_EQ(link.state, LinkState::Connected);
  EXPECT_TRUE(link.players.empty());
  EXPECT_TRUE(link.boutStarts.empty());
  EXPECT_TRUE(link.snapshots.empty());
  EXPECT_TRUE(link.outcomes.empty());
  EXPECT_FALSE(link.inBout);
  EXPECT_EQ(link.myEntry, 0u);

  // Garbage datagrams are refused by the channel.
  peer.sendRaw(std::vector<uint8_t>(40, 0));
  peer.sendRaw(std::vector<uint8_t>(3, 1));
  link.socket->waitReadable(1000);
  frame(t + 1.0);
  EXPECT_EQ(link.lastReceive, t);
}

TEST_F(LobbyLinkTest, CloseSendsOneBye) {
  connect(0.0);
  link.players[5].id = 5;
  link.toasts.push_back("x");
  link.close();
  EXPECT_EQ(link.state, LinkState::Idle);
  EXPECT_FALSE(link.socket);
  EXPECT_TRUE(link.players.empty());
  EXPECT_TRUE(link.toasts.empty());
  EXPECT_EQ(link.ownPlayerId, 0u);
  // Closing resets the link's state and wipes the session key to all zero.
  EXPECT_EQ(link.channel.key, SessionKey{});  // wiped

  peer.poll(1.0);
  EXPECT_EQ(peer.count(MsgKind::Bye), 1u);
  EXPECT_TRUE(peer.last(MsgKind::Bye).payload.empty());
  EXPECT_EQ(peer.poll(2.0, 300), 0);  // never resent

  link.close();  // already idle: nothing more
  EXPECT_EQ(peer.poll(3.0, 50), 0);
}

TEST_F(LobbyLinkTest, CloseWhileFailedSendsNothing) {
  connect(0.0);
  // No datagram has arrived since 0.0, so the 15-second silence limit has passed by 20.0.
  frame(20.0);
  ASSERT_EQ(link.state, LinkState::Failed);
  peer.poll(20.0, 50);
  const size_t heard = peer.rawReceived.size();
  link.close();
  EXPECT_EQ(peer.poll(21.0, 50), 0);
  EXPECT_EQ(peer.rawReceived.size(), heard);
}

// x and speed are given the same value, so each case checks both with one number.
PlayerSample sampleAt(double time, float x, float heading) { return {time, x, 0, 0, heading, x, 0}; }

TEST(LobbyLinkSamplingTest, PlayerPoses) {
  LobbyLink link;
  RemotePlayer player;
  PlayerPose pose;
  // With no samples there is no pose.
  EXPECT_FALSE(link.samplePlayer(player, 1.0, pose));

  player.samples = {sampleAt(1.0, 0, 0), sampleAt(1.1, 10, 3.1f), sampleAt(1.2, 20, -3.1f)};
  struct Case {
    double now;
    float x;
  };
  // The pose trails now by 0.15 s: now 1.3 samples time 1.15, halfway between x 10 and 20, giving
  // 15. Times before the first sample give the first sample, and times after the last give the
  // last.
  for (const Case& c :
       {Case{1.0, 0}, Case{1.15, 0}, Case{1.2, 5}, Case{1.3, 15}, Case{1.4, 20}, Case{9.0, 20}}) {
    ASSERT_TRUE(link.samplePlayer(player, c.now, pose));
    EXPECT_NEAR(pose.x, c.x, 1e-4) << c.now;
    EXPECT_NEAR(pose.speed, c.x, 1e-4) << c.now;
  }
  // Halfway between headings 3.1 and -3.1 the turn passes through pi, not 0.
  ASSERT_TRUE(link.samplePlayer(player, 1.3, pose));
  EXPECT_NEAR(std::abs(pose.heading), std::numbers::pi, 1e-3);
}

TEST(LobbyLinkSamplingTest, BoutViews) {
  LobbyLink link;
  BoutSnapshot out;
  EXPECT_FALSE(link.sampleBout(1.0, out));
  EXPECT_EQ(link.latestSnapshot(), nullptr);

  BoutSnapshot early;
  early.tick = 1;
  early.fighters[0] = {4, 0, 0, 0, 3.1f, 2, 100, 200, 5, 50, 0};
  BoutSnapshot late = early;
  late.tick = 2;
  late.clock = 9;
  late.fighters[0] = {4, 10, 20, 2, -3.1f, 7, 50, 210, 6, 60, 1};
  late.projectiles.push_back({1, 2, 3, 0.5f, 4, 0});
  link.snapshots = {{2.0, early}, {2.1, late}};

  // Rendering at 2.05, halfway between the two snapshots: x, y, z, health and heading are blended
  // (health 100 and 50 give 75). Speed, maxHealth, mana, flags, tick, clock and projectiles come
  // from the later snapshot.
  ASSERT_TRUE(link.sampleBout(2.05 + 0.09, out));
  const FighterState& f = out.fighters[0];
  EXPECT_NEAR(f.x, 5, 1e-4);
  EXPECT_NEAR(f.y, 10, 1e-4);
  EXPECT_NEAR(f.z, 1, 1e-4);
  EXPECT_NEAR(f.health, 75, 1e-4);
  EXPECT_NEAR(std::abs(f.heading), std::numbers::pi, 1e-3);
  EXPECT_EQ(f.speed, 7);
  EXPECT_EQ(f.maxHealth, 210);
  EXPECT_EQ(f.mana, 6);
  EXPECT_EQ(f.flags, 1);
  EXPECT_EQ(out.tick, 2u);
  EXPECT_EQ(out.clock, 9);
  EXPECT_EQ(out.projectiles.size(), 1u);

  // Before the first snapshot the first is used; after the last, the last.
  ASSERT_TRUE(link.sampleBout(1.0, out));
  EXPECT_EQ(out.tick, 1u);
  ASSERT_TRUE(link.sampleBout(5.0, out));
  EXPECT_EQ(out.fighters[0].x, 10);

  EXPECT_EQ(link.latestSnapshot()->tick, 2u);
  // A snapshot is fresh for up to 1 s after its arrival at 2.1.
  EXPECT_TRUE(link.hasFreshSnapshot(3.0999));
  EXPECT_FALSE(link.hasFreshSnapshot(3.1));
}

}  // namespace
}  // namespace ve
