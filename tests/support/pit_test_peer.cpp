/*
 * Plays the Pit server on loopback for client tests. The encode functions lay out server-to-client
 * payloads field by field with MessageWriter. The decode functions read client payloads back with
 * MessageReader and succeed only when reader.done() holds after the last field. PitTestPeer pairs
 * a UdpSocket with a UdpChannel: poll drains datagrams through the channel, records them and
 * queues a JoinAnswer for each Hello. The send calls only queue; flush seals and sends what is
 * due. Nothing can be sent until poll has heard the client, since datagrams go to the last
 * endpoint heard from.
 */
#include "tests/support/pit_test_peer.hpp"

#include <algorithm>
#include <stdexcept>

namespace ve::test {

namespace {

void writeLobbyState(MessageWriter& writer, const LobbyState& state) {
  // Lobby states reuse encodeLobbyState's bytes rather than a second copy of the layout.
  const std::vector<uint8_t> bytes = encodeLobbyState(state);
  writer.bytes.insert(writer.bytes.end(), bytes.begin(), bytes.end());
}

void writeFighter(MessageWriter& writer, const FighterState& fighter) {
  writer.writeU32(fighter.playerId);
  // After the id come nine floats in this fixed order and then the flags byte; this order is the
  // layout on the wire.
  for (float value : {fighter.x, fighter.y, fighter.z, fighter.heading, fighter.speed, fighter.health,
                      fighter.maxHealth, fighter.mana, fighter.maxMana}) {
    writer.writeF32(value);
  }
  writer.writeU8(fighter.flags);
}

}  // namespace

std::vector<uint8_t> encodePlayerJoined(const PlayerJoined& joined) {
  MessageWriter writer;
  writer.writeU32(joined.playerId);
  writer.writeU8(joined.sex);
  writer.writeString(joined.name);
  writer.writeString(joined.heritage);
  writer.writeString(joined.appearance);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodePlayerLeft(uint32_t playerId) {
  MessageWriter writer;
  writer.writeU32(playerId);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodePositions(const std::vector<PositionEntry>& entries) {
  MessageWriter writer;
  // The entry count is one byte. Each entry is a player id followed by its lobby state.
  writer.writeU32(0);
  writer.writeU8(static_cast<uint8_t>(entries.size()));
  for (const PositionEntry& entry : entries) {
    writer.writeU32(entry.playerId);
    writeLobbyState(writer, entry.state);
  }
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeIdAndText(uint32_t id, std::string_view text) {
  MessageWriter writer;
  writer.writeU32(id);
  writer.writeString(text);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeChallengeQueue(const ChallengeQueue& queue) {
  MessageWriter writer;
  // total is written apart from the one-byte row count, so a queue can report more challenges than
  // it lists.
  writer.writeU16(queue.total);
  writer.writeU8(static_cast<uint8_t>(queue.rows.size()));
  for (const ChallengeQueueEntry& row : queue.rows) {
    writer.writeU32(row.id);
    writer.writeU8(row.fighting);
    writer.writeString(row.challenger);
    writer.writeString(row.opponent);
  }
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutStart(const BoutStart& start) {
  MessageWriter writer;
  writer.writeU32(start.bout);
  writer.writeU64(start.reserved);
  writer.writeString(start.reservedText);
  writer.writeU8(start.side);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeChallenged(std::string_view name) {
  MessageWriter writer;
  writer.writeString(name);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutResult(const BoutResult& result) {
  MessageWriter writer;
  writer.writeU32(result.bout);
  writer.writeString(result.winner);
  writer.writeString(result.loser);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutSnapshot(const BoutSnapshot& snapshot) {
  MessageWriter writer;
  writer.writeU32(snapshot.bout);
  writer.writeU32(snapshot.tick);
  writer.writeF32(snapshot.clock);
  // Fighters go out with no count ahead of them. Projectiles, by contrast, are preceded by a
  // one-byte count.
  for (const FighterState& fighter : snapshot.fighters) writeFighter(writer, fighter);
  writer.writeU8(static_cast<uint8_t>(snapshot.projectiles.size()));
  for (const BoutProjectile& projectile : snapshot.projectiles) {
    for (float value : {projectile.x, projectile.y, projectile.z, projectile.direction})
      writer.writeF32(value);
    writer.writeU8(projectile.ability);
    writer.writeU8(projectile.flag);
  }
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutInfo(const BoutInfo& info) {
  MessageWriter writer;
  writer.writeU32(info.bout);
  writer.writeU32(info.reserved0);
  writer.writeU32(info.reserved1);
  writer.writeU8(info.cloneSex);
  writer.writeU32(info.reserved2);
  writer.writeString(info.names[0]);
  writer.writeString(info.names[1]);
  writer.writeString(info.cloneHeritage);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutOutcome(const BoutOutcome& outcome) {
  MessageWriter writer;
  writer.writeU32(outcome.bout);
  writer.writeU8(outcome.victory);
  writer.writeU32(outcome.pyreals);
  writer.writeU32(outcome.rewardItem);
  writer.writeU32(outcome.reserved);
  writer.writeString(outcome.opponent);
  return std::move(writer.bytes);
}

bool decodeLobbyState(const std::vector<uint8_t>& payload, LobbyState& out) {
  MessageReader reader(payload);
  // The result is true only when reader.done() holds after the state is read, so a short or
  // over-long payload is refused.
  readLobbyState(reader, out);
  return reader.done();
}

bool decodeBoutInput(const std::vector<uint8_t>& payload, BoutInput& out) {
  MessageReader reader(payload);
  out.sequence = reader.readU32();
  out.moveX = reader.readF32();
  out.moveY = reader.readF32();
  out.jump = reader.readU8();
  return reader.done();
}

bool decodeChallenge(const std::vector<uint8_t>& payload, std::string& cloneId, uint8_t& skill) {
  MessageReader reader(payload);
  cloneId = reader.readString();
  skill = reader.readU8();
  return reader.done();
}

bool decodeHello(const std::vector<uint8_t>& payload, int64_t& characterId) {
  MessageReader reader(payload);
  // The id travels as an unsigned 64-bit field and is taken back as signed.
  characterId = static_cast<int64_t>(reader.readU64());
  return reader.done();
}

SessionKey testSessionKey() {
  SessionKey key{};
  // Byte i holds i, a fixed key both ends of a test can share without any exchange.
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

std::string testSessionKeyHex() {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : testSessionKey()) {
    // The high nibble comes first, in lowercase: byte 10 becomes "0a".
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

PitTestPeer::PitTestPeer(uint32_t session, const SessionKey& key) : channel(session, key) {
  channel.direction = 1;
  if (!socket.open("127.0.0.1")) throw std::runtime_error("test peer cannot open a loopback socket");
}

std::string PitTestPeer::sessionReplyBody() const {
  // The body is built by hand: every value is decimal digits or hex, so nothing needs escaping.
  return "{\"key\":\"" + testSessionKeyHex() + "\",\"port\":" + std::to_string(port()) +
         ",\"session\":" + std::to_string(channel.sessionId) + "}";
}

int PitTestPeer::poll(double now, int waitMs) {
  int accepted = 0;
  // Only the first datagram is waited for. The loop then drains what is already queued until
  // receiveFrom returns a negative length.
  socket.waitReadable(waitMs);
  std::vector<uint8_t> buffer(UdpSocket::kReceiveBufferSize);
  Endpoint from;
  for (int length = socket.receiveFrom(buffer, &from); length >= 0;
       length = socket.receiveFrom(buffer, &from)) {
    // Every datagram, even one the channel then refuses, updates the reply address and is kept
    // raw. Tests can then inspect or replay forged traffic.
    client = from;
    heardClient = true;
    rawReceived.emplace_back(buffer.begin(), buffer.begin() + length);
    std::vector<ChannelMessage> delivered;
    if (!channel.receive(buffer.data(), static_cast<size_t>(length), now, delivered)) continue;
    // accepted counts datagrams the channel took, not the messages they held.
    ++accepted;
    for (ChannelMessage& message : delivered) {
      // The answer is only queued and reaches the client on the next flush. Id 0 carries
      // joinRefusal as its text; any other id carries an empty text. The Hello itself is still
      // recorded below.
      if (message.kind == static_cast<uint8_t>(MsgKind::Hello) && answerHello) {
        sendReliable(MsgKind::JoinAnswer, encodeIdAndText(joinId, joinId == 0 ? joinRefusal : ""));
      }
      received.push_back(std::move(message));
    }
  }
  return accepted;
}

size_t PitTestPeer::flush(double now) {
  const auto datagrams = channel.collectOutgoing(now);
  // Each datagram goes through sendRaw, so flushing before any client was heard throws.
  for (const std::vector<uint8_t>& datagram : datagrams) sendRaw(datagram);
  return datagrams.size();
}

void PitTestPeer::sendReliable(MsgKind kind, std::vector<uint8_t> payload) {
  // Queuing throws when the channel refuses the payload. Even when it succeeds, nothing leaves
  // until flush.
  if (!channel.queueReliable(static_cast<uint8_t>(kind), std::move(payload))) {
    throw std::runtime_error("test peer: reliable message too long");
  }
}

void PitTestPeer::sendUnreliable(MsgKind kind, std::vector<uint8_t> payload) {
  if (!channel.queueUnreliable(static_cast<uint8_t>(kind), std::move(payload))) {
    throw std::runtime_error("test peer: unreliable message too long");
  }
}

void PitTestPeer::sendRaw(const std::vector<uint8_t>& datagram) {
  // There is no address to send to until poll has heard the client.
  if (!heardClient || !socket.sendTo(client, datagram)) throw std::runtime_error("test peer: cannot send");
}

size_t PitTestPeer::count(MsgKind kind) const {
  return static_cast<size_t>(std::count_if(
      received.begin(), received.end(),
      [&](const ChannelMessage& message) { return message.kind == static_cast<uint8_t>(kind); }));
}

ChannelMessage PitTestPeer::last(MsgKind kind) const {
  // The search runs from the newest message back. A default ChannelMessage stands for none found.
  const auto found = std::find_if(received.rbegin(), received.rend(), [&](const ChannelMessage& message) {
    return message.kind == static_cast<uint8_t>(kind);
  });
  return found == received.rend() ? ChannelMessage{} : *found;
}

}  // namespace ve::test
