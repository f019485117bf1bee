// Pose sampling over real archives: rest poses, segment ranges, interpolation, looping and slerp.
#include "render/pose_baker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/portal_fixture.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

constexpr uint32_t kSetupId = 0x02000001;
constexpr uint32_t kAnimId = 0x03000001;

// Builds a part frame at x on the X axis. The default rotation is the identity quaternion, written
// w first, as the quaternion tests below write theirs.
PartFrame partFrameAt(float x, std::array<float, 4> rotation = {1, 0, 0, 0}) {
  PartFrame f;
  f.origin = {x, 0.0f, 0.0f};
  f.rotation = rotation;
  return f;
}

// One part frame per listed part in every frame.
Animation animation(uint32_t id, const std::vector<std::vector<PartFrame>>& frames) {
  Animation a;
  a.id = id;
  // The part count comes from the first frame, so every frame is expected to list the same number
  // of parts; an empty frame list gives zero parts.
  a.partCount = frames.empty() ? 0 : static_cast<uint32_t>(frames.front().size());
  for (const auto& parts : frames) a.frames.push_back({parts, {}});
  return a;
}

// Frame i puts the one part at x = xs[i].
Animation track(uint32_t id, const std::vector<float>& xs) {
  std::vector<std::vector<PartFrame>> frames;
  for (const float x : xs) frames.push_back({partFrameAt(x)});
  return animation(id, frames);
}

MotionData motion(const std::vector<AnimRef>& refs) {
  MotionData m;
  m.anims = refs;
  return m;
}

class PoseBakerTest : public test::PortalFixture {
 protected:
  // Every part points at the same id, and the placements map stays empty unless a test passes rest
  // poses.
  void addSetup(uint32_t parts, std::map<int32_t, AnimFrame> placements = {}) {
    ve::Setup s;
    s.id = kSetupId;
    s.parts.assign(parts, 0x01000001);
    s.placements = std::move(placements);
    portal_.add(kSetupId, test::setupRecord(s));
  }
  void addAnimation(const Animation& a) { portal_.add(a.id, test::animationRecord(a)); }
  // Loads the one-part setup and plays the refs; every animation must have been added.
  PoseBaker play(const std::vector<AnimRef>& refs) {
    open();
    PoseBaker poses;
    EXPECT_TRUE(poses.load(*cache_, kSetupId));
    poses.setMotion(*cache_, motion(refs));
    return poses;
  }
  // Sets the play time and reads element 12 of the part's matrix, which holds the translation's x;
  // the matrix test at the end shows the origin in elements 12 to 14.
  static float xAt(PoseBaker& poses, float time, size_t part = 0) {
    poses.time = time;
    return poses.sample().at(part)[12];
  }
};

TEST_F(PoseBakerTest, RestPlacementPrefers101Then0ThenLowestKey) {
  struct Case {
    std::vector<int32_t> keys;
    float restX;  // the placement keyed k puts the part at x = k
  };
  // Key 101 wins over 0 and 5, then 0 wins over 5, then the lowest of 5 and 7 wins. With no
  // placements at all the rest frame still exists but sits at the origin.
  for (const Case& c : {Case{{0, 5, 101}, 101}, Case{{0, 5}, 0}, Case{{5, 7}, 5}, Case{{}, 0}}) {
    SCOPED_TRACE(c.restX);
    std::map<int32_t, AnimFrame> placements;
    for (const int32_t key : c.keys) placements[key] = {{partFrameAt(static_cast<float>(key))}, {}};
    ve::Setup s;
    s.id = kSetupId;
    s.parts = {0x01000001};
    s.placements = placements;
    test::TempFolder folder;  // one archive per case
    test::ArchiveWriter portal;
    portal.add(kSetupId, test::setupRecord(s));
    test::writeArchiveSet(folder.path(), {&portal, nullptr, nullptr, nullptr});
    DatSet set(folder.path());
    DatCache cache(&set);
    PoseBaker poses;
    ASSERT_TRUE(poses.load(cache, kSetupId));
    ASSERT_EQ(poses.restFrames.size(), 1u);
    EXPECT_EQ(poses.restFrames[0].origin[0], c.restX);
    EXPECT_EQ(xAt(poses, 0.0f), c.restX);  // no motion: the rest pose
  }
}

TEST_F(PoseBakerTest, LoadKeepsPartsScalesAndFailsForAMissingSetup) {
  ve::Setup s;
  s.id = kSetupId;
  s.flags = 2;
  s.parts = {0x01000001, 0x01000002};
  s.scales = {{2.0f, 3.0f, 4.0f}, {1.0f, 1.0f, 0.5f}};
  portal_.add(kSetupId, test::setupRecord(s));
  open();
  PoseBaker poses;
  ASSERT_TRUE(poses.load(*cache_, kSetupId));
  EXPECT_EQ(poses.setupId, kSetupId);
  EXPECT_EQ(poses.parts, s.parts);
  EXPECT_EQ(poses.scales, s.scales);
  EXPECT_EQ(poses.restFrames.size(), 2u);

  // A failed load clears what the earlier successful load kept, so nothing of the old setup can be
  // sampled.
  EXPECT_FALSE(poses.load(*cache_, 0x02000099));
  EXPECT_EQ(poses.setupId, 0u);
  EXPECT_EQ(poses.setup, nullptr);
  EXPECT_TRUE(poses.parts.empty());
  EXPECT_TRUE(poses.sample().empty());
}

TEST_F(PoseBakerTest, SetMotionClampsFrameRangesAndFramerates) {
  addSetup(1);
  addAnimation(track(kAnimId, {0, 1, 2, 3, 4, 5}));
  addAnimation(animation(0x03000002, {}));  // no frames: skipped
  struct Case {
    AnimRef ref;
    int32_t low, high;
    float framerate;
  };
  // Ranges are clamped into frames 0 to 5 of the six-frame track. A bound of -1 means the whole
  // track, a low bound past the end lands on frame 5, and a high bound below the low one is raised
  // to it. A zero framerate becomes 30, while a negative one is kept.
  const std::vector<Case> cases = {
      {{kAnimId, -1, -1, 30.0f}, 0, 5, 30.0f},                                         // the whole animation
      {{kAnimId, 10, -1, 30.0f}, 5, 5, 30.0f},                                         // past the end
      {{kAnimId, 10, 12, 30.0f}, 5, 5, 30.0f}, {{kAnimId, 3, 1, 30.0f}, 3, 3, 30.0f},  // high below low
      {{kAnimId, 1, 4, 0.0f}, 1, 4, 30.0f},                                            // no framerate: 30
      {{kAnimId, 1, 4, -15.0f}, 1, 4, -15.0f},
  };
  std::vector<AnimRef> refs;
  for (const Case& c : cases) {
    refs.push_back(c.ref);
    // Interleaving the frameless and missing animations checks that skipped refs leave no segment,
    // so segments line up one to one with cases.
    refs.push_back({0x03000002, 0, -1, 30.0f});
    refs.push_back({0x03000099, 0, -1, 30.0f});  // missing: skipped
  }
  PoseBaker poses = play(refs);
  EXPECT_EQ(poses.time, 0.0f);
  ASSERT_EQ(poses.segments.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(poses.segments[i].low, cases[i].low);
    EXPECT_EQ(poses.segments[i].high, cases[i].high);
    EXPECT_EQ(poses.segments[i].framerate, cases[i].framerate);
  }
  // Duration is the frame count over the size of the framerate: frames 0 to 5 are 6 frames at 30
  // per second, 0.2 s, and frames 1 to 4 at -15 are 4/15 s.
  EXPECT_FLOAT_EQ(poses.segments[0].duration(), 0.2f);
  EXPECT_FLOAT_EQ(poses.segments[5].duration(), 4.0f / 15.0f);

  poses.setMotion(*cache_, motion({}));
  EXPECT_TRUE(poses.segments.empty());
}

TEST_F(PoseBakerTest, SamplesBlendFramesAndLoopToTheFirstFrame) {
  addSetup(1);
  addAnimation(track(kAnimId, {0, 10, 20}));
  PoseBaker poses = play({{kAnimId, 0, -1, 10.0f}});  // 0.3 s
  struct Case {
    float time, x;
  };
  // At 10 frames per second each frame lasts 0.1 s, so 0.05 s is halfway from x 0 to 10, and 0.25
  // s is halfway from the last frame's 20 back to 0. The test expects x 0 for both 5 s and -1 s.
  for (const Case c : {Case{0.0f, 0.0f}, Case{0.05f, 5.0f}, Case{0.15f, 15.0f},
                       Case{0.25f, 10.0f},  // the last frame blends towards the first
                       Case{5.0f, 0.0f}, Case{-1.0f, 0.0f}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(xAt(poses, c.time), c.x, 1e-4f);
  }
}

TEST_F(PoseBakerTest, NegativeFrameratePlaysBackwards) {
  addSetup(1);
  addAnimation(track(kAnimId, {0, 10, 20, 30}));
  PoseBaker poses = play({{kAnimId, 1, 3, -10.0f}});
  struct Case {
    float time, x;
  };
  // Played backwards from frame 3: 0 s is x 30, 0.05 s is halfway to 20, and 0.15 s is halfway
  // from 20 to 10. At 0.25 s it is halfway from frame 1's 10 back round to the starting 30, giving
  // 20.
  for (const Case c : {Case{0.0f, 30.0f}, Case{0.05f, 25.0f}, Case{0.15f, 15.0f}, Case{0.25f, 20.0f}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(xAt(poses, c.time), c.x, 1e-4f);
  }
}

TEST_F(PoseBakerTest, SegmentsRunOnAndTheLastLoopsToTheFirst) {
  addSetup(1);
  addAnimation(track(kAnimId, {0, 10}));
  addAnimation(track(0x03000002, {100, 200}));
  PoseBaker poses = play({{kAnimId, 0, -1, 10.0f}, {0x03000002, 0, -1, 20.0f}});  // 0.2 s then 0.1 s
  struct Case {
    float time, x;
  };
  // The second segment's frames last 0.05 s at 20 per second, so 0.225 s is halfway from 100 to
  // 200, and 0.275 s is halfway from 200 back to 0.
  for (const Case c : {Case{0.15f, 55.0f},  // first segment's last frame blends into the second's first
                       Case{0.2f, 100.0f}, Case{0.225f, 150.0f},
                       Case{0.275f, 100.0f}}) {  // back to the first segment's first frame
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(xAt(poses, c.time), c.x, 1e-3f);
  }
}

TEST_F(PoseBakerTest, PartsWithoutFramesInTheAnimationStayAtRest) {
  AnimFrame rest{{partFrameAt(1.0f), partFrameAt(7.0f)}, {}};
  // Only placement key 0 exists, so it is the rest pose: part 0 at x 1 and part 1 at x 7. The
  // track has one part, so part 1 has no animated frame.
  addSetup(2, {{0, rest}});
  addAnimation(track(kAnimId, {3, 3}));  // moves part 0 only
  PoseBaker poses = play({{kAnimId, 0, -1, 30.0f}});
  EXPECT_EQ(xAt(poses, 0.01f, 0), 3.0f);
  EXPECT_EQ(xAt(poses, 0.01f, 1), 7.0f);
}

TEST_F(PoseBakerTest, QuaternionsOnOppositeHemispheresTakeTheShortArc) {
  const float h = std::sqrt(0.5f);
  addSetup(1);
  // Identity, then 90 degrees about z written with every sign flipped.
  addAnimation(animation(kAnimId, {{partFrameAt(0.0f, {1, 0, 0, 0})}, {partFrameAt(0.0f, {-h, 0, 0, -h})}}));
  PoseBaker poses = play({{kAnimId, 0, -1, 10.0f}});
  poses.time = 0.05f;  // halfway between the frames
  // The two frames are the identity and a 90 degree turn. Taking the short arc, the halfway blend
  // is a 45 degree turn, whose cosine and sine fill the upper-left block column by column.
  const PoseMatrix m = poses.sample().at(0);
  const float c = std::cos(std::numbers::pi_v<float> / 4);
  EXPECT_NEAR(m[0], c, 1e-5f);  // 45 degrees, not 135 the other way round
  EXPECT_NEAR(m[1], c, 1e-5f);
  EXPECT_NEAR(m[4], -c, 1e-5f);
  EXPECT_NEAR(m[5], c, 1e-5f);
  EXPECT_NEAR(m[10], 1.0f, 1e-5f);
}

TEST_F(PoseBakerTest, MatrixIsTranslationRotationScaleColumnByColumn) {
  const float h = std::sqrt(0.5f);
  ve::Setup s;
  s.id = kSetupId;
  s.flags = 2;
  s.parts = {0x01000001};
  s.scales = {{2.0f, 3.0f, 4.0f}};
  PartFrame frame;
  frame.origin = {1.0f, 2.0f, 3.0f};
  frame.rotation = {2 * h, 0, 0, 2 * h};  // 90 degrees about z, not normalised
  s.placements[101] = {{frame}, {}};
  portal_.add(kSetupId, test::setupRecord(s));
  open();
  PoseBaker poses;
  ASSERT_TRUE(poses.load(*cache_, kSetupId));
  const PoseMatrix m = poses.sample().at(0);
  // The columns are the rotation applied to the scale, then the origin: x scaled by 2 turns onto
  // +Y, y scaled by 3 onto -X, and z keeps its 4. The quaternion has length 2, so these entries
  // hold only once the rotation is normalised.
  const PoseMatrix expected = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
}

}  // namespace
}  // namespace ve
