#pragma once
// Character generation: the heritages a new character can take, with their class templates and
// genders (model, base look and every appearance option). Clothing tables: what a garment replaces
// per model and how a colour recolours it. pickByShade: one id of a list by a shade in [0, 1].
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

inline constexpr uint32_t kCharGenId = 0x0E000002;

struct SubPalette {
  uint32_t paletteId = 0;
  uint16_t offset = 0;  // first colour index
  uint16_t length = 0;  // colour count
};

struct TextureChange {
  uint8_t part = 0;
  uint32_t oldTexture = 0;  // SurfaceTexture, 0x05xxxxxx
  uint32_t newTexture = 0;
};

struct PartChange {
  uint8_t part = 0;
  uint32_t gfxObj = 0;  // 0x01xxxxxx
};

// An object description: palette, texture and part changes applied to a model's look.
struct LookDesc {
  uint32_t basePalette = 0;  // 0 without palette changes
  std::vector<SubPalette> subPalettes;
  std::vector<TextureChange> textureChanges;
  std::vector<PartChange> partChanges;
};

struct GearOption {
  std::string name;
  uint32_t clothingTableId = 0;
  uint32_t value = 0;
};

struct HairStyle {
  uint32_t value0 = 0;
  uint32_t value1 = 0;
  bool altStrips = false;  // use the chosen eye strip's altLook (a bald style)
  LookDesc look;
};

struct FaceStrip {
  uint32_t value0 = 0;
  uint32_t value1 = 0;  // always 0 for nose and mouth strips
  LookDesc look;
  LookDesc altLook;  // eye strips only
};

struct SexCG {
  std::string name;
  uint32_t word0 = 0;
  uint32_t setupId = 0;  // the model Setup
  uint32_t word2 = 0;
  uint32_t word3 = 0;
  uint32_t basePaletteId = 0;
  uint32_t skinPaletteSetId = 0;
  uint32_t word6 = 0;
  uint32_t heritageListedId = 0;  // the value the heritage also lists per gender
  uint32_t word8 = 0;
  LookDesc baseLook;
  std::vector<uint32_t> hairColors;  // palette-set ids
  std::vector<HairStyle> hairStyles;
  std::vector<uint32_t> eyeColors;  // palette ids
  std::vector<FaceStrip> eyeStrips;
  std::vector<FaceStrip> noseStrips;
  std::vector<FaceStrip> mouthStrips;
  std::vector<GearOption> headgear;
  std::vector<GearOption> shirts;
  std::vector<GearOption> pants;
  std::vector<GearOption> footwear;
  std::vector<uint32_t> clothingColors;  // colour keys into a clothing table's palette effects
};

// A profession of a heritage.
struct HeritageTemplate {
  std::string name;
  uint32_t iconImageId = 0;
  uint32_t titleId = 0;
  uint32_t strength = 0;
  uint32_t endurance = 0;
  uint32_t coordination = 0;
  uint32_t quickness = 0;
  uint32_t focus = 0;
  uint32_t self = 0;
  std::vector<uint32_t> trainedSkills;
  std::vector<uint32_t> specializedSkills;
};

struct Heritage {
  std::string name;
  uint32_t iconImageId = 0;
  uint32_t defaultSetupId = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
  std::vector<HeritageTemplate> templates;
  std::vector<std::string> genderNames;
  std::vector<uint32_t> genderSetups;
  std::vector<uint32_t> genderEighth;
  std::vector<SexCG> genders;
};

struct ClothingPart {
  uint32_t part = 0;
  uint32_t gfxObj = 0;
  std::vector<std::pair<uint32_t, uint32_t>> textures;  // old, new
};

struct PaletteEffect {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // offset, count in colours
  uint32_t paletteSet = 0;
};

struct ClothingTable {
  std::unordered_map<uint32_t, std::vector<ClothingPart>> partChanges;       // by Setup id
  std::unordered_map<uint32_t, std::vector<PaletteEffect>> paletteEffects;  // by colour key
};

// Each throws DatError.
std::vector<Heritage> readCharGen(std::span<const uint8_t> bytes);
void readHeritage(DatReader& r, Heritage& heritage);
LookDesc readLookDesc(DatReader& r);
std::vector<GearOption> readGearList(DatReader& r);
std::vector<uint32_t> readPackedU32List(DatReader& r);
ClothingTable readClothingTable(std::span<const uint8_t> bytes);

// Empty list: 0; shade outside [0, 1] or NaN: the first id; else the id at
// trunc((n - 1e-6) x shade), clamped to the list.
uint32_t pickByShade(const std::vector<uint32_t>& ids, float shade);

}  // namespace ve
