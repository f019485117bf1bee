/*
 * Encodes and decodes the Pit's game payloads. MessageReader walks one payload through `take`,
 * which advances a position and clears `ok_` on any short read. Decoders read every field without
 * checking each one, then accept the message only if `done()` reports that the whole payload was
 * consumed without a fault. MessageWriter appends little-endian fields to its byte vector, which
 * each encoder moves out. Positions and snapshots must also pass `usable`, which bounds their
 * floats.
 */
#include "net/pit_messages.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "net/little_endian.hpp"

namespace ve {

// Compares the bytes remaining rather than `position_ + count`, so a huge count cannot overflow,
// and `position_` never passes the end. `ok_` is only ever cleared, never set again. A later,
// smaller read may still succeed, so callers must check `ok()` or `done()` and not only the values
// returned.
bool MessageReader::take(size_t count, const uint8_t*& at) {
  if (bytes_.size() - position_ < count) {
    ok_ = false;
    return false;
  }
  at = bytes_.data() + position_;
  position_ += count;
  return true;
}

uint8_t MessageReader::readU8() {
  const uint8_t* at = nullptr;
  return take(1, at) ? at[0] : 0;
}

uint16_t MessageReader::readU16() {
  const uint8_t* at = nullptr;
  return take(2, at) ? loadU16(at) : 0;
}

uint32_t MessageReader::readU32() {
  const uint8_t* at = nullptr;
  return take(4, at) ? loadU32(at) : 0;
}

uint64_t MessageReader::readU64() {
  const uint8_t* at = nullptr;
  return take(8, at) ? loadU64(at) : 0;
}

float MessageReader::readF32() { return std::bit_cast<float>(readU32()); }

// When the length read fails it yields 0, and `take(0)` would succeed. The `ok_` test keeps a
// truncated length from passing as a valid empty string. For example, with one byte left,
// `readU16` fails and this returns "" with `ok_` false.
std::string MessageReader::readString() {
  const uint16_t length = readU16();
  const uint8_t* at = nullptr;
  if (!ok_ || !take(length, at)) {
    ok_ = false;
    return {};
  }
  return std::string(reinterpret_cast<const char*>(at), length);
}

void MessageWriter::writeU16(uint16_t value) {
  bytes.resize(bytes.size() + 2);
  storeU16(bytes.data() + bytes.size() - 2, value);
}

void MessageWriter::writeU32(uint32_t value) {
  bytes.resize(bytes.size() + 4);
  storeU32(bytes.data() + bytes.size() - 4, value);
}

void MessageWriter::writeU64(uint64_t value) {
  bytes.resize(bytes.size() + 8);
  storeU64(bytes.data() + bytes.size() - 8, value);
}

void MessageWriter::writeF32(float value) { writeU32(std::bit_cast<uint32_t>(value)); }

// The length written always matches the bytes appended. A 70000-byte text writes 65535 and then
// only its first 65535 bytes, so a reader never loses its place.
void MessageWriter::writeString(std::string_view text) {
  const size_t length = std::min<size_t>(text.size(), UINT16_MAX);
  writeU16(static_cast<uint16_t>(length));
  bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

namespace {

// Places and clocks: far beyond any arena, stands or bout length, yet small enough for every
// conversion to cells, pixels and whole seconds.
constexpr float kMaxMagnitude = 1.0e6f;
// Used as a bound, the largest float rejects only infinities and NaN, because `fabs(NaN) <= bound`
// is false.
constexpr float kMaxFinite = std::numeric_limits<float>::max();

// Every value within +-bound; NaN never is.
bool within(float bound, std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [bound](float v) { return std::fabs(v) <= bound; });
}

// Places are held to kMaxMagnitude, while heading and speed only need to be finite.
bool usable(const LobbyState& s) {
  return within(kMaxMagnitude, {s.x, s.y, s.z}) && within(kMaxFinite, {s.heading, s.speed});
}

// The clock, both fighters and every projectile must pass. One bad value rejects the whole
// snapshot.
bool usable(const BoutSnapshot& s) {
  if (!within(kMaxMagnitude, {s.clock})) return false;
  for (const FighterState& f : s.fighters) {
    if (!within(kMaxMagnitude, {f.x, f.y, f.z}) ||
        !within(kMaxFinite, {f.heading, f.speed, f.health, f.maxHealth, f.mana, f.maxMana}))
      return false;
  }
  return std::all_of(s.projectiles.begin(), s.projectiles.end(), [](const BoutProjectile& p) {
    return within(kMaxMagnitude, {p.x, p.y, p.z}) && within(kMaxFinite, {p.direction});
  });
}

// Reads 41 bytes per fighter: the id (4), nine floats (36) and the flags (1).
void readFighter(MessageReader& reader, FighterState& fighter) {
  fighter.playerId = reader.readU32();
  fighter.x = reader.readF32();
  fighter.y = reader.readF32();
  fighter.z = reader.readF32();
  fighter.heading = reader.readF32();
  fighter.speed = reader.readF32();
  fighter.health = reader.readF32();
  fighter.maxHealth = reader.readF32();
  fighter.mana = reader.readF32();
  fighter.maxMana = reader.readF32();
  fighter.flags = reader.readU8();
}

}  // namespace

// Always 21 bytes: five floats and one flag byte.
std::vector<uint8_t> encodeLobbyState(const LobbyState& state) {
  MessageWriter writer;
  writer.writeF32(state.x);
  writer.writeF32(state.y);
  writer.writeF32(state.z);
  writer.writeF32(state.heading);
  writer.writeF32(state.speed);
  writer.writeU8(state.flags);
  return std::move(writer.bytes);
}

void readLobbyState(MessageReader& reader, LobbyState& state) {
  state.x = reader.readF32();
  state.y = reader.readF32();
  state.z = reader.readF32();
  state.heading = reader.readF32();
  state.speed = reader.readF32();
  state.flags = reader.readU8();
}

// Cutting the id here, before `writeString`'s own 65535 limit, keeps the payload within 3 + 1156
// bytes.
std::vector<uint8_t> encodeChallenge(std::string_view cloneId, uint8_t skill) {
  MessageWriter writer;
  writer.writeString(cloneId.substr(0, kMaxCloneIdBytes));
  writer.writeU8(skill);
  return std::move(writer.bytes);
}

std::vector<uint8_t> encodeBoutInput(const BoutInput& input) {
  MessageWriter writer;
  writer.writeU32(input.sequence);
  writer.writeF32(input.moveX);
  writer.writeF32(input.moveY);
  writer.writeU8(input.jump);
  return std::move(writer.bytes);
}

bool decodePlayerJoined(std::span<const uint8_t> payload, PlayerJoined& out) {
  MessageReader reader(payload);
  out.playerId = reader.readU32();
  out.sex = reader.readU8();
  out.name = reader.readString();
  out.heritage = reader.readString();
  out.appearance = reader.readString();
  return reader.done();
}

bool decodePositions(std::span<const uint8_t> payload, std::vector<PositionEntry>& out) {
  MessageReader reader(payload);
  // The reserved field is read only to move past it.
  reader.readU32();
  const uint8_t count = reader.readU8();
  out.clear();
  // The count alone cannot claim more than the payload holds.
  if (!reader.ok() || payload.size() != 5 + kPositionEntrySize * count) return false;
  // The exact-size check above comes before this resize, so the count cannot allocate more entries
  // than the payload carries. For example, count 3 needs 5 + 25 × 3 = 80 bytes.
  out.resize(count);
  for (PositionEntry& entry : out) {
    entry.playerId = reader.readU32();
    readLobbyState(reader, entry.state);
  }
  // Values are checked only after the framing is known to be whole.
  return reader.done() &&
         std::all_of(out.begin(), out.end(), [](const PositionEntry& e) { return usable(e.state); });
}

bool decodeChallengeQueue(std::span<const uint8_t> payload, ChallengeQueue& out) {
  MessageReader reader(payload);
  out.total = reader.readU16();
  const uint8_t count = reader.readU8();
  out.rows.clear();
  // Rows hold variable-length strings, so no size equation applies. The row cap bounds the
  // allocation instead. `total` is kept apart from the number of rows sent.
  if (!reader.ok() || count > kMaxQueueRows) return false;
  out.rows.resize(count);
  for (ChallengeQueueEntry& row : out.rows) {
    row.id = reader.readU32();
    row.fighting = reader.readU8();
    row.challenger = reader.readString();
    row.opponent = reader.readString();
  }
  return reader.done();
}

bool decodeBoutStart(std::span<const uint8_t> payload, BoutStart& out) {
  MessageReader reader(payload);
  out.bout = reader.readU32();
  // The reserved fields are still read so that `side` is found at its place.
  out.reserved = reader.readU64();
  out.reservedText = reader.readString();
  out.side = reader.readU8();
  return reader.done();
}

bool decodeBoutResult(std::span<const uint8_t> payload, BoutResult& out) {
  MessageReader reader(payload);
  out.bout = reader.readU32();
  out.winner = reader.readString();
  out.loser = reader.readString();
  return reader.done();
}

bool decodeBoutSnapshot(std::span<const uint8_t> payload, BoutSnapshot& out) {
  MessageReader reader(payload);
  out.bout = reader.readU32();
  out.tick = reader.readU32();
  out.clock = reader.readF32();
  // There are always two fighters. The projectile count follows them, so the smallest snapshot is
  // 4 + 4 + 4 + 82 + 1 = 95 bytes, and two projectiles make it 131.
  for (FighterState& fighter : out.fighters) readFighter(reader, fighter);
  const uint8_t count = reader.readU8();
  out.projectiles.clear();
  // The cap of 48 is checked before the resize, for the same reason as in `decodeChallengeQueue`.
  if (!reader.ok() || count > kMaxSnapshotProjectiles) return false;
  out.projectiles.resize(count);
  for (BoutProjectile& projectile : out.projectiles) {
    projectile.x = reader.readF32();
    projectile.y = reader.readF32();
    projectile.z = reader.readF32();
    projectile.direction = reader.readF32();
    projectile.ability = reader.readU8();
    projectile.flag = reader.readU8();
  }
  return reader.done() && usable(out);
}

bool decodeBoutInfo(std::span<const uint8_t> payload, BoutInfo& out) {
  MessageReader reader(payload);
  out.bout = reader.readU32();
  out.reserved0 = reader.readU32();
  out.reserved1 = reader.readU32();
  out.cloneSex = reader.readU8();
  out.reserved2 = reader.readU32();
  // `names[0]` and `names[1]` follow fighter order: 0 for the challenger, 1 for the challenged.
  out.names[0] = reader.readString();
  out.names[1] = reader.readString();
  out.cloneHeritage = reader.readString();
  return reader.done();
}

bool decodeBoutOutcome(std::span<const uint8_t> payload, BoutOutcome& out) {
  MessageReader reader(payload);
  out.bout = reader.readU32();
  out.victory = reader.readU8();
  // Like the reserved field after it, these are taken as read and never bounded.
  out.pyreals = reader.readU32();
  out.rewardItem = reader.readU32();
  out.reserved = reader.readU32();
  out.opponent = reader.readString();
  return reader.done();
}

}  // namespace ve
