#pragma once
// The client's connection to the Pit: the session from the game service, the sealed UDP
// channel to the Pit server, and everything the shell shows of the stands and the bouts.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/pit_messages.hpp"
#include "net/pit_session.hpp"
#include "net/server_api.hpp"
#include "net/udp_channel.hpp"
#include "platform/udp_socket.hpp"

namespace ve {

enum class LinkState : int32_t {
  Idle = 0,
  Requesting = 1,  // session asked of the game service
  Connecting = 2,  // channel open, hello sent
  Connected = 3,   // joined the stands
  Failed = 4,      // `error` says why
};

struct PlayerSample {
  double time = 0;  // receive time
  float x = 0, y = 0, z = 0;
  float heading = 0;
  float speed = 0;
  uint8_t flags = 0;
};

struct RemotePlayer {
  uint32_t id = 0;
  std::string name;
  std::string heritage;
  std::string appearance;  // JSON text of the appearance object
  uint8_t sex = 0;
  std::deque<PlayerSample> samples;  // oldest first
};

struct PlayerPose {
  float x = 0, y = 0, z = 0;
  float heading = 0;
  float speed = 0;
};

struct TimedSnapshot {
  double time = 0;  // receive time
  BoutSnapshot snapshot;
};

class LobbyLink {
 public:
  static constexpr double kConnectTimeout = 8.0;
  static constexpr double kSilenceTimeout = 15.0;
  // Past every HTTP time-out and one silent token refresh of the service client.
  static constexpr double kSessionReplyTimeout = 30.0;
  static constexpr size_t kMaxSamples = 32;
  static constexpr double kSampleAge = 2.0;
  static constexpr size_t kMaxSnapshots = 24;
  static constexpr double kFreshSnapshot = 1.0;
  // The stands hold far fewer; a server cannot make the client's memory grow without end.
  static constexpr size_t kMaxPlayers = 256;

  LinkState state = LinkState::Idle;
  std::string error;
  uint32_t ownPlayerId = 0;
  std::unordered_map<uint32_t, RemotePlayer> players;
  double playerDelay = 0.15;
  double lobbySendInterval = 0.1;
  uint16_t queueTotal = 0;
  std::vector<ChallengeQueueEntry> queue;
  uint32_t myEntry = 0;
  uint32_t startedEntry = 0;
  std::string notice;
  std::deque<BoutStart> boutStarts;
  std::deque<std::string> toasts;
  std::deque<BoutResult> results;
  bool inBout = false;
  uint8_t mySide = 0;
  uint32_t myBout = 0;
  BoutInput input;
  double boutInputInterval = 1.0 / 30.0;
  BoutInfo boutInfo;
  bool showBout = false;
  std::deque<TimedSnapshot> snapshots;  // oldest first
  std::deque<BoutOutcome> outcomes;
  std::unique_ptr<UdpSocket> socket;
  Endpoint server;
  UdpChannel channel;
  int64_t characterId = 0;
  double nextSend = 0;
  double connectStart = 0;
  double lastReceive = 0;
  uint32_t generation = 0;
  double requestStart = 0;
  // The latest time handed in (connect, update): a session reply and a goodbye happen at it.
  double clock = 0;

  LobbyLink() = default;
  LobbyLink(const LobbyLink&) = delete;
  LobbyLink& operator=(const LobbyLink&) = delete;

  // Asks the game service for a session (POST "/v1/game/session") at `now`; its reply opens the
  // channel.
  void connect(ServerApi& api, int64_t character, double now);

  // The steps of connect, for callers that deliver the reply themselves: a clean link
  // waiting for its session, and the reply's handling. A reply of an older generation
  // than the current one is ignored.
  uint32_t beginSessionRequest(int64_t character, double now);
  void handleSessionReply(uint32_t replyGeneration, const ApiReply& reply, const PitRoute& route, double now);

  // Says goodbye when a link is up, closes the socket, forgets the lobby.
  void close();

  // Once per frame while the player is in the Pit.
  void update(double now, const LobbyState& lobby);

  // False without sending when not joined, when the player already has an entry, or
  // when the channel refuses the message (then with a notice).
  bool challenge(std::string_view cloneId, unsigned skill);
  void withdrawChallenge();

  // The player's pose at now - playerDelay.
  bool samplePlayer(const RemotePlayer& player, double now, PlayerPose& out) const;
  // The bout at now - 0.6 playerDelay; positions, headings and health interpolated.
  bool sampleBout(double now, BoutSnapshot& out) const;
  const BoutSnapshot* latestSnapshot() const;
  bool hasFreshSnapshot(double now) const;

  // Reads and dispatches every waiting datagram.
  void receive(double now);

 private:
  void fail(std::string text);
  void dispatch(const ChannelMessage& message, double now);
  void sendOutgoing(double now);
};

}  // namespace ve
