#pragma once
// The Pit server's side of the link on loopback, scripted by a test: its message writers,
// readers of what the client sends, and a peer that seals, answers Hello and records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/pit_messages.hpp"
#include "net/udp_channel.hpp"
#include "platform/udp_socket.hpp"

namespace ve::test {

// Server-to-client payloads, laid out as the client decodes them.
std::vector<uint8_t> encodePlayerJoined(const PlayerJoined& joined);
std::vector<uint8_t> encodePlayerLeft(uint32_t playerId);
std::vector<uint8_t> encodePositions(const std::vector<PositionEntry>& entries);
std::vector<uint8_t> encodeIdAndText(uint32_t id, std::string_view text);  // join and challenge answers
std::vector<uint8_t> encodeChallengeQueue(const ChallengeQueue& queue);    // count = rows listed
std::vector<uint8_t> encodeBoutStart(const BoutStart& start);
std::vector<uint8_t> encodeChallenged(std::string_view name);
std::vector<uint8_t> encodeBoutResult(const BoutResult& result);
std::vector<uint8_t> encodeBoutSnapshot(const BoutSnapshot& snapshot);  // count = projectiles listed
std::vector<uint8_t> encodeBoutInfo(const BoutInfo& info);
std::vector<uint8_t> encodeBoutOutcome(const BoutOutcome& outcome);

// Client-to-server payloads read back, exact length required.
bool decodeLobbyState(const std::vector<uint8_t>& payload, LobbyState& out);
bool decodeBoutInput(const std::vector<uint8_t>& payload, BoutInput& out);
bool decodeChallenge(const std::vector<uint8_t>& payload, std::string& cloneId, uint8_t& skill);
bool decodeHello(const std::vector<uint8_t>& payload, int64_t& characterId);

// 32 bytes 0x00, 0x01, ... and its 64-digit text.
SessionKey testSessionKey();
std::string testSessionKeyHex();

class PitTestPeer {
 public:
  // Listens on 127.0.0.1 on a free port with a server-side channel.
  PitTestPeer(uint32_t session, const SessionKey& key);

  uint16_t port() const { return socket.localPort(); }
  // A game-session reply body naming this peer's port.
  std::string sessionReplyBody() const;

  // Reads every waiting datagram (waiting up to `waitMs` for the first); returns how many were accepted.
  int poll(double now, int waitMs = 1000);
  // Seals what is due and sends it to the client last heard from; returns the datagram count.
  size_t flush(double now);
  void sendReliable(MsgKind kind, std::vector<uint8_t> payload);
  void sendUnreliable(MsgKind kind, std::vector<uint8_t> payload);
  // Unchanged bytes to the client (forged or replayed datagrams).
  void sendRaw(const std::vector<uint8_t>& datagram);

  // How many received messages are of this kind, and the newest of them (empty when none).
  size_t count(MsgKind kind) const;
  ChannelMessage last(MsgKind kind) const;

  UdpSocket socket;
  UdpChannel channel;
  Endpoint client;
  bool heardClient = false;
  // A Hello is answered with this player id (0 refuses with `joinRefusal`); no answer when false.
  bool answerHello = true;
  uint32_t joinId = 1;
  std::string joinRefusal;
  std::vector<ChannelMessage> received;
  std::vector<std::vector<uint8_t>> rawReceived;  // every datagram as it arrived
};

}  // namespace ve::test
