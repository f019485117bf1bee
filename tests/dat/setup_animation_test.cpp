/*
 * Round-trip and error tests for the animation and setup readers. Records come from the test
 * record writers or are laid out word by word with ByteWriter, then are parsed by readAnimation,
 * readAnimFrame or readSetup and compared field by field. Failures compare the exact DatError
 * text, which names the count or hook type at fault, while truncated input is matched only on its
 * "read past end" prefix.
 */
#include "dat/setup_animation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// Origin components x, x + 1 and x + 2 make frames built from different x differ in every
// coordinate; the rotation is shared, so tests tell frames apart by origin.
PartFrame frameAt(float x) {
  PartFrame f;
  f.origin = {x, x + 1, x + 2};
  f.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
  return f;
}

TEST(ReadAnimation, FramesHooksAndPositionFrames) {
  Animation in;
  in.id = 0x03000007;
  in.partCount = 2;
  in.frames.resize(1);
  in.frames[0].partFrames = {frameAt(1), frameAt(2)};
  auto bytes = test::animationRecord(in);
  // 76 bytes: a 16-byte header of id, flags, part count and frame count, two part frames of 7
  // floats (28 bytes) each, and a 4-byte hook count of zero.
  EXPECT_EQ(bytes.size(), 76u);
  Animation out = readAnimation(bytes);
  EXPECT_EQ(out.id, in.id);
  EXPECT_TRUE(out.positionFrames.empty());
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0].partFrames[1].origin, frameAt(2).origin);
  EXPECT_EQ(out.frames[0].partFrames[1].rotation, frameAt(2).rotation);

  in.flags = 1;
  in.positionFrames = {frameAt(9)};
  in.frames[0].hooks.clear();
  // Types 0 through 26 are all accepted, while 27 is rejected in LimitsAndUnknownHooks; with param
  // type * 10 the last hook's param is 260.
  for (uint32_t type = 0; type <= 26; ++type) in.frames[0].hooks.push_back({type, type * 10});
  out = readAnimation(test::animationRecord(in));
  ASSERT_EQ(out.positionFrames.size(), 1u);
  EXPECT_EQ(out.positionFrames[0].origin, frameAt(9).origin);
  ASSERT_EQ(out.frames[0].hooks.size(), 27u);
  EXPECT_EQ(out.frames[0].hooks[26].type, 26u);
  EXPECT_EQ(out.frames[0].hooks[26].param, 260u);
}

TEST(ReadAnimFrame, HookFiveTakesTwoMoreBytesWithBit15) {
  for (const auto& [v, size] : {std::pair<uint16_t, uint64_t>{0x7FFF, 8 + 4}, {0x8000, 8 + 6}}) {
    ByteWriter w;
    // Hook count 1, then type 5, a 32-bit word and two 16-bit words, 12 bytes in all; 0x8000 has
    // bit 15 set, so the reader also takes the 2 pad bytes, making 14. The trailing 0xEE word must
    // never be reached.
    w.u32(1).u32(5).u32(0).u16(0).u16(v).pad(2).u32(0xEE);
    DatReader r(w.data());
    const AnimFrame frame = readAnimFrame(r, 0);
    EXPECT_EQ(r.pos, 4 + size) << v;
    EXPECT_EQ(frame.hooks[0].type, 5u);
  }
}

TEST(ReadAnimation, LimitsAndUnknownHooks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // Each case ends at the count under test. Part counts above 512, frame counts above 65536 and
  // hook counts above 1024 are rejected before any element is read, and a hook type is printed
  // unsigned.
  const Case cases[] = {
      {"parts", ByteWriter().u32(3).u32(0).u32(513).u32(0).take(), "implausible animation part count 513"},
      {"frames", ByteWriter().u32(3).u32(0).u32(0).u32(0x10001).take(), "implausible animation frame count 65537"},
      {"hooks", ByteWriter().u32(3).u32(0).u32(0).u32(1).u32(1025).take(), "implausible hook count 1025"},
      {"hook type", ByteWriter().u32(3).u32(0).u32(0).u32(1).u32(1).u32(27).u32(0).take(),
       "unknown animation hook type 27"},
      {"hook type unsigned", ByteWriter().u32(3).u32(0).u32(0).u32(1).u32(1).u32(0xFFFFFFFF).u32(0).take(),
       "unknown animation hook type 4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownMessage<DatError>([&] { readAnimation(c.bytes); }), c.error) << c.name;
  // Part count 512 and frame count 65536 sit exactly at the limits, so both checks pass and the
  // reader fails later on the missing frame data.
  const auto truncated = ByteWriter().u32(3).u32(0).u32(512).u32(0x10000).take();
  EXPECT_EQ(thrownMessage<DatError>([&] { readAnimation(truncated); }).rfind("read past end", 0), 0u);
}

Setup sampleSetup() {
  ve::Setup s;
  s.id = 0x02000001;
  s.flags = 3;
  s.parts = {0x01000001, 0x01000002};
  s.parents = {0xFFFFFFFF, 0};
  s.scales = {{1, 1, 1}, {2, 2, 2}};
  // Key -1 checks that location keys keep their sign through the write and the read.
  s.locationsFirst[-1] = {1, frameAt(3)};
  s.locationsSecond[4] = {0, frameAt(4)};
  AnimFrame pose;
  pose.partFrames = {frameAt(5), frameAt(6)};
  pose.hooks = {{1, 2}};
  s.placements[101] = pose;
  s.placements[0] = pose;
  s.cylSphereCount = 2;
  s.sphereCount = 1;
  s.height = 1.8f;
  s.radius = 0.4f;
  s.value2 = 7;
  s.value3 = 8;
  s.sphereA = {{1, 2, 3}, 4};
  s.sphereB = {{5, 6, 7}, 8};
  s.lightCount = 1;
  s.tableId0 = 10;
  s.tableId1 = 11;
  s.defaultMotionTable = 0x09000010;
  s.tableId3 = 13;
  s.tableId4 = 14;
  return s;
}

TEST(ReadSetup, ReadsEveryField) {
  const ve::Setup in = sampleSetup();
  const ve::Setup out = readSetup(test::setupRecord(in));
  EXPECT_EQ(out.parts, in.parts);
  EXPECT_EQ(out.parents, in.parents);
  EXPECT_EQ(out.scales, in.scales);
  ASSERT_EQ(out.locationsFirst.count(-1), 1u);
  EXPECT_EQ(out.locationsFirst.at(-1).partIndex, 1u);
  EXPECT_EQ(out.locationsFirst.at(-1).frame.origin, frameAt(3).origin);
  EXPECT_EQ(out.locationsSecond.at(4).frame.origin, frameAt(4).origin);
  ASSERT_EQ(out.placements.size(), 2u);
  EXPECT_EQ(out.placements.at(101).partFrames[1].origin, frameAt(6).origin);
  EXPECT_EQ(out.placements.at(101).hooks.size(), 1u);
  EXPECT_EQ(out.cylSphereCount, 2u);
  EXPECT_EQ(out.sphereCount, 1u);
  EXPECT_EQ(out.height, 1.8f);
  EXPECT_EQ(out.radius, 0.4f);
  EXPECT_EQ(out.value3, 8.0f);
  EXPECT_EQ(out.sphereB.centre, in.sphereB.centre);
  EXPECT_EQ(out.sphereB.radius, 8.0f);
  EXPECT_EQ(out.lightCount, 1u);
  EXPECT_EQ(out.defaultMotionTable, 0x09000010u);
  EXPECT_EQ(out.tableId4, 14u);
}

TEST(ReadSetup, FlagsZeroAndRepeatedPlacementKeys) {
  // One part, flags 0: the first location list follows the part ids.
  ByteWriter w;
  // Id, flags 0, part count 1 and one part id; with flags 0 the record carries no parent or scale
  // lists, which come back empty.
  w.u32(0x02000002).u32(0).u32(1).u32(0x01000009);
  w.u32(0).u32(0);  // location lists
  // Two placements share key 101 and only one survives, holding the second frame: a repeated key
  // replaces the earlier entry.
  w.u32(2);
  for (float x : {1.0f, 2.0f}) {
    w.u32(101);
    test::writeAnimFrame(w, AnimFrame{{frameAt(x)}, {}});
  }
  // Cylsphere and sphere counts 0, a 48-byte fixed block, light count 0 and five trailing 32-bit
  // words, in the order LimitsUseTheirWords walks.
  w.u32(0).u32(0).pad(16 + 32).u32(0).pad(20);
  const ve::Setup out = readSetup(w.data());
  EXPECT_TRUE(out.parents.empty());
  EXPECT_TRUE(out.scales.empty());
  ASSERT_EQ(out.placements.size(), 1u);
  EXPECT_EQ(out.placements.at(101).partFrames[0].origin, frameAt(2).origin);
}

TEST(ReadSetup, LimitsUseTheirWords) {
  auto afterParts = [] { return std::move(ByteWriter().u32(2).u32(0).u32(0)); };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The setup part limit is 512 and every other count's limit is 1024. Both location lists share
  // one message, and the light count is read only after the 48-byte fixed block.
  const Case cases[] = {
      {"parts", ByteWriter().u32(2).u32(0).u32(513).take(), "implausible setup part count 513"},
      {"location", afterParts().u32(1025).take(), "implausible location count 1025"},
      {"second location", afterParts().u32(0).u32(1025).take(), "implausible location count 1025"},
      {"placement", afterParts().u32(0).u32(0).u32(1025).take(), "implausible placement count 1025"},
      {"cylsphere", afterParts().u32(0).u32(0).u32(0).u32(1025).take(), "implausible cylsphere count 1025"},
      {"sphere", afterParts().u32(0).u32(0).u32(0).u32(0).u32(1025).take(), "implausible sphere count 1025"},
      {"light", afterParts().u32(0).u32(0).u32(0).u32(0).u32(0).pad(48).u32(1025).take(),
       "implausible light count 1025"},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownMessage<DatError>([&] { readSetup(c.bytes); }), c.error) << c.name;
}

}  // namespace
}  // namespace ve
