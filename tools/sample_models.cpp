// Generated ids of a model with index n (the listed ids come from the rules):
//   part GfxObjs 0x01100000 + 16n + part; Surfaces 0x08100000 + 8n + k, each over the
//   SurfaceTexture 0x05100000 + 8n + k and the RenderSurface 0x06100000 + 8n + k;
//   a static model's own palette 0x04100000 + n.
// Figures (6 parts: torso, head, left arm, right arm, left leg, right leg) share a motion table per
// scale: 0x09000100 at scale 1, 0x09000101 for the boss; its animations are 0x03000100 + 32t + a.
#include "tools/sample_models.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "dat/motion_command_name.hpp"
#include "tests/support/record_writers.hpp"
#include "tools/sample_images.hpp"
#include "tools/sample_meshes.hpp"

namespace ve::sample {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Six parts, in the order torso, head, left arm, right arm, left leg, right leg. This order is
// shared by the part ids, restFrames and the angles in poseOf.
constexpr uint32_t kFigureParts = 6;
constexpr uint32_t kNonCombat = 0x8000003D;  // the peaceful stance every figure stands in
// Moves the stance's low 16 bits into the high half; cycle keys below OR a small motion number
// into the low half.
constexpr uint32_t kStyleKey = (kNonCombat & 0xFFFF) << 16;
// Every generated texture is 32 by 32 pixels.
constexpr int kTextureSide = 32;

// A stride of 16 leaves room for parts 0-5 of the figure and the extra heads in slots 8 to 10.
uint32_t partId(uint32_t index, uint32_t part) { return 0x01100000 + index * 16 + part; }
uint32_t surfaceId(uint32_t index, uint32_t k) { return 0x08100000 + index * 8 + k; }
uint32_t textureId(uint32_t index, uint32_t k) { return 0x05100000 + index * 8 + k; }
uint32_t imageId(uint32_t index, uint32_t k) { return 0x06100000 + index * 8 + k; }

// A textured Surface over a new SurfaceTexture and RenderSurface.
uint32_t addTexturedSurface(SampleArchives& a, uint32_t index, uint32_t k, const RenderSurface& image,
                            uint32_t palette) {
  // The RenderSurface, the SurfaceTexture and the Surface all use the same model index and slot k,
  // so each id can be derived from the others. A palette of 0 is passed for images that need no
  // palette.
  a.addImage(imageId(index, k), image);
  SurfaceTexture texture;
  texture.id = textureId(index, k);
  texture.renderSurfaces = {imageId(index, k)};
  a.portal.add(texture.id, test::surfaceTextureRecord(texture));
  Surface surface;
  surface.type = 2;
  surface.textureId = texture.id;
  surface.paletteId = palette;
  a.portal.add(surfaceId(index, k), test::surfaceRecord(surface));
  return surfaceId(index, k);
}

// A type 1 Surface carries just a colour and has no texture or image record.
uint32_t addColourSurface(SampleArchives& a, uint32_t index, uint32_t k, Argb colour) {
  Surface surface;
  surface.type = 1;
  surface.colour = colour;
  a.portal.add(surfaceId(index, k), test::surfaceRecord(surface));
  return surfaceId(index, k);
}

// Palette indices over one region: a two-tone tile pattern, darker at the seams.
std::vector<uint16_t> regionPattern(uint16_t start, uint16_t length, uint32_t seed) {
  // The tile side is 4 for an even seed and 8 for an odd one. With length 64 a seam pixel gets
  // level 16, and any other pixel gets 48 plus a grain of 0 to 7, so it lands in 48 to 55 past
  // start.
  std::vector<uint16_t> out;
  const int tile = 4 << (seed % 2);
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      const bool seam = x % tile == 0 || y % tile == 0;
      const int level = seam ? length / 4 : length * 3 / 4 + (x * 3 + y * 5) % (length / 8);
      out.push_back(static_cast<uint16_t>(start + level));
    }
  }
  return out;
}

// A face: skin with two eyes and a mouth.
std::vector<uint16_t> facePattern(uint32_t variant) {
  // Every pixel starts as skin. Eyes start at row 10, 12 or 14 (variant % 3) and are 3 or 5 pixels
  // square (variant parity); one eye starts at x = 8 and the other ends at x = 24. The mouth is
  // row 24, columns 11 to 20, so it never overlaps an eye.
  std::vector<uint16_t> out(kTextureSide * kTextureSide, kSkinStart + 150);
  const int eyeY = 10 + static_cast<int>(variant % 3) * 2, eyeSize = 3 + static_cast<int>(variant % 2) * 2;
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      const bool eye = y >= eyeY && y < eyeY + eyeSize && ((x >= 8 && x < 8 + eyeSize) || (x >= 24 - eyeSize && x < 24));
      const bool mouth = y == 24 && x >= 11 && x < 21;
      if (eye) out[y * kTextureSide + x] = kEyeStart + 40;
      if (mouth) out[y * kTextureSide + x] = kSkinStart + 40;
    }
  }
  return out;
}

// These are indices into the surface list given to each MeshBuilder, not Surface ids.
struct FigureSurfaces {
  int16_t skin = 0, shirt = 0, pants = 0, hair = 0, face = 0, shoes = 0;
};

// Part frames of the figure's rest pose, scaled.
std::array<PartFrame, kFigureParts> restFrames(float s) {
  const std::array<std::array<float, 3>, kFigureParts> origins = {
      {{0, 0, 0.95f}, {0, 0, 1.47f}, {-0.29f, 0, 1.42f}, {0.29f, 0, 1.42f}, {-0.11f, 0, 0.92f}, {0.11f, 0, 0.92f}}};
  std::array<PartFrame, kFigureParts> frames;
  for (uint32_t i = 0; i < kFigureParts; ++i) {
    for (int c = 0; c < 3; ++c) frames[i].origin[c] = origins[i][c] * s;
  }
  return frames;
}

// The face plate sticks out 0.015 * s in front of the +y side of the head, so the face texture
// shows on the front. The hat uses the shirt surface.
void headMesh(MeshBuilder& m, float s, const FigureSurfaces& f, bool hair, bool hat) {
  m.box({-0.14f * s, -0.14f * s, 0}, {0.14f * s, 0.14f * s, 0.28f * s}, f.skin);
  m.box({-0.1f * s, 0.14f * s, 0.04f * s}, {0.1f * s, 0.155f * s, 0.22f * s}, f.face);
  if (hair) m.box({-0.15f * s, -0.15f * s, 0.22f * s}, {0.15f * s, 0.15f * s, 0.33f * s}, f.hair);
  if (hat) {
    m.box({-0.17f * s, -0.17f * s, 0.26f * s}, {0.17f * s, 0.17f * s, 0.34f * s}, f.shirt);
    m.pyramid({0, 0, 0.34f * s}, 0.12f * s, 0.14f * s, f.shirt);
  }
}

// Arms hang from their origins down to -0.6 * s. Legs reach -0.82 * s, and the shoes below them
// reach -0.92 * s, which with a leg origin of 0.92 * s puts the soles at z = 0.
void addFigureParts(SampleArchives& a, uint32_t index, float s, const std::vector<uint32_t>& surfaces,
                    const FigureSurfaces& f) {
  const float k = s;
  MeshBuilder torso(partId(index, 0), surfaces);
  torso.box({-0.22f * k, -0.12f * k, 0}, {0.22f * k, 0.12f * k, 0.5f * k}, f.shirt);
  MeshBuilder head(partId(index, 1), surfaces);
  headMesh(head, s, f, true, false);
  // The builders are copied, so the order they are pushed in matches part slots 0 to 5.
  std::vector<MeshBuilder> parts = {torso, head};
  for (uint32_t side = 0; side < 2; ++side) {
    MeshBuilder arm(partId(index, 2 + side), surfaces);
    arm.box({-0.06f * k, -0.06f * k, -0.6f * k}, {0.06f * k, 0.06f * k, 0}, f.skin);
    parts.push_back(arm);
  }
  for (uint32_t side = 0; side < 2; ++side) {
    MeshBuilder leg(partId(index, 4 + side), surfaces);
    leg.box({-0.08f * k, -0.08f * k, -0.82f * k}, {0.08f * k, 0.08f * k, 0}, f.pants);
    leg.box({-0.08f * k, -0.06f * k, -0.92f * k}, {0.08f * k, 0.16f * k, -0.82f * k}, f.shoes);
    parts.push_back(leg);
  }
  for (const MeshBuilder& m : parts) a.portal.add(m.obj().id, test::gfxObjRecord(m.obj()));
}

// A player figure gets six textured surfaces with 16-bit indices, since its palette from
// figurePalette has 512 entries. Any other figure gets two 8-bit textured surfaces and a yellow
// colour surface, against a 256-entry palette.
std::vector<uint32_t> figureSurfaces(SampleArchives& a, uint32_t index, uint32_t palette, bool player,
                                     FigureSurfaces& f) {
  if (player) {
    const std::pair<uint16_t, uint16_t> regions[] = {
        {kSkinStart, 192}, {kShirtStart, 64}, {kPantsStart, 64}, {kHairStart, 64}, {kShoesStart, 64}};
    std::vector<uint32_t> ids;
    for (uint32_t k = 0; k < 5; ++k) {
      const auto [start, length] = regions[k];
      ids.push_back(addTexturedSurface(
          a, index, k, indexedImage(kTextureSide, kTextureSide, regionPattern(start, length, k), palette, true), palette));
    }
    ids.push_back(addTexturedSurface(a, index, 5, indexedImage(kTextureSide, kTextureSide, facePattern(0), palette, true),
                                     palette));
    // Slot 5 holds the face texture and slot 4 the shoes, so face and shoes swap places here
    // relative to the build order.
    f = {0, 1, 2, 3, 5, 4};
    return ids;
  }
  std::vector<uint32_t> ids = {
      addTexturedSurface(a, index, 0,
                         indexedImage(kTextureSide, kTextureSide, regionPattern(kCreatureBody, 192, index), palette, false),
                         palette),
      addTexturedSurface(a, index, 1,
                         indexedImage(kTextureSide, kTextureSide, regionPattern(kCreatureClothes, 64, index), palette, false),
                         palette),
      addColourSurface(a, index, 2, argb(250, 220, 60))};
  // Pants and shoes reuse the clothes surface, hair reuses the body surface, and the face is the
  // plain yellow colour surface.
  f = {0, 1, 1, 0, 2, 1};
  return ids;
}

// ---- animations ----

using Pose = std::array<PartFrame, kFigureParts>;

// Replaces the frame's rotation instead of composing with it; this is a unit quaternion of the
// given angle, with the scalar part first.
PartFrame turned(PartFrame frame, float angle) {
  frame.rotation = {std::cos(angle / 2), std::sin(angle / 2), 0, 0};  // about x: positive swings forward
  return frame;
}

float deg(float d) { return d * kPi / 180.0f; }

// Angles in degrees for torso, head, arms and legs, a lift of the upper body and a fall angle.
struct Limbs {
  float arms[2] = {0, 0};
  float legs[2] = {0, 0};
  float torso = 0;
  float lift = 0;
  float fall = 0;
};

// Lift moves only the first four parts (torso, head, both arms), so the legs stay planted. A fall
// of 88° takes the torso origin (0, 0, 0.95) to about (0, -0.949, 0.033), lying along -y; each
// part then turns by its own angle plus the fall.
Pose poseOf(float s, const Limbs& l) {
  Pose pose = restFrames(s);
  const float angles[kFigureParts] = {l.torso, l.torso, l.arms[0], l.arms[1], l.legs[0], l.legs[1]};
  for (uint32_t i = 0; i < kFigureParts; ++i) {
    if (i < 4) pose[i].origin[2] += l.lift * s;
    // A fall turns the whole figure backwards about its feet.
    const float f = deg(l.fall);
    const float y = pose[i].origin[1], z = pose[i].origin[2];
    pose[i].origin[1] = y * std::cos(f) - z * std::sin(f);
    pose[i].origin[2] = y * std::sin(f) + z * std::cos(f);
    pose[i] = turned(pose[i], deg(angles[i]) + f);
  }
  return pose;
}

// Samples the clip at p = i / frames, so p never reaches 1. Eight frames give p = 0, 0.125 up to
// 0.875, so a looping clip does not repeat its first pose.
Animation animationOf(uint32_t id, float s, int frames, const std::function<Limbs(float)>& at) {
  Animation anim;
  anim.id = id;
  anim.partCount = kFigureParts;
  for (int i = 0; i < frames; ++i) {
    const Pose pose = poseOf(s, at(static_cast<float>(i) / static_cast<float>(frames)));
    AnimFrame frame;
    frame.partFrames.assign(pose.begin(), pose.end());
    anim.frames.push_back(std::move(frame));
  }
  return anim;
}

// Tries every 16-bit number against motionCommandName until one matches the name, which can take
// up to 65536 calls per lookup; a name that is never matched yields 0.
uint16_t commandNumber(const char* name) {
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    if (motionCommandName(n) == name) return static_cast<uint16_t>(n);
  }
  return 0;
}

// A single animation reference played at the given framerate. The flag and the velocity along +y
// are set only when a forward speed is given.
MotionData motion(uint32_t animId, float framerate, float forwardSpeed = 0.0f) {
  MotionData data;
  data.anims = {AnimRef{animId, 0, -1, framerate}};
  if (forwardSpeed > 0.0f) {
    data.bits = 1;
    data.velocity = {0, forwardSpeed, 0};
  }
  return data;
}

void addFigureMotions(SampleArchives& a, float s, uint32_t tableId) {
  // Each table gets its own block of 32 animation ids: 0x09000100 maps to 0x03000100 and
  // 0x09000101 to 0x03000120.
  const uint32_t base = 0x03000100 + (tableId - 0x09000100) * 32;
  auto wave = [](float p) { return std::sin(2 * kPi * p); };
  auto arc = [](float p) { return std::sin(kPi * p); };
  struct Clip {
    int frames;
    std::function<Limbs(float)> at;
  };
  // The clips must stay in the same order as the enum below, because the animation id is base plus
  // the clip's position. For the attack the right arm rises to 160° at p = 0.5 and is back at
  // 62.5° by the last sample, p = 0.875.
  const Clip clips[] = {
      {8, [&](float p) { Limbs l; l.lift = 0.01f * wave(p); l.arms[0] = 3 * wave(p); l.arms[1] = -3 * wave(p); return l; }},
      {8, [&](float p) { Limbs l; l.legs[0] = 25 * wave(p); l.legs[1] = -l.legs[0]; l.arms[0] = -20 * wave(p); l.arms[1] = -l.arms[0]; return l; }},
      {8, [&](float p) { Limbs l; l.legs[0] = 45 * wave(p); l.legs[1] = -l.legs[0]; l.arms[0] = -40 * wave(p); l.arms[1] = -l.arms[0]; l.torso = -8; return l; }},
      {8, [&](float p) { Limbs l; l.arms[1] = p < 0.5f ? 320 * p : 160 - 260 * (p - 0.5f); l.torso = -10 * arc(p); return l; }},
      {10, [&](float p) { Limbs l; l.fall = 88 * std::min(1.0f, p * 1.2f); l.arms[0] = l.arms[1] = 60 * p; return l; }},
      {8, [&](float p) { Limbs l; l.arms[0] = l.arms[1] = 130 * arc(p); return l; }},
      {6, [&](float p) { Limbs l; l.torso = 15 * arc(p); l.arms[0] = l.arms[1] = -20 * arc(p); return l; }},
      {4, [&](float p) { Limbs l; l.lift = -0.2f * p; l.legs[0] = l.legs[1] = 30 * p; return l; }},
      {4, [&](float p) { Limbs l; l.lift = -0.2f * (1 - p); l.arms[0] = l.arms[1] = 150 * p; return l; }},
      {4, [&](float p) { Limbs l; l.arms[0] = 150 + 5 * wave(p); l.arms[1] = 150 - 5 * wave(p); l.legs[0] = 15; l.legs[1] = -10; return l; }},
      {4, [&](float p) { Limbs l; l.lift = -0.15f * arc(p); l.arms[0] = l.arms[1] = 150 * (1 - p); return l; }},
  };
  // n counts up from 0, so clip n is stored as animation base + n.
  uint32_t n = 0;
  for (const Clip& clip : clips) {
    a.portal.add(base + n, test::animationRecord(animationOf(base + n, s, clip.frames, clip.at)));
    ++n;
  }
  enum { Ready, Walk, Run, Attack, Death, Cast, Hit, Crouch, Launch, Falling, Land };

  MotionTable t;
  t.id = tableId;
  t.defaultStyle = kNonCombat;
  t.styleDefaults[kNonCombat] = 0x41000003;
  const uint32_t ready = kStyleKey | 3, falling = kStyleKey | 21;
  // The walk and run speeds scale with the figure, so a bigger figure covers ground faster.
  t.cycles[ready] = motion(base + Ready, 4);
  t.cycles[kStyleKey | 5] = motion(base + Walk, 8, 1.2f * s);
  t.cycles[kStyleKey | 7] = motion(base + Run, 12, 3.5f * s);
  t.cycles[falling] = motion(base + Falling, 6);
  // Transitions out of the ready cycle, keyed by flag bits ORed onto the command number found by
  // name.
  auto& fromReady = t.links[ready];
  fromReady[0x10000000 | commandNumber("AttackHigh1")] = motion(base + Attack, 12);
  fromReady[0x10000000 | commandNumber("CastSpell")] = motion(base + Cast, 10);
  fromReady[0x10000000 | commandNumber("StaggerBackward")] = motion(base + Hit, 15);
  fromReady[0x40000000 | commandNumber("Dead")] = motion(base + Death, 10);
  fromReady[0x40000000 | commandNumber("Crouch")] = motion(base + Crouch, 16);
  fromReady[0x40000000 | commandNumber("Falling")] = motion(base + Launch, 16);
  auto& fromFalling = t.links[falling];
  // Landing plays one animation for both the ready and the run-forward transitions, at 16 and 24
  // frames per second.
  fromFalling[0x41000000 | commandNumber("Ready")] = motion(base + Land, 16);
  fromFalling[0x44000000 | commandNumber("RunForward")] = motion(base + Land, 24);
  a.portal.add(tableId, test::motionTableRecord(t));
}

// ---- static models ----

struct StaticLook {
  // main colours the textured surface (slot 0), and accent is the plain colour of slot 1.
  Argb main;
  Argb accent;
};

StaticLook lookOf(Shape shape, uint32_t index) {
  // The brightness factor goes 0.85, 0.95, 1.05 or 1.15 with index % 4, so neighbouring natural
  // shapes differ in shade.
  const float v = 0.85f + 0.1f * static_cast<float>(index % 4);
  switch (shape) {
    case Shape::Tree: return {shade(argb(70, 140, 60), v), argb(105, 75, 45)};
    case Shape::Rock: return {shade(argb(130, 130, 125), v), argb(90, 90, 88)};
    case Shape::Bush: return {shade(argb(90, 130, 50), v), argb(60, 100, 40)};
    case Shape::Chest: return {argb(140, 95, 50), argb(215, 180, 60)};
    case Shape::Shrine: return {argb(200, 195, 180), argb(120, 160, 230)};
    case Shape::Lifestone: return {argb(90, 150, 255), argb(160, 160, 150)};
    case Shape::ArenaRing: return {argb(170, 150, 120), argb(120, 40, 40)};
    case Shape::Portal: return {argb(150, 90, 220), argb(230, 200, 255)};
    case Shape::Gem: return {argb(80, 230, 220), argb(255, 255, 255)};
    case Shape::Sprite: return {argb(255, 255, 255), argb(255, 255, 255)};  // the ability's tint colours it
    case Shape::Wall:
    case Shape::Column: return {argb(200, 180, 140), argb(150, 130, 100)};
    // Shapes without their own case get two colours derived from their index.
    default: return {distinctColour(index), shade(distinctColour(index + 3), 0.6f)};
  }
}

// Ten formats taken in turn by model index, so neighbouring static models go through different
// decoders. Index 13 gets 13 % 10 = 3, which is A8R8G8B8; P8 instead gets a palette of its own in
// addModel.
constexpr uint32_t kRotatingFormats[] = {PixelFormat::kR8G8B8,   PixelFormat::kDxt1,     PixelFormat::kR5G6B5,
                                         PixelFormat::kA8R8G8B8, PixelFormat::kJpeg,     PixelFormat::kX8R8G8B8,
                                         PixelFormat::kA4R4G4B4, PixelFormat::kP8,       PixelFormat::kX1R5G5B5,
                                         PixelFormat::kDxt5};

// Trees, rocks and bushes scale with s; the other shapes use fixed sizes in metres and ignore it.
void staticShape(MeshBuilder& m, Shape shape, float s, uint32_t index) {
  const int16_t main = 0, accent = 1;
  switch (shape) {
    case Shape::Tree:
      m.prism({0, 0, 0}, 0.18f * s, 0, 2.2f * s, 6, accent);
      m.diamond({0, 0, 2.8f * s}, 1.3f * s, 2.6f * s, main);
      break;
    case Shape::Rock: m.diamond({0, 0, 0.3f * s}, 0.8f * s, 1.1f * s, main); break;
    case Shape::Bush:
      m.diamond({0, 0, 0.35f * s}, 0.6f * s, 0.8f * s, main);
      m.diamond({0.35f * s, 0.2f * s, 0.3f * s}, 0.4f * s, 0.6f * s, accent);
      break;
    case Shape::Chest:
      m.box({-0.5f, -0.3f, 0}, {0.5f, 0.3f, 0.45f}, main);
      m.box({-0.52f, -0.32f, 0.45f}, {0.52f, 0.32f, 0.6f}, accent);
      break;
    case Shape::Shrine:
      m.box({-0.8f, -0.8f, 0}, {0.8f, 0.8f, 0.3f}, main);
      m.prism({0, 0, 0}, 0.35f, 0.3f, 1.8f, 6, main);
      m.pyramid({0, 0, 1.8f}, 0.5f, 0.6f, accent);
      break;
    case Shape::Lifestone:
      m.prism({0, 0, 0}, 0.9f, 0, 0.4f, 8, accent);
      m.diamond({0, 0, 1.6f}, 0.5f, 2.0f, main);
      break;
    case Shape::ArenaRing:
      m.box({-1.8f, -0.3f, 0}, {-1.2f, 0.3f, 3.0f}, main);
      m.box({1.2f, -0.3f, 0}, {1.8f, 0.3f, 3.0f}, main);
      m.box({-2.0f, -0.4f, 3.0f}, {2.0f, 0.4f, 3.6f}, accent);
      break;
    case Shape::Portal:
      m.box({-1.3f, -0.2f, 0}, {-0.9f, 0.2f, 3.0f}, main);
      m.box({0.9f, -0.2f, 0}, {1.3f, 0.2f, 3.0f}, main);
      m.box({-1.3f, -0.2f, 3.0f}, {1.3f, 0.2f, 3.4f}, main);
      // The shimmering pane, seen from both sides.
      m.face({{-0.9f, 0, 0}, {0.9f, 0, 0}, {0.9f, 0, 3.0f}, {-0.9f, 0, 3.0f}}, accent);
      m.face({{0.9f, 0, 0}, {-0.9f, 0, 0}, {-0.9f, 0, 3.0f}, {0.9f, 0, 3.0f}}, accent);
      break;
    case Shape::Gem: m.diamond({0, 0, 0.35f}, 0.2f, 0.5f, main); break;
    case Shape::Projectile:
      m.diamond({0, 0, 0}, 0.12f, 0.5f, main);
      m.diamond({0, 0, 0}, 0.2f, 0.2f, accent);
      break;
    // Centred about where the drawn sprite is lowered to, so the glow sits on the bolt's path.
    case Shape::Sprite: m.card({0, 0, 0.3f}, 0.6f, 0.6f, main); break;
    case Shape::Weapon:
      m.box({-0.02f, -0.02f, 0}, {0.02f, 0.02f, 0.15f}, accent);
      m.box({-0.12f, -0.03f, 0.13f}, {0.12f, 0.03f, 0.17f}, accent);
      // The blade is 0.5 to 0.9 long depending on index % 5; index 7 gives 0.7.
      m.box({-0.04f, -0.01f, 0.17f}, {0.04f, 0.01f, 0.5f + 0.1f * static_cast<float>(index % 5)}, main);
      break;
    case Shape::Armour:
      m.box({-0.3f, -0.15f, 0}, {0.3f, 0.15f, 0.6f}, main);
      m.box({-0.15f, -0.16f, 0.5f}, {0.15f, 0.16f, 0.62f}, accent);
      break;
    case Shape::Trinket:
      m.prism({0, 0, 0}, 0.15f, 0, 0.05f, 8, main);
      m.diamond({0, 0, 0.1f}, 0.06f, 0.1f, accent);
      break;
    case Shape::Wall:
      m.box({-3.0f, -0.5f, 0}, {3.0f, 0.5f, 4.0f}, main);
      m.box({-3.0f, -0.6f, 4.0f}, {3.0f, 0.6f, 4.4f}, accent);
      break;
    case Shape::Column:
      m.box({-0.7f, -0.7f, 0}, {0.7f, 0.7f, 0.4f}, accent);
      m.prism({0, 0, 0}, 0.5f, 0.4f, 6.0f, 8, main);
      break;
    case Shape::Landmark: {
      // index % 3 picks a prism, a slab or a pyramid, with heights 1.5, 2.5 and 3.5.
      const float h = 1.5f + static_cast<float>(index % 3);
      if (index % 3 == 0) m.prism({0, 0, 0}, 0.8f, 0, h, 6, main);
      if (index % 3 == 1) m.box({-0.4f, -0.3f, 0}, {0.4f, 0.3f, h}, main);
      if (index % 3 == 2) m.pyramid({0, 0, 0}, 1.0f, h, main);
      m.box({-0.6f, -0.6f, 0}, {0.6f, 0.6f, 0.2f}, accent);
      break;
    }
    // Figures are built from separate parts in addModel and have no single mesh here.
    case Shape::Figure: break;
  }
}

}  // namespace

// The shade factor climbs from 0.3 to 1.2 across each group of 64 entries and then starts again,
// so entries 0 and 64 are the same colour.
std::vector<uint32_t> rampPalette(uint32_t count, uint32_t colour) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(shade(colour, 0.3f + 0.9f * static_cast<float>(i % 64) / 63.0f));
  return out;
}

// A player palette has 192 + 5 * 64 = 512 entries, and any other figure's palette has 64 + 192 =
// 256.
std::vector<uint32_t> figurePalette(bool player, uint32_t seed) {
  std::vector<uint32_t> out;
  auto region = [&](uint32_t length, Argb colour) {
    // Ramps repeat every 64 colours, so a texture's level means the same in every region.
    for (uint32_t i = 0; i < length; ++i) out.push_back(shade(colour, 0.3f + 0.9f * static_cast<float>(i % 64) / 63.0f));
  };
  if (player) {
    region(192, argb(225, 180, 145));
    region(64, argb(90, 60, 30));
    region(64, argb(60, 110, 170));
    region(64, shade(distinctColour(seed), 0.8f));
    region(64, argb(90, 80, 70));
    region(64, argb(70, 50, 35));
  } else {
    region(64, shade(distinctColour(seed + 5), 0.7f));
    region(192, distinctColour(seed));
  }
  return out;
}

// Any scale above 1 uses the second table; a scale of 1 or less uses the first.
uint32_t figureMotionTable(float scale) { return scale > 1.0f ? 0x09000101 : 0x09000100; }

void addModel(SampleArchives& a, const ModelPlan& plan, uint32_t index) {
  const float s = plan.scale;
  if (plan.shape == Shape::Figure) {
    FigureSurfaces f;
    const std::vector<uint32_t> surfaces = figureSurfaces(a, index, plan.palette, plan.playerLook, f);
    addFigureParts(a, index, s, surfaces, f);
    const uint32_t table = figureMotionTable(s);
    // A table is built only once, so its animations keep the scale of the first figure added with
    // it.
    if (!a.portal.has(table)) addFigureMotions(a, s, table);
    Setup setup;
    setup.id = plan.id;
    for (uint32_t p = 0; p < kFigureParts; ++p) setup.parts.push_back(partId(index, p));
    const auto rest = restFrames(s);
    AnimFrame resting;
    resting.partFrames.assign(rest.begin(), rest.end());
    // Both placements hold the same rest pose.
    setup.placements[101] = resting;
    setup.placements[0] = resting;
    setup.height = 1.8f * s;
    setup.radius = 0.45f * s;
    setup.sphereA = {{0, 0, 0.9f * s}, 0.9f * s};
    setup.defaultMotionTable = table;
    a.portal.add(setup.id, test::setupRecord(setup));
    return;
  }

  const StaticLook look = lookOf(plan.shape, index);
  // The format is picked even for sprites, whose glow always goes out as R8G8B8 below.
  const uint32_t format = kRotatingFormats[index % std::size(kRotatingFormats)];
  RenderSurface image;
  uint32_t palette = 0;
  if (plan.shape == Shape::Sprite) {
    image = encodeImage(glowImage(kTextureSide, look.main), PixelFormat::kR8G8B8);
  } else if (format == PixelFormat::kP8) {
    // Only P8 models get a palette of their own: a 256-entry ramp of the main colour, stored under
    // an id derived from the model index.
    palette = 0x04100000 + index;
    a.portal.add(palette, test::paletteRecord(Palette{palette, rampPalette(256, look.main)}));
    image = indexedImage(kTextureSide, kTextureSide, regionPattern(0, 64, index), palette, false);
  } else {
    image = encodeImage(patternImage(kTextureSide, kTextureSide, look.main, index), format);
  }
  const std::vector<uint32_t> surfaces = {addTexturedSurface(a, index, 0, image, palette),
                                          addColourSurface(a, index, 1, look.accent)};
  // When the plan id's top byte is 0x01, the mesh is stored under the plan id itself and no Setup
  // is written.
  const bool bareObject = (plan.id >> 24) == 0x01;
  MeshBuilder mesh(bareObject ? plan.id : partId(index, 0), surfaces);
  staticShape(mesh, plan.shape, s, index);
  a.portal.add(mesh.obj().id, test::gfxObjRecord(mesh.obj()));
  if (bareObject) return;

  Setup setup;
  setup.id = plan.id;
  setup.parts = {mesh.obj().id};
  AnimFrame resting;
  resting.partFrames = {PartFrame{}};
  setup.placements[0] = resting;
  // top starts at 0, so a mesh lying wholly below z = 0 reports height 0. reach is the largest x
  // or y extent, not a true radius: a chest gives top 0.6 and reach 0.52, so a sphere centred at
  // 0.3 with radius 0.52.
  float top = 0, reach = 0;
  for (const GfxVertex& v : mesh.obj().vertices) {
    top = std::max(top, v.position[2]);
    reach = std::max({reach, std::abs(v.position[0]), std::abs(v.position[1])});
  }
  setup.height = top;
  setup.radius = reach;
  setup.sphereA = {{0, 0, top / 2}, std::max(top / 2, reach)};
  a.portal.add(setup.id, test::setupRecord(setup));
}

// Refers by id to the first three surfaces of figureIndex, which a non-player figure's addModel
// creates: a hatted head with no hair, in part slot 8.
uint32_t addHelmetHead(SampleArchives& a, uint32_t figureIndex, float scale) {
  const FigureSurfaces f{0, 1, 1, 0, 2, 1};
  const uint32_t id = partId(figureIndex, 8);
  MeshBuilder head(id, {surfaceId(figureIndex, 0), surfaceId(figureIndex, 1), surfaceId(figureIndex, 2)});
  headMesh(head, scale, f, false, true);
  a.portal.add(id, test::gfxObjRecord(head.obj()));
  return id;
}

// Heads go in slots 8 to 10 at scale 1, whatever the scale of the figure.
PlayerLookParts addPlayerLookParts(SampleArchives& a, uint32_t figureIndex, uint32_t palette) {
  PlayerLookParts out;
  std::vector<uint32_t> surfaces;
  for (uint32_t k = 0; k < 6; ++k) surfaces.push_back(surfaceId(figureIndex, k));
  const FigureSurfaces f{0, 1, 2, 3, 5, 4};
  // Heads: with hair, bald, and with a cap (the headgear's part change).
  for (uint32_t variant = 0; variant < 3; ++variant) {
    const uint32_t id = partId(figureIndex, 8 + variant);
    MeshBuilder head(id, surfaces);
    headMesh(head, 1.0f, f, variant == 0, variant == 2);
    a.portal.add(id, test::gfxObjRecord(head.obj()));
    if (variant < 2) out.heads.push_back(id);
    else out.hatHead = id;
  }
  out.faceTexture = textureId(figureIndex, 5);
  for (uint32_t variant = 1; variant < 4; ++variant) {
    // The extra face variants sit 0x8000 above the regular ids, four per figure; for figure 2 they
    // run from 0x05108009 to 0x0510800B. These get only a texture and an image, with no Surface
    // record.
    const uint32_t texture = 0x05100000 + 0x8000 + figureIndex * 4 + variant;
    const uint32_t image = 0x06100000 + 0x8000 + figureIndex * 4 + variant;
    a.addImage(image, indexedImage(kTextureSide, kTextureSide, facePattern(variant), palette, true));
    SurfaceTexture t;
    t.id = texture;
    t.renderSurfaces = {image};
    a.portal.add(texture, test::surfaceTextureRecord(t));
    out.faces.push_back(texture);
  }
  return out;
}

}  // namespace ve::sample
