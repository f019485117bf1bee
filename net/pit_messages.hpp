#pragma once
// The Pit's game messages: their records and the byte codecs used inside the channel.
//
// Every payload is little-endian; f32 is IEEE single; a string is u16 length L + L bytes.
//   12 LobbyState     x y z heading speed f32, flags u8                               21
//   15 Positions      reserved u32, count n u8, n x (player id u32 + LobbyState)      5 + 25n
//   17 Challenge      clone id length L u16, clone id, skill u8                        3 + L
//   19 ChallengeQueue total u16, rows n u8 (<= 12), n x (id u32, fighting u8, 2 strings)
//   20 BoutStart      bout u32, reserved u64, reserved string, side u8
//   24 BoutResult     bout u32, winner string, loser string
//   25 BoutInput      sequence u32, move x f32, move y f32, jump u8                   13
//   26 BoutSnapshot   bout u32, tick u32, clock f32, 2 x FighterState (41),
//                     projectiles n u8 (<= 48), n x BoutProjectile (18)               95 + 18n
//      FighterState   player id u32, x y z heading speed health maxHealth mana maxMana f32, flags u8
//      BoutProjectile x y z direction f32, ability u8, flag u8
//   27 BoutInfo       bout u32, reserved u32 u32, clone sex u8, reserved u32, 3 strings 17 + strings
//   28 BoutOutcome    bout u32, victory u8, pyreals u32, reward item u32, reserved u32,
//                     opponent string                                                  17 + string
// A decoder succeeds only when its payload is consumed exactly. Positions and snapshots also
// fail when a value is not finite, or a place (x, y, z) or the clock lies beyond +-1e6.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ve {

enum class MsgKind : uint8_t {
  Bye = 4,
  Hello = 10,
  LobbyState = 12,
  PlayerJoined = 13,
  PlayerLeft = 14,
  Positions = 15,
  JoinAnswer = 16,
  Challenge = 17,
  ChallengeAnswer = 18,
  ChallengeQueue = 19,
  BoutStart = 20,
  Challenged = 21,
  Withdraw = 23,
  BoutResult = 24,
  BoutInput = 25,
  BoutSnapshot = 26,
  BoutInfo = 27,
  BoutOutcome = 28,
};

constexpr size_t kLobbyStateSize = 21;
constexpr size_t kPositionEntrySize = 25;
constexpr size_t kBoutInputSize = 13;
constexpr size_t kFighterStateSize = 41;
constexpr size_t kBoutProjectileSize = 18;
constexpr size_t kMaxQueueRows = 12;
constexpr size_t kMaxSnapshotProjectiles = 48;
// A challenge must fit one reliable message: 3 bytes besides the id.
constexpr size_t kMaxCloneIdBytes = 1156;

struct LobbyState {
  float x = 0, y = 0, z = 0;
  float heading = 0;
  float speed = 0;
  uint8_t flags = 0;  // bit 0: off the ground
};

struct PositionEntry {
  uint32_t playerId = 0;
  LobbyState state;
};

struct PlayerJoined {
  uint32_t playerId = 0;
  uint8_t sex = 0;
  std::string name;
  std::string heritage;
  std::string appearance;  // JSON text
};

struct ChallengeQueueEntry {
  uint32_t id = 0;
  uint8_t fighting = 0;
  std::string challenger;
  std::string opponent;
};

struct ChallengeQueue {
  uint16_t total = 0;
  std::vector<ChallengeQueueEntry> rows;
};

struct BoutStart {
  uint32_t bout = 0;
  uint64_t reserved = 0;
  std::string reservedText;
  uint8_t side = 0;  // 0 challenger (fighter 0), 1 challenged (fighter 1)
};

struct BoutResult {
  uint32_t bout = 0;
  std::string winner;
  std::string loser;
};

struct BoutInput {
  uint32_t sequence = 0;
  float moveX = 0, moveY = 0;
  uint8_t jump = 0;
};

struct FighterState {
  uint32_t playerId = 0;  // 0 for a clone
  float x = 0, y = 0, z = 0;
  float heading = 0;
  float speed = 0;
  float health = 0, maxHealth = 1;
  float mana = 0, maxMana = 1;
  uint8_t flags = 0;  // bit 0 off the ground, bit 2 hidden
};

struct BoutProjectile {
  float x = 0, y = 0, z = 0;
  float direction = 0;
  uint8_t ability = 0;
  uint8_t flag = 0;  // non-zero: default visuals
};

struct BoutSnapshot {
  uint32_t bout = 0;
  uint32_t tick = 0;
  float clock = 0;
  std::array<FighterState, 2> fighters;
  std::vector<BoutProjectile> projectiles;
};

struct BoutInfo {
  uint32_t bout = 0;
  uint32_t reserved0 = 0, reserved1 = 0;
  uint8_t cloneSex = 0;
  uint32_t reserved2 = 0;
  std::array<std::string, 2> names;
  std::string cloneHeritage;
};

struct BoutOutcome {
  uint32_t bout = 0;
  uint8_t victory = 0;
  uint32_t pyreals = 0;
  uint32_t rewardItem = 0;
  uint32_t reserved = 0;
  std::string opponent;
};

// Bounds-checked reads over one payload; a read past the end clears `ok` and yields 0 or "".
class MessageReader {
 public:
  explicit MessageReader(std::span<const uint8_t> payload) : bytes_(payload) {}

  uint8_t readU8();
  uint16_t readU16();
  uint32_t readU32();
  uint64_t readU64();
  float readF32();
  std::string readString();

  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  // The whole payload was read without a fault.
  bool done() const { return ok_ && position_ == bytes_.size(); }

 private:
  bool take(size_t count, const uint8_t*& at);

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

class MessageWriter {
 public:
  void writeU8(uint8_t value) { bytes.push_back(value); }
  void writeU16(uint16_t value);
  void writeU32(uint32_t value);
  void writeU64(uint64_t value);
  void writeF32(float value);
  // The text is cut to the 65535 bytes a length field can state.
  void writeString(std::string_view text);

  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> encodeLobbyState(const LobbyState& state);
// The six LobbyState fields, as they also stand in each Positions entry.
void readLobbyState(MessageReader& reader, LobbyState& state);
// The clone id is cut to kMaxCloneIdBytes.
std::vector<uint8_t> encodeChallenge(std::string_view cloneId, uint8_t skill);
std::vector<uint8_t> encodeBoutInput(const BoutInput& input);

bool decodePlayerJoined(std::span<const uint8_t> payload, PlayerJoined& out);
bool decodePositions(std::span<const uint8_t> payload, std::vector<PositionEntry>& out);
bool decodeChallengeQueue(std::span<const uint8_t> payload, ChallengeQueue& out);
bool decodeBoutStart(std::span<const uint8_t> payload, BoutStart& out);
bool decodeBoutResult(std::span<const uint8_t> payload, BoutResult& out);
bool decodeBoutSnapshot(std::span<const uint8_t> payload, BoutSnapshot& out);
bool decodeBoutInfo(std::span<const uint8_t> payload, BoutInfo& out);
bool decodeBoutOutcome(std::span<const uint8_t> payload, BoutOutcome& out);

}  // namespace ve
