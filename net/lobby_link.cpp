/*
 * Keeps the client's link to the Pit lobby. A session request through the game service supplies a
 * key, a port and a session id, and a UDP channel then carries positions, challenges and bout
 * traffic. connect tags its request with a generation number; close, a reply time-out or a new
 * request bumps that number, so a late reply is dropped. update, called with the current time,
 * enforces the time-outs, drains and dispatches received messages, and sends lobby state or bout
 * input at its interval. samplePlayer and sampleBout blend the timed samples at a delayed time for
 * smooth display.
 */
#include "net/lobby_link.hpp"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>

#include "net/service_requests.hpp"
#include "platform/clock.hpp"

namespace ve {

namespace {

// Where t falls among time-stamped samples: the earlier and later neighbours and the blend.
struct Bracket {
  size_t earlier = 0;
  size_t later = 0;
  double blend = 0;
};

// The samples must be non-empty and ordered by time. For times 1.0, 1.1 and 1.2 with t = 1.15, the
// loop stops at i = 2 and gives earlier 1, later 2, blend 0.5. A t at or before the first sample
// gives {0, 0, 0}, and a t past the last gives the last sample twice with blend 0.
template <class Samples, class TimeOf>
Bracket bracket(const Samples& samples, double t, TimeOf timeOf) {
  if (t <= timeOf(samples.front())) return {};
  for (size_t i = 1; i < samples.size(); ++i) {
    const double laterTime = timeOf(samples[i]);
    if (laterTime >= t) {
      const double earlierTime = timeOf(samples[i - 1]);
      // The 1e-6 floor keeps two samples with the same time from dividing by zero.
      const double blend = (t - earlierTime) / std::max(laterTime - earlierTime, 1e-6);
      return {i - 1, i, std::clamp(blend, 0.0, 1.0)};
    }
  }
  return {samples.size() - 1, samples.size() - 1, 0.0};
}

float lerp(float from, float to, double blend) { return static_cast<float>(from + blend * (to - from)); }

// Turns the short way round.
float lerpAngle(float from, float to, double blend) {
  // std::remainder brings the difference into -pi..pi. From 3.0 to -3.0 the raw difference is
  // -6.0, which becomes about +0.28, so the heading goes through pi rather than back through zero.
  // The result is not wrapped back into a range.
  return static_cast<float>(from +
                            blend * std::remainder(static_cast<double>(to) - from, 2 * std::numbers::pi));
}

// The whole number under `key` of the session reply, within least..most (least <= 0 <= most);
// nothing when it is missing, not a number, a fraction, a boolean or out of range. The kind and
// range are checked before anything is converted, so no value of the reply is ever out of an
// integer's range.
std::optional<int64_t> wholeNumberIn(const OrderedJson& body, const char* key, int64_t least, int64_t most) {
  const auto found = body.find(key);
  if (found == body.end()) return std::nullopt;
  // Non-negative JSON integers arrive as unsigned and are checked only against `most`; because
  // least <= 0, the lower bound holds for them already.
  if (found->is_number_unsigned()) {
    const uint64_t n = found->get<uint64_t>();
    return n <= static_cast<uint64_t>(most) ? std::optional<int64_t>(static_cast<int64_t>(n)) : std::nullopt;
  }
  if (found->is_number_integer()) {
    const int64_t n = found->get<int64_t>();
    return n >= least && n <= most ? std::optional<int64_t>(n) : std::nullopt;
  }
  return std::nullopt;
}

// A u32 and a string filling the payload exactly (join and challenge answers).
bool readIdAndText(const std::vector<uint8_t>& payload, uint32_t& id, std::string& text) {
  MessageReader reader(payload);
  id = reader.readU32();
  text = reader.readString();
  return reader.done();
}

}  // namespace

void LobbyLink::connect(ServerApi& api, int64_t character, double now) {
  // Only the reply's own tag is compared later, so a reply that arrives after a newer connect or a
  // close is ignored.
  const uint32_t requestGeneration = beginSessionRequest(character, now);
  // The route is chosen from the reply: the request itself may move the client to its
  // fallback. The reply says so itself, since a successor client may deliver it after `api`
  // is gone.
  enqueueRequest(api, gameSessionRequest(),
                 [this, requestGeneration, config = api.config()](const ApiReply& reply) {
                   handleSessionReply(requestGeneration, reply, pitRoute(config, reply.viaFallback), clock);
                 });
}

uint32_t LobbyLink::beginSessionRequest(int64_t character, double now) {
  // Closing first drops any earlier socket, channel key and lobby data, and its generation bump
  // already invalidates a pending reply.
  close();
  initCrypto();
  state = LinkState::Requesting;
  error.clear();
  characterId = character;
  requestStart = clock = now;
  return ++generation;
}

void LobbyLink::handleSessionReply(uint32_t replyGeneration, const ApiReply& reply, const PitRoute& route,
                                   double now) {
  // A reply for a request that was given up or replaced ends here without touching the state.
  if (replyGeneration != generation) return;
  if (!answered2xx(reply)) {
    fail(reply.error.empty() ? "the game server refused the session" : reply.error);
    return;
  }
  // Once parsed, the key is wiped with sodium_memzero on each later exit below, and after the
  // channel has been built from it.
  SessionKey key{};
  try {
    if (!reply.json) return fail("the game server's session reply is not JSON");
    const OrderedJson& body = *reply.json;
    if (!parseSessionKey(body.at("key").get<std::string>(), key)) return fail("bad key");

    const std::optional<int64_t> replyPort = wholeNumberIn(body, "port", 0, 65535);
    // A reply port of 0 means the route's own game port; 7000 is used as is; a missing port or one
    // like 70000 becomes nullopt, then 0, and fails as "bad port".
    const int64_t port = replyPort == 0 ? route.gamePort : replyPort.value_or(0);
    if (port < 1 || port > 65535) {
      sodium_memzero(key.data(), key.size());
      return fail("bad port");
    }

    socket = std::make_unique<UdpSocket>();
    // The socket binds on every local IPv4 interface, and route.host with the chosen port is
    // resolved into `server`, the address that every later datagram goes to.
    if (!socket->open("0.0.0.0") || !resolveIpv4(route.host, static_cast<uint16_t>(port), server)) {
      sodium_memzero(key.data(), key.size());
      return fail("cannot reach " + route.host);
    }

    // The session id must fit in 32 bits, since the channel takes it as a uint32_t.
    const std::optional<int64_t> session = wholeNumberIn(body, "session", 0, UINT32_MAX);
    if (!session) {
      sodium_memzero(key.data(), key.size());
      return fail("bad session");
    }
    channel = UdpChannel(static_cast<uint32_t>(*session), key);
    sodium_memzero(key.data(), key.size());
  } catch (const nlohmann::json::exception& e) {
    sodium_memzero(key.data(), key.size());
    return fail(e.what());
  }

  // Hello carries the character id. The state stays Connecting until a JoinAnswer with a non-zero
  // player id moves it to Connected.
  MessageWriter hello;
  hello.writeU64(static_cast<uint64_t>(characterId));
  channel.queueReliable(static_cast<uint8_t>(MsgKind::Hello), std::move(hello.bytes));
  state = LinkState::Connecting;
  // Starts both time-outs: the connect wait from connectStart and, later, the silence check from
  // lastReceive.
  connectStart = lastReceive = now;
}

void LobbyLink::fail(std::string text) {
  state = LinkState::Failed;
  error = std::move(text);
}

void LobbyLink::close() {
  // Bumping here means any session reply still in flight is ignored once the link is closed.
  ++generation;
  // Bye is queued and flushed at once, because the socket is destroyed right after and nothing
  // else would send it.
  if (socket && (state == LinkState::Connecting || state == LinkState::Connected)) {
    channel.queueReliable(static_cast<uint8_t>(MsgKind::Bye), {});
    sendOutgoing(clock);
  }
  socket.reset();
  channel.wipeKey();
  players.clear();
  queue.clear();
  queueTotal = 0;
  snapshots.clear();
  outcomes.clear();
  boutStarts.clear();
  toasts.clear();
  results.clear();
  notice.clear();
  ownPlayerId = 0;
  inBout = false;
  showBout = false;
  myEntry = startedEntry = 0;
  myBout = 0;  // a bout left behind never counts as the next visit's
  state = LinkState::Idle;
}

void LobbyLink::sendOutgoing(double now) {
  // Uses `socket` without a check; every caller has already made sure it exists.
  for (const std::vector<uint8_t>& datagram : channel.collectOutgoing(now)) socket->sendTo(server, datagram);
}

void LobbyLink::update(double now, const LobbyState& lobby) {
  clock = now;
  // Only the Requesting state has a reply time-out, measured from requestStart.
  if (state == LinkState::Requesting && now - requestStart > kSessionReplyTimeout) {
    ++generation;  // a reply arriving later belongs to a request given up
    fail("no answer from the game service");
    return;
  }
  // Without a socket, or outside Connecting and Connected, there is nothing to receive or send.
  if (!socket || (state != LinkState::Connecting && state != LinkState::Connected)) return;
  receive(now);
  // receive runs first, so a JoinAnswer in this same frame moves the state to Connected before the
  // connect time-out is judged.
  if (state == LinkState::Connecting && now - connectStart > kConnectTimeout) {
    fail("no answer from the game server on UDP " + formatEndpoint(server));
  }
  if (state == LinkState::Connected && now - lastReceive > kSilenceTimeout) {
    fail("lost contact with the game server");
  }
  // nextSend paces the traffic. During a bout each send carries a new input sequence number at
  // boutInputInterval; otherwise the lobby state is sent every lobbySendInterval.
  if (state == LinkState::Connected && now >= nextSend) {
    if (inBout) {
      nextSend = now + boutInputInterval;
      ++input.sequence;
      channel.queueUnreliable(static_cast<uint8_t>(MsgKind::BoutInput), encodeBoutInput(input));
    } else {
      nextSend = now + lobbySendInterval;
      channel.queueUnreliable(static_cast<uint8_t>(MsgKind::LobbyState), encodeLobbyState(lobby));
    }
  }
  // Flushes everything the channel has ready for `now`, including reliable messages queued since
  // the last frame.
  sendOutgoing(now);
}

bool LobbyLink::challenge(std::string_view cloneId, unsigned skill) {
  // A non-zero myEntry means a challenge is already pending, so only one challenge is out at a
  // time.
  if (state != LinkState::Connected || myEntry != 0) return false;
  notice.clear();
  // The skill is cut to a byte and capped at 2, so a skill of 5 is sent as 2.
  const uint8_t level = std::min<uint8_t>(static_cast<uint8_t>(skill), 2);
  if (!channel.queueReliable(static_cast<uint8_t>(MsgKind::Challenge), encodeChallenge(cloneId, level))) {
    notice = "the challenge could not be sent";
    return false;
  }
  return true;
}

void LobbyLink::withdrawChallenge() {
  if (state != LinkState::Connected || myEntry == 0) return;
  MessageWriter withdraw;
  withdraw.writeU32(myEntry);
  channel.queueReliable(static_cast<uint8_t>(MsgKind::Withdraw), std::move(withdraw.bytes));
  // Cleared locally right away; no answer from the server is waited for.
  myEntry = 0;
}

void LobbyLink::receive(double now) {
  // The buffer is reused for every datagram, and the loop runs until receiveFrom returns a
  // negative length.
  std::vector<uint8_t> buffer(UdpSocket::kReceiveBufferSize);
  std::vector<ChannelMessage> delivered;
  for (int length = socket->receiveFrom(buffer); length >= 0; length = socket->receiveFrom(buffer)) {
    delivered.clear();
    // Datagrams the channel rejects neither refresh lastReceive nor deliver messages, so they
    // cannot hold off the silence time-out.
    if (!channel.receive(buffer.data(), static_cast<size_t>(length), now, delivered)) continue;
    lastReceive = now;
    for (const ChannelMessage& message : delivered) dispatch(message, now);
  }
}

// Names the Pit server sends are cut to kMaxServiceNameBytes as they come in, as the service's are.
void LobbyLink::dispatch(const ChannelMessage& message, double now) {
  const std::vector<uint8_t>& payload = message.payload;
  switch (static_cast<MsgKind>(message.kind)) {
    case MsgKind::PlayerJoined: {
      PlayerJoined joined;
      // The client's own player is never added as a remote player.
      if (!decodePlayerJoined(payload, joined) || joined.playerId == ownPlayerId) break;
      auto known = players.find(joined.playerId);
      if (known == players.end()) {
        // Once kMaxPlayers are known, new ids are ignored, but players already known still get
        // updates.
        if (players.size() >= kMaxPlayers) break;
        known = players.emplace(joined.playerId, RemotePlayer{}).first;
        known->second.id = joined.playerId;
      }
      RemotePlayer& player = known->second;
      player.name = serviceName(std::move(joined.name));
      player.heritage = serviceName(std::move(joined.heritage));
      player.appearance = std::move(joined.appearance);
      player.sex = joined.sex;
      break;
    }
    case MsgKind::PlayerLeft:
      // Only a payload of exactly one u32 names the player to remove.
      if (payload.size() == 4) players.erase(MessageReader(payload).readU32());
      break;
    case MsgKind::Positions: {
      std::vector<PositionEntry> entries;
      if (!decodePositions(payload, entries)) break;
      for (const PositionEntry& entry : entries) {
        const auto known = players.find(entry.playerId);
        if (known == players.end()) continue;
        std::deque<PlayerSample>& samples = known->second.samples;
        const LobbyState& s = entry.state;
        samples.push_back({now, s.x, s.y, s.z, s.heading, s.speed, s.flags});
        // At most kMaxSamples are kept, and samples older than kSampleAge are dropped, but never
        // below two, so interpolation always has a pair.
        while (samples.size() > kMaxSamples ||
               (samples.size() > 2 && now - samples.front().time > kSampleAge)) {
          samples.pop_front();
        }
      }
      break;
    }
    case MsgKind::JoinAnswer: {
      uint32_t id = 0;
      std::string reason;
      if (!readIdAndText(payload, id, reason)) break;
      // A player id of 0 is a refusal, and `reason` becomes the link's error.
      if (id != 0) {
        ownPlayerId = id;
        state = LinkState::Connected;
      } else {
        fail(std::move(reason));
      }
      break;
    }
    case MsgKind::ChallengeAnswer: {
      uint32_t entry = 0;
      std::string text;
      if (!readIdAndText(payload, entry, text)) break;
      // An answer with entry 0 clears the pending challenge, which allows a new one.
      myEntry = entry;
      notice = std::move(text);
      break;
    }
    case MsgKind::ChallengeQueue: {
      ChallengeQueue decoded;
      if (!decodeChallengeQueue(payload, decoded)) break;
      queueTotal = decoded.total;
      for (ChallengeQueueEntry& row : decoded.rows) {
        row.challenger = serviceName(std::move(row.challenger));
        row.opponent = serviceName(std::move(row.opponent));
      }
      queue = std::move(decoded.rows);
      const bool listed = std::any_of(queue.begin(), queue.end(),
                                      [&](const ChallengeQueueEntry& row) { return row.id == myEntry; });
      // The entry is dropped only when it has not started a bout and is missing from a complete
      // list. With a total of 5 and only 3 rows received, it is kept.
      if (myEntry != 0 && myEntry != startedEntry && !listed && queue.size() >= queueTotal) myEntry = 0;
      break;
    }
    case MsgKind::BoutStart: {
      BoutStart start;
      if (!decodeBoutStart(payload, start)) break;
      // On side 0 the bout id becomes both the entry and the started entry, so the queue check
      // above no longer clears it while the bout runs.
      if (start.side == 0) myEntry = startedEntry = start.bout;
      inBout = true;
      mySide = start.side;
      myBout = start.bout;
      snapshots.clear();
      boutStarts.push_back(std::move(start));
      break;
    }
    case MsgKind::Challenged: {
      MessageReader reader(payload);
      const std::string name = reader.readString();
      // The toast is shown only when the payload is exactly one string.
      if (reader.done()) toasts.push_back("You have been challenged by " + serviceName(name));
      break;
    }
    case MsgKind::BoutResult: {
      // The leading bout id alone ends the display, even when the names are damaged; a
      // payload too short to hold one matches no bout.
      BoutResult result;
      const bool decoded = decodeBoutResult(payload, result);
      if (payload.size() >= 4 && result.bout == boutInfo.bout) showBout = false;
      if (decoded) {
        result.winner = serviceName(std::move(result.winner));
        result.loser = serviceName(std::move(result.loser));
        results.push_back(std::move(result));
      }
      break;
    }
    case MsgKind::BoutSnapshot: {
      TimedSnapshot timed{now, {}};
      if (!decodeBoutSnapshot(payload, timed.snapshot)) break;
      if (!snapshots.empty()) {
        const BoutSnapshot& newest = snapshots.back().snapshot;
        // A snapshot from another bout restarts the buffer, while one from the same bout whose
        // tick is not newer is dropped, so the ticks always rise.
        if (newest.bout != timed.snapshot.bout) {
          snapshots.clear();
        } else if (timed.snapshot.tick <= newest.tick) {
          break;
        }
      }
      snapshots.push_back(std::move(timed));
      while (snapshots.size() > kMaxSnapshots) snapshots.pop_front();
      break;
    }
    case MsgKind::BoutInfo: {
      // Decoded aside so that a damaged message leaves the shown names alone.
      BoutInfo info;
      if (!decodeBoutInfo(payload, info)) break;
      for (std::string& name : info.names) name = serviceName(std::move(name));
      info.cloneHeritage = serviceName(std::move(info.cloneHeritage));
      boutInfo = std::move(info);
      showBout = true;
      // Clearing the snapshots keeps the new bout from being blended with frames of the one shown
      // before.
      snapshots.clear();
      break;
    }
    case MsgKind::BoutOutcome: {
      BoutOutcome outcome;
      if (!decodeBoutOutcome(payload, outcome)) break;
      // The bout is over: a later challenge is not held up by it.
      if (outcome.bout == myBout) {
        // With inBout false, update goes back to sending lobby state instead of bout input.
        inBout = false;
        myBout = 0;
      }
      // An outcome for the bout that this client started frees its entry, so the next challenge
      // can be made.
      if (outcome.bout == startedEntry) myEntry = startedEntry = 0;
      outcome.opponent = serviceName(std::move(outcome.opponent));
      outcomes.push_back(std::move(outcome));
      break;
    }
    default:
      break;
  }
}

bool LobbyLink::samplePlayer(const RemotePlayer& player, double now, PlayerPose& out) const {
  if (player.samples.empty()) return false;
  const auto& samples = player.samples;
  // Players are drawn playerDelay seconds in the past, so a later sample is usually there to blend
  // toward.
  const Bracket at = bracket(samples, now - playerDelay, [](const PlayerSample& s) { return s.time; });
  const PlayerSample& s = samples[at.earlier];
  const PlayerSample& r = samples[at.later];
  out.x = lerp(s.x, r.x, at.blend);
  out.y = lerp(s.y, r.y, at.blend);
  out.z = lerp(s.z, r.z, at.blend);
  out.speed = lerp(s.speed, r.speed, at.blend);
  out.heading = lerpAngle(s.heading, r.heading, at.blend);
  return true;
}

bool LobbyLink::sampleBout(double now, BoutSnapshot& out) const {
  if (snapshots.empty()) return false;
  // Snapshots come faster than lobby positions, so a shorter delay still brackets them.
  const Bracket at =
      bracket(snapshots, now - 0.6 * playerDelay, [](const TimedSnapshot& s) { return s.time; });
  const BoutSnapshot& s = snapshots[at.earlier].snapshot;
  out = snapshots[at.later].snapshot;
  // Position, health and heading are blended from the earlier snapshot; every other field comes
  // from the later one as copied into `out`.
  for (size_t i = 0; i < out.fighters.size(); ++i) {
    FighterState& fighter = out.fighters[i];
    const FighterState& from = s.fighters[i];
    fighter.x = lerp(from.x, fighter.x, at.blend);
    fighter.y = lerp(from.y, fighter.y, at.blend);
    fighter.z = lerp(from.z, fighter.z, at.blend);
    fighter.health = lerp(from.health, fighter.health, at.blend);
    fighter.heading = lerpAngle(from.heading, fighter.heading, at.blend);
  }
  return true;
}

const BoutSnapshot* LobbyLink::latestSnapshot() const {
  return snapshots.empty() ? nullptr : &snapshots.back().snapshot;
}

bool LobbyLink::hasFreshSnapshot(double now) const {
  // Fresh means the newest snapshot arrived less than kFreshSnapshot seconds before `now`.
  return !snapshots.empty() && now - snapshots.back().time < kFreshSnapshot;
}

}  // namespace ve
