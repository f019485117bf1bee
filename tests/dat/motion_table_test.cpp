/*
 * Round-trips motion tables through motionTableRecord and readMotionTable. It also tests the
 * table's lookups findAttack, findLink and resolveSubstate, and the names motionCommandName gives
 * to command words. Keys put a style in the high 16 bits and a substate in the low 16, as in
 * 0x003D0003. Each parse limit names its own count in its error message.
 */
#include "dat/motion_table.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "dat/dat_error.hpp"
#include "dat/motion_command_name.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// A single animation reference with high frame -1 and framerate 30, which is enough for the entry
// to count as having animations.
MotionData withAnim(uint32_t animId) {
  MotionData d;
  d.anims.push_back({animId, 0, -1, 30.0f});
  return d;
}

TEST(ReadMotionTable, ReadsEveryList) {
  MotionTable in;
  in.id = 0x09000001;
  in.defaultStyle = 0x3D;
  in.styleDefaults = {{0x3D, 3}, {0x3C, 5}};
  in.cycles[0x003D0003] = withAnim(0x03000001);
  in.cycles[0x003D0003].bits = 3;
  in.cycles[0x003D0003].velocity = {1, 2, 3};
  in.cycles[0x003D0003].omega = {4, 5, 6};
  in.modifiers[0x0000000D] = withAnim(0x03000002);
  in.links[0x003D0003][0x10000062] = withAnim(0x03000003);
  const MotionTable out = readMotionTable(test::motionTableRecord(in));
  EXPECT_EQ(out.id, in.id);
  EXPECT_EQ(out.styleDefaults, in.styleDefaults);
  const MotionData& cycle = out.cycles.at(0x003D0003);
  EXPECT_EQ(cycle.bits, 3);
  EXPECT_EQ(cycle.velocity, in.cycles[0x003D0003].velocity);
  EXPECT_EQ(cycle.omega, in.cycles[0x003D0003].omega);
  ASSERT_EQ(cycle.anims.size(), 1u);
  EXPECT_EQ(cycle.anims[0].highFrame, -1);
  EXPECT_EQ(cycle.anims[0].framerate, 30.0f);
  EXPECT_EQ(out.modifiers.at(0xD).anims[0].animId, 0x03000002u);
  EXPECT_EQ(out.links.at(0x003D0003).at(0x10000062).anims[0].animId, 0x03000003u);
}

TEST(ReadMotionDataMap, EntryAlignsFromTheRecordStart) {
  // Entry at offset 20: key, 3 bytes, pad 1, two refs (32), velocity and omega (24).
  ByteWriter w;
  w.pad(16).u32(1).u32(0x41).u8(2).u8(0).u8(3).pad(1).pad(32).pad(24);
  DatReader r(w.data());
  // The map begins at 16 and its entry at 20; the padding byte brings the entry to a 4-byte
  // boundary counted from the buffer start. The first of the three bytes is the animation count,
  // 2, as the size check confirms.
  r.pos = 16;
  const MotionDataMap map = readMotionDataMap(r);
  EXPECT_EQ(r.pos, 20u + 4 + 3 + 1 + 32 + 24);
  EXPECT_EQ(map.at(0x41).anims.size(), 2u);

  ByteWriter cut;
  // The same entry read from offset 0, with nothing after the three bytes, so padding to the next
  // boundary runs past the end.
  cut.u32(1).u32(0x41).u8(0).u8(0).u8(0);
  DatReader rc(cut.data());
  EXPECT_EQ(thrownMessage<DatError>([&] { readMotionDataMap(rc); }), "align past end");
}

TEST(ReadMotionTable, LimitsUseTheirWords) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The counts come in this order: style defaults (limit 1024), cycles, modifiers, then links.
  // Both motion maps share one message, and each case exceeds its limit by exactly one.
  const Case cases[] = {
      {ByteWriter().u32(9).u32(0).u32(1025).take(), "implausible style default count 1025"},
      {ByteWriter().u32(9).u32(0).u32(0).u32(0x10001).take(), "implausible motion count 65537"},
      {ByteWriter().u32(9).u32(0).u32(0).u32(0).u32(0x10001).take(), "implausible motion count 65537"},
      {ByteWriter().u32(9).u32(0).u32(0).u32(0).u32(0).u32(0x10001).take(), "implausible link count 65537"},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownMessage<DatError>([&] { readMotionTable(c.bytes); }), c.error);
}

TEST(MotionTableQueries, FindAttackByNameAndStyle) {
  MotionTable t;
  const uint32_t k = 0x003D0005;
  // findAttack looks up links under the given key, and an entry emptied of its animations no
  // longer counts.
  t.links[k][0x10000062] = withAnim(1);  // AttackHigh1
  EXPECT_EQ(t.findAttack(k), &t.links[k][0x10000062]);
  t.links[k][0x10000062].anims.clear();
  EXPECT_EQ(t.findAttack(k), nullptr);

  MotionTable styled;
  // With nothing under 0x003D0005 itself, a link under the same style with substate 0 is used if
  // its command name starts with Attack; another style's attack is ignored.
  styled.links[0x003D0000][0x10000005] = withAnim(2);      // WalkForward: not an attack
  styled.links[0x003D0000][0x1000018B] = withAnim(3);      // AttackLow5
  styled.links[0x003E0000][0x10000062] = withAnim(4);      // another style
  const MotionData* found = styled.findAttack(0x003D0005);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->anims[0].animId, 3u);
  EXPECT_EQ(styled.findAttack(0x00400000), nullptr);
}

TEST(MotionTableQueries, FindLinkAndResolveSubstate) {
  MotionTable t;
  // findLink matches on the low 16 bits of the command (5 here) and skips entries that have no
  // animations.
  t.links[0x003D0003][0x45000005] = MotionData{};  // no animations: skipped
  t.links[0x003D0003][0x46000005] = withAnim(7);
  EXPECT_EQ(t.findLink(0x003D0003, 5)->anims[0].animId, 7u);
  EXPECT_EQ(t.findLink(0x003D0003, 6), nullptr);
  EXPECT_EQ(t.findLink(0x003D0004, 5), nullptr);

  t.defaultStyle = 0x3D;
  t.cycles[0x003C0003] = withAnim(1);
  t.cycles[0x003B0003] = MotionData{};
  // The default style 0x3D has no cycle for substate 3 yet, so another style's cycle that has
  // animations is returned, and the empty 0x003B0003 is passed over.
  EXPECT_EQ(t.resolveSubstate(3), 0x003C0003u);
  t.cycles[0x003D0003] = MotionData{};  // exists without animations: still the answer
  EXPECT_EQ(t.resolveSubstate(3), 0x003D0003u);
  // No cycle has substate 9, so 0 is returned.
  EXPECT_EQ(t.resolveSubstate(9), 0u);
}

TEST(MotionCommandName, NamesAndHexForUnnamed) {
  struct Case {
    uint32_t command;
    const char* name;
  };
  const Case cases[] = {
      {0x00000000, "Invalid"},          {0x41000003, "Ready"},          {0x45000005, "WalkForward"},
      {0x10000062, "AttackHigh1"},      {0x0000006A, "AttackLow3"},     {0x00000114, "ClosestPlayer"},
      {0x00000115, "0x00000115"},       {0x00000117, "0x00000117"},     {0x00000118, "SnowAngelState"},
      {0x00000186, "AttackHigh4"},      {0x0000018E, "AttackLow6"},     {0x0000019B, "WoahDuplicate2"},
      {0x8000019C, "0x8000019C"},       {0x00000099, "Woah"},           {0x0000014F, "Knock"},
  };
  for (const Case& c : cases) EXPECT_EQ(motionCommandName(c.command), c.name) << c.command;
  // Scanning every 16-bit command counts the names that are not hex fallbacks (409) and those that
  // start with Attack (18).
  int named = 0;
  int attacks = 0;
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    const std::string name = motionCommandName(n);
    if (name.rfind("0x", 0) != 0) ++named;
    if (name.rfind("Attack", 0) == 0) ++attacks;
  }
  EXPECT_EQ(named, 409);
  EXPECT_EQ(attacks, 18);
}

}  // namespace
}  // namespace ve
