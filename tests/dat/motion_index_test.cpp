/*
 * Tests MotionIndex, which scans the portal's motion tables, records each table's part count and
 * ranks the tables a setup may use. The fixture writes tables whose only animation's first frame
 * puts every part at one x, so the ranking by distance from the setup's rest pose can be traced by
 * hand. In these cases the setup's own table comes first. Tables with another part count and
 * records that fail to parse are left out.
 */
#include "dat/motion_index.hpp"

#include <gtest/gtest.h>

#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

AnimFrame poseAt(float x, uint32_t parts) {
  AnimFrame f;
  for (uint32_t i = 0; i < parts; ++i) {
    PartFrame p;
    p.origin = {x, 0, 0};
    f.partFrames.push_back(p);
  }
  return f;
}

// A table whose default cycle plays one animation whose frame 0 puts every part at x.
void addTable(test::ArchiveWriter& w, uint32_t tableId, uint32_t animId, uint32_t parts, float x) {
  MotionTable t;
  t.id = tableId;
  t.defaultStyle = 0x3D;
  // Style 0x3D defaults to substate 3; the cycle key 0x003D0003 puts the style in the high half
  // and the substate in the low half.
  t.styleDefaults[0x3D] = 3;
  MotionData d;
  d.anims.push_back({animId, 0, -1, 30});
  t.cycles[0x003D0003] = d;
  w.add(tableId, test::motionTableRecord(t));
  Animation a;
  a.id = animId;
  a.partCount = parts;
  a.frames = {poseAt(x, parts)};
  w.add(animId, test::animationRecord(a));
}

class MotionIndexTest : public test::PortalFixture {
 protected:
  void SetUp() override {
    addTable(portal_, 0x09000010, 0x03000010, 2, 9.0f);  // the setup's own table, the worst fit
    addTable(portal_, 0x09000020, 0x03000020, 2, 3.0f);
    addTable(portal_, 0x09000021, 0x03000021, 2, 1.0f);
    addTable(portal_, 0x09000022, 0x03000022, 2, -1.0f);  // as far as 0x09000021
    addTable(portal_, 0x09000030, 0x03000030, 3, 1.0f);   // other part count
    portal_.add(0x09000040, {1, 2, 3});                   // broken: not indexed
    portal_.add(0x0A000001, {});                          // outside the range
    open();
  }
  ve::Setup setup(bool withPose) const {
    ve::Setup s;
    s.parts = {0x01000001, 0x01000002};
    s.defaultMotionTable = 0x09000010;
    if (withPose) {
      // Placement 0 puts the parts at x 100 and placement 101 at x 0; the ranking below follows
      // placement 101, because x 1 and -1 tie nearest 0 and x 3 comes after them.
      s.placements[0] = poseAt(100.0f, 2);
      s.placements[101] = poseAt(0.0f, 2);
    }
    return s;
  }
};

TEST_F(MotionIndexTest, RanksByRestPoseDistanceOwnTableFirst) {
  MotionIndex index(cache_.get());
  // 0x09000021 and 0x09000022 tie at distance 1 and keep ascending id order, and 0x09000030 is
  // dropped because it has three parts.
  EXPECT_EQ(index.candidates(setup(true)),
            (std::vector<uint32_t>{0x09000010, 0x09000021, 0x09000022, 0x09000020}));
  EXPECT_TRUE(index.built());
  // Five tables are counted: 0x09000040 fails to parse and 0x0A000001 lies outside the scanned
  // range.
  EXPECT_EQ(index.partCounts().size(), 5u);
  EXPECT_EQ(index.partCounts().at(0x09000030), 3u);
}

TEST_F(MotionIndexTest, WithoutPlacementsAscendingIds) {
  MotionIndex index(cache_.get());
  EXPECT_EQ(index.candidates(setup(false)),
            (std::vector<uint32_t>{0x09000010, 0x09000020, 0x09000021, 0x09000022}));
}

TEST(MotionIndexWithoutPortal, OnlyTheOwnTable) {
  // With no portal archive the only candidate is the setup's own table, and a table id of 0 gives
  // no candidates at all.
  DatCache cache(nullptr);
  MotionIndex index(&cache);
  ve::Setup s;
  s.defaultMotionTable = 0x09000010;
  EXPECT_EQ(index.candidates(s), (std::vector<uint32_t>{0x09000010}));
  s.defaultMotionTable = 0;
  EXPECT_TRUE(index.candidates(s).empty());
}

}  // namespace
}  // namespace ve
