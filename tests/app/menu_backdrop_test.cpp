// The menu backdrop's camera, portal and character placement.
#include "app/menu_backdrop.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/baked_model.hpp"
#include "run/angle.hpp"

namespace ve {
namespace {

// The fixed menu camera uses a yaw of -kHalfTurn / 2, a target 1 up, a distance of 3.4, a slight
// pitch and a 45-degree field of view.
TEST(MenuBackdrop, TheCameraLooksAlongPlusY) {
  const CameraRig rig = menuCameraRig();
  EXPECT_FLOAT_EQ(rig.targetZ, 1.0f);
  EXPECT_FLOAT_EQ(rig.distance, 3.4f);
  EXPECT_FLOAT_EQ(rig.yaw, -kHalfTurn / 2);
  EXPECT_FLOAT_EQ(rig.pitch, 0.12f);
  EXPECT_FLOAT_EQ(rig.fovDegrees, 45.0f);
}

// At the camera's yaw the portal stands at x -0.5, y 3 and z -0.4. Its tint pulses with the second
// argument, giving red 0.8 × 1.1 at 0 and blue 1.3 × 1.3 at kHalfTurn / 4.
TEST(MenuBackdrop, ThePortalStandsThreeMetresBehindTheCharacterAndPulses) {
  const float y = -kHalfTurn / 2;
  const ModelInstance portal = menuPortalInstance(y, 0.0f);
  EXPECT_NEAR(portal.x, -0.5f, 1e-5f);
  EXPECT_NEAR(portal.y, 3.0f, 1e-5f);  // away from the camera, which sits at -y
  EXPECT_FLOAT_EQ(portal.z, -0.4f);
  EXPECT_FLOAT_EQ(portal.yaw, 0.0f);
  EXPECT_FLOAT_EQ(portal.scale, 1.3f);
  EXPECT_FLOAT_EQ(portal.tintR, 0.8f * 1.1f);
  const ModelInstance bright = menuPortalInstance(y, kHalfTurn / 4);
  EXPECT_FLOAT_EQ(bright.tintB, 1.3f * 1.3f);
}

// The yaw is -kHalfTurn plus the third argument, 0.5. The fourth argument, 0.25, falls a quarter
// into a 1 s idle clip of 10 frames, which is frame 2.5, so the rows are 4 + 2 = 6 and 7 with
// blend 0.5.
TEST(MenuBackdrop, TheCharacterFacesTheCameraTurnedByTheSpinAndIdles) {
  BakedModel model;
  AnimClip idle;
  idle.firstRow = 4;
  idle.frameCount = 10;
  idle.duration = 1.0f;
  model.animation.clips = {idle};
  model.clipSlots[kSlotReady] = 0;
  const float y = -kHalfTurn / 2;
  const ModelInstance character = menuCharacterInstance(model, y, 0.5f, 0.25f);
  EXPECT_NEAR(character.x, -0.5f, 1e-5f);
  EXPECT_NEAR(character.y, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(character.yaw, -kHalfTurn + 0.5f);
  EXPECT_FLOAT_EQ(character.rowA, 6.0f);
  EXPECT_FLOAT_EQ(character.rowB, 7.0f);
  EXPECT_NEAR(character.blend, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(character.tintG, 1.0f);
}

}  // namespace
}  // namespace ve
