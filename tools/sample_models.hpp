#pragma once
// The sample set's 3-D models: every Setup the rules name, built from a few low-poly shapes with
// textured and plain-coloured surfaces, and the animated figures (player and creatures) with
// their motion tables and animations.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_archives.hpp"

namespace ve::sample {

enum class Shape { Figure, Tree, Rock, Bush, Chest, Shrine, Lifestone, ArenaRing, Portal, Gem, Projectile,
                   Sprite, Weapon, Armour, Trinket, Wall, Column, Landmark };

// Ids of the figures' palette regions: the player's 512-colour palette keeps skin at 0..191,
// hair at 192..255, eyes at 256..319 and clothing above; a creature's 256 colours keep
// clothing at 0..63 and the body at 64..255.
inline constexpr uint16_t kSkinStart = 0, kHairStart = 192, kEyeStart = 256, kShirtStart = 320,
                          kPantsStart = 384, kShoesStart = 448, kPlayerColours = 512;
inline constexpr uint16_t kCreatureClothes = 0, kCreatureBody = 64, kCreatureColours = 256;

struct ModelPlan {
  uint32_t id = 0;  // a Setup (0x02) or, for walls, columns, landmark parts and sprites, a GfxObj (0x01)
  Shape shape = Shape::Rock;
  float scale = 1.0f;
  uint32_t palette = 0;     // figures: the palette their textures index
  bool playerLook = false;  // figures: the player's 512-colour layout
};

// The head GfxObjs a player look can swap in (by hair style), and the face SurfaceTextures of
// the eye strips; all are written by addPlayerLookParts.
struct PlayerLookParts {
  std::vector<uint32_t> heads;
  std::vector<uint32_t> faces;
  uint32_t faceTexture = 0;  // the face texture the figure wears by default
  uint32_t hatHead = 0;      // head with a cap, for headgear
};

// The motion table every figure of the given scale uses.
uint32_t figureMotionTable(float scale);

// Writes the records of one model (its index keeps its generated ids apart from the others').
void addModel(SampleArchives& archives, const ModelPlan& plan, uint32_t index);
// A creature head variant that a clothing table swaps in; returns its GfxObj id.
uint32_t addHelmetHead(SampleArchives& archives, uint32_t figureIndex, float scale);
PlayerLookParts addPlayerLookParts(SampleArchives& archives, uint32_t figureIndex, uint32_t palette);

// 256- or 512-colour palette of ramps for the figures' regions.
std::vector<uint32_t> figurePalette(bool player, uint32_t seed);
// A palette whose every colour is a ramp of one colour (for palette sets).
std::vector<uint32_t> rampPalette(uint32_t count, uint32_t colour);

}  // namespace ve::sample
