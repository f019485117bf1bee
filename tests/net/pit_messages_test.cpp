/*
 * Checks the Pit message codecs against hand-built little-endian byte layouts and against the test
 * peer's encoders. Expected bytes come from ByteWriter or literal arrays, so the decoders are
 * never checked only against code that shares their field order. A table of one case per message
 * kind drives a shared check: each kind must decode at its exact length and fail one byte longer,
 * one byte shorter or empty. Further tests pin the row and projectile count limits, the refusal of
 * non-finite or out-of-range floats, and how MessageReader behaves when it runs past the end.
 */
#include "net/pit_messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/udp_channel.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/pit_test_peer.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using Payload = std::vector<uint8_t>;

TEST(PitMessagesTest, LobbyStateBytes) {
  // Five f32 values and one u8 make 21 bytes, so kLobbyStateSize must equal 21 for both
  // expectations to hold.
  const LobbyState state{1.5f, -2.0f, 0.25f, 3.0f, 4.5f, 1};
  ByteWriter expected;
  expected.f32(1.5f).f32(-2.0f).f32(0.25f).f32(3.0f).f32(4.5f).u8(1);
  EXPECT_EQ(encodeLobbyState(state), expected.data());
  EXPECT_EQ(encodeLobbyState(state).size(), kLobbyStateSize);
}

TEST(PitMessagesTest, BoutInputBytes) {
  // u32 + f32 + f32 + u8 gives 13 bytes; the u32 is written little-endian, low byte first.
  const BoutInput input{0x01020304, 0.5f, -1.0f, 1};
  ByteWriter expected;
  expected.u32(0x01020304).f32(0.5f).f32(-1.0f).u8(1);
  EXPECT_EQ(encodeBoutInput(input), expected.data());
  EXPECT_EQ(encodeBoutInput(input).size(), kBoutInputSize);
}

TEST(PitMessagesTest, ChallengeBytesAndCut) {
  // Layout is a u16 little-endian id length (5, 0), the id bytes, then the trailing u8.
  EXPECT_EQ(encodeChallenge("a7:42", 1), (Payload{5, 0, 'a', '7', ':', '4', '2', 1}));

  // A long id is cut so that the challenge still fits one reliable message.
  const std::string longId(5000, 'x');
  // The id is cut to kMaxCloneIdBytes, so the payload is 2 + kMaxCloneIdBytes + 1 bytes; the next
  // two asserts together require that to equal kMaxReliablePayload.
  const Payload cut = encodeChallenge(longId, 2);
  ASSERT_EQ(cut.size(), UdpChannel::kMaxReliablePayload);
  // Shift binds tighter than bitwise or, so this reads the length prefix as low byte plus high
  // byte times 256.
  EXPECT_EQ(cut[0] | cut[1] << 8, static_cast<int>(kMaxCloneIdBytes));
  EXPECT_EQ(cut.back(), 2);
  UdpChannel channel;
  // Confirms the cut payload is accepted by the channel's reliable queue and not refused as too
  // large.
  EXPECT_TRUE(channel.queueReliable(static_cast<uint8_t>(MsgKind::Challenge), cut));
}

TEST(PitMessagesTest, ReaderStopsAtTheEnd) {
  const Payload bytes = {1, 2, 3};
  MessageReader reader(bytes);
  // Bytes 1 and 2 read little-endian give 0x0201, leaving one byte.
  EXPECT_EQ(reader.readU16(), 0x0201);
  // Four bytes are needed but one remains, so the read yields 0 and marks the reader failed.
  EXPECT_EQ(reader.readU32(), 0u);
  EXPECT_FALSE(reader.ok());
  // The failed read does not advance the position, which stays after the two consumed bytes.
  EXPECT_EQ(reader.position(), 2u);

  const Payload pastEnd = {4, 0, 'a', 'b'};  // says 4 bytes, holds 2
  MessageReader strings(pastEnd);
  // A length prefix longer than the remaining bytes yields an empty string and fails the reader,
  // not a partial "ab".
  EXPECT_EQ(strings.readString(), "");
  EXPECT_FALSE(strings.ok());
}

TEST(PitMessagesTest, PlayerJoinedAndPositionsFieldByField) {
  ByteWriter joinedBytes;
  // PlayerJoined is u32 id, u8 sex, then name, heritage and appearance as u16-prefixed strings;
  // with these values that is 23 bytes, the size the decode table expects.
  joinedBytes.u32(77).u8(1).u16(3).bytes("Ana").u16(7).bytes("Aluvian").u16(2).bytes("{}");
  PlayerJoined joined;
  ASSERT_TRUE(decodePlayerJoined(joinedBytes.data(), joined));
  EXPECT_EQ(joined.playerId, 77u);
  EXPECT_EQ(joined.sex, 1);
  EXPECT_EQ(joined.name, "Ana");
  EXPECT_EQ(joined.heritage, "Aluvian");
  EXPECT_EQ(joined.appearance, "{}");

  ByteWriter positionBytes;
  // The leading u32 is not checked; then a u8 entry count, then per entry a u32 id, five f32 and a
  // u8 flag, 25 bytes each.
  positionBytes.u32(0xDEADBEEF).u8(1).u32(77).f32(1).f32(2).f32(3).f32(0.5f).f32(4).u8(1);
  std::vector<PositionEntry> entries;
  ASSERT_TRUE(decodePositions(positionBytes.data(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].playerId, 77u);
  EXPECT_EQ(entries[0].state.y, 2.0f);
  EXPECT_EQ(entries[0].state.heading, 0.5f);
  EXPECT_EQ(entries[0].state.speed, 4.0f);
  EXPECT_EQ(entries[0].state.flags, 1);
}

TEST(PitMessagesTest, SnapshotFieldByField) {
  ByteWriter bytes;
  // Header is u32 bout, u32 tick and f32 clock, 12 bytes.
  bytes.u32(12).u32(900).f32(61.5f);
  for (uint32_t fighter = 0; fighter < 2; ++fighter) {
    bytes.u32(fighter == 0 ? 5 : 0);
    // Each fighter is a u32 id, nine f32 fields and a u8, 41 bytes; fighter 1 gets the values 10
    // to 18, so field 0 is x, field 5 is health and field 8 is maxMana.
    for (int field = 0; field < 9; ++field) bytes.f32(static_cast<float>(fighter * 10 + field));
    bytes.u8(fighter == 0 ? 1 : 4);
  }
  // A u8 projectile count of 1, then one projectile of four f32 and two u8, 18 bytes; 12 + 82 + 1
  // = 95 bytes come before it.
  bytes.u8(1).f32(7).f32(8).f32(9).f32(1.25f).u8(3).u8(1);
  ASSERT_EQ(bytes.size(), 95u + 18u);
  BoutSnapshot snapshot;
  ASSERT_TRUE(decodeBoutSnapshot(bytes.data(), snapshot));
  EXPECT_EQ(snapshot.bout, 12u);
  EXPECT_EQ(snapshot.tick, 900u);
  EXPECT_EQ(snapshot.clock, 61.5f);
  EXPECT_EQ(snapshot.fighters[0].playerId, 5u);
  EXPECT_EQ(snapshot.fighters[1].x, 10.0f);
  EXPECT_EQ(snapshot.fighters[1].health, 15.0f);
  EXPECT_EQ(snapshot.fighters[1].maxMana, 18.0f);
  EXPECT_EQ(snapshot.fighters[1].flags, 4);
  ASSERT_EQ(snapshot.projectiles.size(), 1u);
  EXPECT_EQ(snapshot.projectiles[0].direction, 1.25f);
  EXPECT_EQ(snapshot.projectiles[0].ability, 3);
  EXPECT_EQ(snapshot.projectiles[0].flag, 1);
}

// Field positions written byte by byte, so that the test peer's writers and the client's
// readers cannot share a misplaced field.
TEST(PitMessagesTest, ServerMessagesFieldByField) {
  // Layout: u16 total 20, u8 row count 1, then a row of u32 id 9, u8 fighting 1 and strings "A"
  // and "Bo".
  const Payload queueBytes = {20, 0, 1, 9, 0, 0, 0, 1, 1, 0, 'A', 2, 0, 'B', 'o'};
  ChallengeQueue queue;
  ASSERT_TRUE(decodeChallengeQueue(queueBytes, queue));
  EXPECT_EQ(queue.total, 20);
  ASSERT_EQ(queue.rows.size(), 1u);
  EXPECT_EQ(queue.rows[0].id, 9u);
  EXPECT_EQ(queue.rows[0].fighting, 1);
  EXPECT_EQ(queue.rows[0].challenger, "A");
  EXPECT_EQ(queue.rows[0].opponent, "Bo");

  // u32 bout 0x107, eight bytes the test does not check, string "r", then the u8 side.
  const Payload startBytes = {7, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 'r', 1};
  BoutStart start;
  ASSERT_TRUE(decodeBoutStart(startBytes, start));
  EXPECT_EQ(start.bout, 0x107u);
  EXPECT_EQ(start.side, 1);

  // u32 bout followed by the winner and loser strings.
  const Payload resultBytes = {3, 0, 0, 0, 1, 0, 'W', 1, 0, 'L'};
  BoutResult result;
  ASSERT_TRUE(decodeBoutResult(resultBytes, result));
  EXPECT_EQ(result.bout, 3u);
  EXPECT_EQ(result.winner, "W");
  EXPECT_EQ(result.loser, "L");

  ByteWriter infoBytes;  // reserved fields filled so a shifted read shows
  // Fixed part is u32 bout, two u32 fields, u8 cloneSex and another u32, 17 bytes, before the
  // three strings.
  infoBytes.u32(5).u32(0xAAAAAAAA).u32(0xBBBBBBBB).u8(1).u32(0xCCCCCCCC);
  infoBytes.u16(1).bytes("X").u16(1).bytes("Y").u16(3).bytes("Sho");
  ASSERT_EQ(infoBytes.size(), 17u + 3u + 3u + 5u);
  BoutInfo info;
  ASSERT_TRUE(decodeBoutInfo(infoBytes.data(), info));
  EXPECT_EQ(info.bout, 5u);
  EXPECT_EQ(info.cloneSex, 1);
  EXPECT_EQ(info.names[0], "X");
  EXPECT_EQ(info.names[1], "Y");
  EXPECT_EQ(info.cloneHeritage, "Sho");

  ByteWriter outcomeBytes;
  // u32 bout, u8 victory, u32 pyreals, u32 rewardItem and an unchecked u32, 17 bytes, then the
  // opponent string.
  outcomeBytes.u32(6).u8(1).u32(250).u32(3001).u32(0xEEEEEEEE).u16(2).bytes("Bo");
  ASSERT_EQ(outcomeBytes.size(), 17u + 4u);
  BoutOutcome outcome;
  ASSERT_TRUE(decodeBoutOutcome(outcomeBytes.data(), outcome));
  EXPECT_EQ(outcome.bout, 6u);
  EXPECT_EQ(outcome.victory, 1);
  EXPECT_EQ(outcome.pyreals, 250u);
  EXPECT_EQ(outcome.rewardItem, 3001u);
  EXPECT_EQ(outcome.opponent, "Bo");
}

TEST(PitMessagesTest, SnapshotDefaults) {
  // A default fighter has maxHealth and maxMana of 1 while health is 0.
  const BoutSnapshot snapshot;
  EXPECT_EQ(snapshot.fighters[1].maxHealth, 1.0f);
  EXPECT_EQ(snapshot.fighters[1].maxMana, 1.0f);
  EXPECT_EQ(snapshot.fighters[1].health, 0.0f);
}

// One row of the length table: a name for the trace, a payload from the test peer, its expected
// byte count, and a decode that also checks one field so a wrong parse cannot pass.
struct DecodeCase {
  const char* name;
  Payload payload;
  size_t size;
  std::function<bool(const Payload&)> decode;
};

// Projectiles are default-constructed; a snapshot with n of them encodes to 95 + 18n bytes.
BoutSnapshot snapshotWith(size_t projectiles) {
  BoutSnapshot snapshot;
  snapshot.bout = 3;
  snapshot.tick = 9;
  snapshot.projectiles.resize(projectiles);
  return snapshot;
}

// Sizes are worked from the layouts above, e.g. Positions with two entries is 4 + 1 + 2 × 25 = 55
// and BoutSnapshot with 48 projectiles is 95 + 48 × 18 = 959.
std::vector<DecodeCase> decodeCases() {
  return {
      {"PlayerJoined", test::encodePlayerJoined({9, 1, "Ana", "Aluvian", "{}"}), 23,
       [](const Payload& p) {
         PlayerJoined out;
         return decodePlayerJoined(p, out) && out.heritage == "Aluvian";
       }},
      {"Positions", test::encodePositions({{1, {}}, {2, {1, 2, 3, 4, 5, 1}}}), 55,
       [](const Payload& p) {
         std::vector<PositionEntry> out;
         return decodePositions(p, out) && out.size() == 2 && out[1].state.speed == 5.0f;
       }},
      {"ChallengeQueue", test::encodeChallengeQueue({3, {{5, 1, "Ana", "Bo"}}}), 17,
       [](const Payload& p) {
         ChallengeQueue out;
         return decodeChallengeQueue(p, out) && out.total == 3 && out.rows.at(0).opponent == "Bo";
       }},
      {"BoutStart", test::encodeBoutStart({4, 9, "x", 1}), 16,
       [](const Payload& p) {
         BoutStart out;
         return decodeBoutStart(p, out) && out.side == 1 && out.bout == 4;
       }},
      {"BoutResult", test::encodeBoutResult({4, "Ana", "Bo"}), 13,
       [](const Payload& p) {
         BoutResult out;
         return decodeBoutResult(p, out) && out.loser == "Bo";
       }},
      {"BoutSnapshot", test::encodeBoutSnapshot(snapshotWith(2)), 131,
       [](const Payload& p) {
         BoutSnapshot out;
         return decodeBoutSnapshot(p, out) && out.projectiles.size() == 2;
       }},
      {"BoutSnapshot48", test::encodeBoutSnapshot(snapshotWith(48)), 959,
       [](const Payload& p) {
         BoutSnapshot out;
         return decodeBoutSnapshot(p, out) && out.projectiles.size() == 48;
       }},
      {"BoutInfo", test::encodeBoutInfo({6, 0, 0, 1, 0, {"Ana", "Bo"}, "Sho"}), 31,
       [](const Payload& p) {
         BoutInfo out;
         return decodeBoutInfo(p, out) && out.cloneHeritage == "Sho";
       }},
      {"BoutOutcome", test::encodeBoutOutcome({6, 1, 250, 3001, 0, "Bo"}), 21,
       [](const Payload& p) {
         BoutOutcome out;
         return decodeBoutOutcome(p, out) && out.rewardItem == 3001;
       }},
  };
}

TEST(PitMessagesTest, EveryKindDecodesOnlyAtItsExactLength) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    // The size check catches a test-peer encoder drifting from the layout before the decode checks
    // run.
    EXPECT_EQ(c.payload.size(), c.size);
    EXPECT_TRUE(c.decode(c.payload));
    Payload longer = c.payload;
    // Failing on one spare byte shows each decoder requires the whole payload to be consumed.
    longer.push_back(0);
    EXPECT_FALSE(c.decode(longer));
    const Payload shorter(c.payload.begin(), c.payload.end() - 1);
    EXPECT_FALSE(c.decode(shorter));
    EXPECT_FALSE(c.decode({}));
  }
}

TEST(PitMessagesTest, CountLimits) {
  ChallengeQueue queue;
  queue.total = 13;
  // Thirteen rows are refused; total is carried separately and is not checked against the rows.
  queue.rows.resize(13);
  ChallengeQueue out;
  EXPECT_FALSE(decodeChallengeQueue(test::encodeChallengeQueue(queue), out));

  // A queue whose total is nonzero but which has no rows still decodes.
  ASSERT_TRUE(decodeChallengeQueue(test::encodeChallengeQueue({5, {}}), out));
  EXPECT_EQ(out.total, 5);
  EXPECT_TRUE(out.rows.empty());

  BoutSnapshot snapshot;
  // Forty-nine projectiles are refused while 48 decoded in the table above.
  EXPECT_FALSE(decodeBoutSnapshot(test::encodeBoutSnapshot(snapshotWith(49)), snapshot));
}

// Clocks, places and vitals from the Pit server are refused when no screen or simulation could
// use them: not finite, or a place or clock beyond a million.
TEST(PitMessagesTest, SnapshotsAndPositionsOutOfBoundsFail) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  using Change = std::function<void(BoutSnapshot&)>;
  const std::pair<const char*, Change> changes[] = {
      {"clock NaN", [&](BoutSnapshot& s) { s.clock = kNaN; }},
      {"clock huge", [](BoutSnapshot& s) { s.clock = 3e9f; }},
      {"x infinite", [&](BoutSnapshot& s) { s.fighters[0].x = kInf; }},
      {"y huge", [](BoutSnapshot& s) { s.fighters[1].y = -1e30f; }},
      {"z NaN", [&](BoutSnapshot& s) { s.fighters[1].z = kNaN; }},
      {"heading NaN", [&](BoutSnapshot& s) { s.fighters[0].heading = kNaN; }},
      {"health infinite", [&](BoutSnapshot& s) { s.fighters[0].health = kInf; }},
      {"max mana NaN", [&](BoutSnapshot& s) { s.fighters[1].maxMana = kNaN; }},
      {"projectile x huge", [](BoutSnapshot& s) { s.projectiles[1].x = 2e6f; }},
      {"projectile direction NaN", [&](BoutSnapshot& s) { s.projectiles[0].direction = kNaN; }},
  };
  BoutSnapshot out;
  // A clock of 1e6 and x of -1e6 are accepted, so the million limit is inclusive.
  BoutSnapshot edge = snapshotWith(2);
  edge.clock = 1e6f;
  edge.fighters[0].x = -1e6f;
  edge.fighters[1].health = 1e30f;  // vitals are only shown: any finite value will do
  EXPECT_TRUE(decodeBoutSnapshot(test::encodeBoutSnapshot(edge), out));
  for (const auto& [what, change] : changes) {
    BoutSnapshot snapshot = snapshotWith(2);
    change(snapshot);
    EXPECT_FALSE(decodeBoutSnapshot(test::encodeBoutSnapshot(snapshot), out)) << what;
  }

  std::vector<PositionEntry> entries;
  // A position entry at exactly 1e6 also decodes.
  EXPECT_TRUE(decodePositions(test::encodePositions({{1, {1e6f, 2, 3, 4, 5, 0}}}), entries));
  // Each bad state goes in the second entry, so one bad entry fails the whole message even after a
  // good one.
  for (const LobbyState state : {LobbyState{kNaN, 0, 0, 0, 0, 0}, LobbyState{0, 0, -2e6f, 0, 0, 0},
                                 LobbyState{0, 0, 0, kInf, 0, 0}, LobbyState{0, 0, 0, 0, kNaN, 0}})
    EXPECT_FALSE(decodePositions(test::encodePositions({{1, {}}, {2, state}}), entries));
}

TEST(PitMessagesTest, StringPastTheEndFailsTheMessage) {
  ByteWriter bytes;
  // "Ana" reads fully, then a length of 200 is followed by only two bytes.
  bytes.u32(4).u16(3).bytes("Ana").u16(200).bytes("Bo");
  BoutResult result;
  EXPECT_FALSE(decodeBoutResult(bytes.data(), result));
  // The output is partly written when decoding fails, so callers must ignore it after a false
  // return.
  EXPECT_EQ(result.bout, 4u);  // fields before the fault are filled in
}

}  // namespace
}  // namespace ve
