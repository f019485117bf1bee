// Generated ids: spell icons 0x06200000 + i, skill icons 0x06200100 + i, heritage icons
// 0x06200200 + h, class icons 0x06200300 + t; the player's palette sets 0x0F000100 (skin),
// 0x0F000101.. (hair), 0x0F000200 + colour key (clothing) over palettes 0x04000110..0x040002FF;
// the character clothing tables 0x10000101..0x10000105; creature palette sets 0x0F000A00 + 8t + k;
// terrain SurfaceTextures 0x05000F00 + i over RenderSurfaces 0x06000F00 + i.
#include "tools/sample_tables.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "dat/region.hpp"
#include "tests/support/record_writers.hpp"
#include "tools/sample_images.hpp"
#include "tools/sample_ui.hpp"

namespace ve::sample {
namespace {

constexpr uint32_t kSkinSet = 0x0F000100;
constexpr uint32_t kHairSets = 0x0F000101;
// Four hair colours, each a set of three shades; each sex offers all four as its hair colour
// choices.
constexpr uint32_t kHairColourCount = 4;
constexpr uint32_t kClothingColourSets = 0x0F000200;
// Clothing colour keys run from 1 to 5; key k's set is kClothingColourSets + k, so the base id
// itself holds no set.
constexpr uint32_t kClothingColourCount = 5;

void addPalette(SampleArchives& a, uint32_t id, std::vector<uint32_t> colours) {
  a.portal.add(id, test::paletteRecord(Palette{id, std::move(colours)}));
}

void addPaletteSet(SampleArchives& a, uint32_t id, const std::vector<uint32_t>& palettes) {
  a.portal.add(id, test::paletteSetRecord(palettes));
}

// Encodes an iconImage of size 32 in the colour, keyed by its own id, in the given pixel format,
// and stores it under that id.
void addIcon(SampleArchives& a, uint32_t id, Argb colour, uint32_t format) {
  a.addImage(id, encodeImage(iconImage(32, colour, id), format));
}

// Base mana grows with the spell's level, read from its name's closing numeral (I to VIII).
uint32_t baseManaOf(const std::string& name) {
  // Each suffix carries its leading space, so only a separate final word matches. "Flame Bolt III"
  // gives 30, a name with no numeral gives 10, and a name that is only the numeral fails the size
  // test.
  static const std::pair<const char*, uint32_t> numerals[] = {{" VIII", 8}, {" VII", 7}, {" VI", 6}, {" IV", 4},
                                                              {" V", 5},    {" III", 3}, {" II", 2}, {" I", 1}};
  for (const auto& [suffix, level] : numerals) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return 10 * level;
  }
  return 10;
}

struct SkillInfo {
  const char* name;
  // Attribute 0 stands for no second attribute; addSkillTable then zeroes its multiplier.
  uint32_t attribute1, attribute2, divisor;  // attributes 1 Strength .. 6 Self
};

// Stand-in names and formulas of our own, after the run effect each skill has in the rules; the
// two magic schools keep the game's names and the quarter of Focus + Self the runs use.
SkillInfo skillInfo(uint32_t id) {
  // Ids the rules' runs use get fixed names and formulas. Any other id gets no name (becoming
  // "Skill N") and attributes 1 and 2 over 3.
  switch (id) {
    case 6: return {"Guarding", 2, 3, 3};
    case 14: return {"Gathering", 5, 3, 4};
    case 16: return {"Mana Thrift", 6, 0, 2};
    case 24: return {"Swiftness", 3, 2, 2};
    case 33: return {"Life Magic", 5, 6, 4};
    case 34: return {"War Magic", 5, 6, 4};
    case 45: return {"Blade Work", 1, 2, 3};
    case 47: return {"Marksmanship", 4, 5, 3};
    default: return {nullptr, 1, 2, 3};
  }
}

// A case-sensitive substring test, so "Mage" also matches inside a longer class name.
bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The tests run in order, so a name holding both "Mage" and "Life" gets the Mage set. index picks
// the icon id 0x06200300 + index and the title id index + 1.
HeritageTemplate classTemplate(const std::string& name, uint32_t index, uint32_t war, uint32_t life) {
  HeritageTemplate t;
  t.name = name;
  t.iconImageId = 0x06200300 + index;
  t.titleId = index + 1;
  std::array<uint32_t, 6> attributes{};
  if (has(name, "Mage")) {
    // Values run Strength, Endurance, Coordination, Quickness, Focus, Self, matching the copy at
    // the end.
    attributes = {10, 40, 30, 40, 100, 100};
    t.specializedSkills = {war};
    t.trainedSkills = {16, 14};
  } else if (has(name, "Life") || has(name, "Caster")) {
    attributes = {10, 50, 30, 30, 100, 100};
    t.specializedSkills = {life};
    t.trainedSkills = {16, 6};
  } else if (has(name, "Bow") || has(name, "Arch")) {
    attributes = {40, 50, 100, 80, 30, 20};
    t.specializedSkills = {47};
    t.trainedSkills = {24, 6};
  } else if (has(name, "Wayfarer")) {
    attributes = {50, 60, 60, 100, 30, 20};
    t.specializedSkills = {24};
    t.trainedSkills = {47, 6};
  } else {
    attributes = {100, 80, 60, 50, 20, 10};
    t.specializedSkills = {45};
    t.trainedSkills = {6, 24};
  }
  t.strength = attributes[0];
  t.endurance = attributes[1];
  t.coordination = attributes[2];
  t.quickness = attributes[3];
  t.focus = attributes[4];
  t.self = attributes[5];
  return t;
}

// Swaps part 1 of the figure for the given head GfxObj.
LookDesc headLook(uint32_t head) {
  LookDesc look;
  look.partChanges = {PartChange{1, head}};
  return look;
}

// On part 1, replaces texture from with texture to.
LookDesc faceLook(uint32_t from, uint32_t to) {
  LookDesc look;
  look.textureChanges = {TextureChange{1, from, to}};
  return look;
}

// operator[] creates the setup's part list even when partGfx is 0, so every table names the setup.
// Each colour key 1..5 recolours 64 colours from regionStart (shirts 320..383) with that key's
// palette set.
ClothingTable gearTable(uint32_t setup, uint32_t partGfx, uint16_t regionStart) {
  ClothingTable table;
  auto& parts = table.partChanges[setup];
  if (partGfx) parts.push_back(ClothingPart{1, partGfx, {}});
  for (uint32_t key = 1; key <= kClothingColourCount; ++key) {
    table.paletteEffects[key] = {PaletteEffect{{{regionStart, 64}}, kClothingColourSets + key}};
  }
  return table;
}

// Every palette here has 512 colours, each a ramp of one colour, to match the player's layout.
void addPlayerPalettes(SampleArchives& a) {
  const Argb skins[] = {argb(250, 215, 185), argb(225, 180, 145), argb(190, 140, 100), argb(140, 95, 65),
                        argb(95, 65, 45)};
  std::vector<uint32_t> set;
  for (uint32_t i = 0; i < std::size(skins); ++i) {
    // The five skins go to 0x04000120..0x04000124 and form the single skin set.
    addPalette(a, 0x04000120 + i, rampPalette(kPlayerColours, skins[i]));
    set.push_back(0x04000120 + i);
  }
  addPaletteSet(a, kSkinSet, set);
  const Argb hair[kHairColourCount] = {argb(60, 40, 25), argb(200, 160, 80), argb(150, 50, 30), argb(40, 40, 45)};
  for (uint32_t h = 0; h < kHairColourCount; ++h) {
    set.clear();
    for (uint32_t j = 0; j < 3; ++j) {
      // Hair colour h takes ids 0x04000140 + 4h + j with shades 0.7, 1.0 and 1.3; h = 2 gives
      // 0x04000148..0x0400014A.
      const uint32_t id = 0x04000140 + h * 4 + j;
      addPalette(a, id, rampPalette(kPlayerColours, shade(hair[h], 0.7f + 0.3f * static_cast<float>(j))));
      set.push_back(id);
    }
    addPaletteSet(a, kHairSets + h, set);
  }
  const Argb eyes[] = {argb(60, 110, 170), argb(80, 140, 70), argb(110, 70, 40), argb(120, 120, 130)};
  // The eye palettes 0x04000110..0x04000113 get no set; each sex lists them directly as its eye
  // colours.
  for (uint32_t e = 0; e < std::size(eyes); ++e) addPalette(a, 0x04000110 + e, rampPalette(kPlayerColours, eyes[e]));
  for (uint32_t key = 1; key <= kClothingColourCount; ++key) {
    set.clear();
    for (uint32_t j = 0; j < 3; ++j) {
      // Key 1 takes 0x04000204..0x04000206 with shades 0.6, 0.9 and 1.2 of distinctColour(3).
      const uint32_t id = 0x04000200 + key * 4 + j;
      addPalette(a, id, rampPalette(kPlayerColours, shade(distinctColour(key * 3), 0.6f + 0.3f * static_cast<float>(j))));
      set.push_back(id);
    }
    addPaletteSet(a, kClothingColourSets + key, set);
  }
}

}  // namespace

void addSpellTable(SampleArchives& a, const GameConfig& config) {
  std::vector<SpellTableEntry> spells;
  std::set<int32_t> seen;
  for (const SpellDef& def : config.spells) {
    // A repeated spell id keeps only its first definition.
    if (!seen.insert(def.id).second) continue;
    SpellTableEntry s;
    s.id = static_cast<uint32_t>(def.id);
    s.name = def.name;
    s.description = "A stand-in description of " + def.name + ".";
    // Icon ids follow the order of first appearance in the config, taken before the sort, so they
    // need not follow the sorted order.
    s.iconId = 0x06200000 + static_cast<uint32_t>(spells.size());
    s.baseMana = baseManaOf(def.name);
    s.float0 = 5.0f;
    addIcon(a, s.iconId, distinctColour(s.id), PixelFormat::kR5G6B5);
    spells.push_back(std::move(s));
  }
  std::sort(spells.begin(), spells.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
  a.portal.add(kSpellTableId, test::spellTableRecord(spells));
}

// The war and life schools first, then the six fixed ids that skillInfo names.
std::vector<uint32_t> templateSkillIds(uint32_t war, uint32_t life) { return {war, life, 6, 14, 16, 24, 45, 47}; }

void addSkillTable(SampleArchives& a, const std::vector<uint32_t>& skillIds) {
  // The set drops duplicates and zeros nothing; ids come out ascending, and icon ids follow that
  // order.
  const std::set<uint32_t> ids(skillIds.begin(), skillIds.end());
  std::vector<SkillTableEntry> skills;
  for (const uint32_t id : ids) {
    const SkillInfo info = skillInfo(id);
    SkillTableEntry s;
    s.id = id;
    s.name = info.name ? info.name : "Skill " + std::to_string(id);
    s.description = "A stand-in description of " + s.name + ".";
    s.iconId = 0x06200100 + static_cast<uint32_t>(skills.size());
    s.attribute1 = info.attribute1;
    s.attribute2 = info.attribute2;
    s.multiplier1 = 1;
    // Mana Thrift has no second attribute, so its formula is Self × 1 / 2.
    s.multiplier2 = info.attribute2 ? 1 : 0;
    s.divisor = info.divisor;
    addIcon(a, s.iconId, distinctColour(id + 40), PixelFormat::kA4R4G4B4);
    skills.push_back(std::move(s));
  }
  a.portal.add(kSkillTableId, test::skillTableRecord(skills));
}

void addCharGen(SampleArchives& a, const std::vector<std::string>& classNames, uint32_t war, uint32_t life,
                uint32_t playerSetup, const PlayerLookParts& parts, uint32_t playerPalette) {
  // The palette sets go in first, since the clothing tables and sexes below refer to them.
  addPlayerPalettes(a);
  // Clothing tables: cap (a head with a cap on), tunic, vest, trousers, boots.
  a.portal.add(0x10000101, test::clothingTableRecord(gearTable(playerSetup, parts.hatHead, kShirtStart)));
  a.portal.add(0x10000102, test::clothingTableRecord(gearTable(playerSetup, 0, kShirtStart)));
  a.portal.add(0x10000103, test::clothingTableRecord(gearTable(playerSetup, 0, kShirtStart)));
  a.portal.add(0x10000104, test::clothingTableRecord(gearTable(playerSetup, 0, kPantsStart)));
  a.portal.add(0x10000105, test::clothingTableRecord(gearTable(playerSetup, 0, kShoesStart)));

  std::vector<HeritageTemplate> templates;
  for (const std::string& name : classNames) {
    templates.push_back(classTemplate(name, static_cast<uint32_t>(templates.size()), war, life));
    // size is read after the push, so the first template (icon 0x06200300) is coloured
    // distinctColour(21).
    addIcon(a, templates.back().iconImageId, distinctColour(static_cast<uint32_t>(templates.size()) + 20),
            PixelFormat::kA1R5G5B5);
  }

  std::vector<Heritage> heritages;
  for (uint32_t h = 0; h < kSampleHeritages.size(); ++h) {
    Heritage heritage;
    heritage.name = kSampleHeritages[h];
    heritage.iconImageId = 0x06200200 + h;
    addIcon(a, heritage.iconImageId, distinctColour(h + 30), PixelFormat::kA8R8G8B8);
    heritage.defaultSetupId = playerSetup;
    // Every heritage carries its own full copy of the same class templates.
    heritage.templates = templates;
    for (const char* gender : {"Male", "Female"}) {
      SexCG sex;
      sex.name = gender;
      sex.setupId = playerSetup;
      sex.basePaletteId = playerPalette;
      sex.skinPaletteSetId = kSkinSet;
      for (uint32_t c = 0; c < kHairColourCount; ++c) sex.hairColors.push_back(kHairSets + c);
      // Requires parts.heads to hold at least two heads; only the second style has its flag set.
      sex.hairStyles.push_back(HairStyle{1, 0, false, headLook(parts.heads[0])});
      sex.hairStyles.push_back(HairStyle{2, 0, true, headLook(parts.heads[1])});
      // The four eye palettes written by addPlayerPalettes.
      for (uint32_t e = 0; e < 4; ++e) sex.eyeColors.push_back(0x04000110 + e);
      for (uint32_t f = 0; f < parts.faces.size(); ++f) {
        const LookDesc look = faceLook(parts.faceTexture, parts.faces[f]);
        // Strip ids start at 1, and the same face swap fills both looks of a strip.
        sex.eyeStrips.push_back(FaceStrip{f + 1, 0, look, look});
      }
      sex.noseStrips = {FaceStrip{1, 0, {}, {}}, FaceStrip{2, 0, {}, {}}};
      sex.mouthStrips = {FaceStrip{1, 0, {}, {}}, FaceStrip{2, 0, {}, {}}};
      sex.headgear = {GearOption{"Cap", 0x10000101, 1}};
      sex.shirts = {GearOption{"Tunic", 0x10000102, 1}, GearOption{"Vest", 0x10000103, 2}};
      sex.pants = {GearOption{"Trousers", 0x10000104, 1}};
      sex.footwear = {GearOption{"Boots", 0x10000105, 1}};
      // Keys 1..5 match the palette effects gearTable writes for each clothing table.
      for (uint32_t key = 1; key <= kClothingColourCount; ++key) sex.clothingColors.push_back(key);
      heritage.genderNames.push_back(gender);
      heritage.genderSetups.push_back(playerSetup);
      heritage.genderEighth.push_back(0);
      heritage.genders.push_back(std::move(sex));
    }
    heritages.push_back(std::move(heritage));
  }
  a.portal.add(kCharGenId, test::charGenRecord(heritages));
}

void addCreatureClothing(SampleArchives& a, uint32_t tableId, const std::vector<CreatureLook>& wearers) {
  ClothingTable table;
  std::set<uint32_t> templates;
  for (const CreatureLook& w : wearers) {
    // A zero helmet head leaves that setup without a part change.
    if (w.helmetHead) table.partChanges[w.setup] = {ClothingPart{1, w.helmetHead, {}}};
    // Templates shared by several wearers are merged, so each key gets one set.
    templates.insert(w.paletteTemplates.begin(), w.paletteTemplates.end());
  }
  // For a table with low byte 3 and key 2, the set is 0x0F000A1A over palettes
  // 0x04000CD0..0x04000CD3, with shades 0.5 to 1.1.
  const uint32_t t = tableId & 0xFF;
  for (const uint32_t key : templates) {
    const uint32_t setId = 0x0F000A00 + t * 8 + (key & 7);
    std::vector<uint32_t> palettes;
    for (uint32_t j = 0; j < 4; ++j) {
      const uint32_t id = 0x04000C00 + t * 64 + (key & 7) * 8 + j;
      addPalette(a, id, rampPalette(kCreatureColours, shade(distinctColour(t * 5 + key), 0.5f + 0.2f * static_cast<float>(j))));
      palettes.push_back(id);
    }
    addPaletteSet(a, setId, palettes);
    // Each key recolours the creature clothing region, colours 0..63.
    table.paletteEffects[key] = {PaletteEffect{{{kCreatureClothes, 64}}, setId}};
  }
  a.portal.add(tableId, test::clothingTableRecord(table));
}

void addRegion(SampleArchives& a, const Biome& biome) {
  Region region;
  region.id = kRegionId;
  region.name = "Kyrnol";
  // Heights 0, 2, 4 … 510 for indices 0..255.
  for (int i = 0; i < 256; ++i) region.heights.push_back(static_cast<float>(i) * 2.0f);
  const uint32_t formats[] = {PixelFormat::kJpeg, PixelFormat::kDxt1, PixelFormat::kR5G6B5, PixelFormat::kP8};
  for (const TerrainLayer& layer : biome.terrain.layers) {
    // Layers naming a terrain type already added are skipped, so the first layer fixes each type's
    // index.
    const auto known = std::find_if(region.terrainTypes.begin(), region.terrainTypes.end(),
                                    [&](const TerrainType& t) { return t.name == layer.terrainType; });
    if (known != region.terrainTypes.end()) continue;
    const auto i = static_cast<uint32_t>(region.terrainTypes.size());
    const std::string& name = layer.terrainType;
    Argb colour = distinctColour(i + 50);
    // Later tests override earlier ones, so a name holding both "Grass" and "Rock" gets the rock
    // colour.
    if (has(name, "Grass")) colour = has(name, "Lush") ? argb(50, 120, 40) : argb(95, 150, 60);
    if (has(name, "Dirt")) colour = argb(140, 110, 75);
    if (has(name, "Rock")) colour = argb(125, 120, 115);
    // Formats cycle by index: 0 JPEG, 1 DXT1, 2 R5G6B5, 3 P8, 4 JPEG again.
    const uint32_t format = formats[i % std::size(formats)];
    const uint32_t imageId = 0x06000F00 + i, textureId = 0x05000F00 + i;
    if (format == PixelFormat::kP8) {
      // Only P8 images get a palette, 0x04000F00 + i, which their indices point into.
      addPalette(a, 0x04000F00 + i, rampPalette(256, colour));
      std::vector<uint16_t> indices;
      for (int y = 0; y < 64; ++y) {
        // Indices always fall in 32..59, inside the 256-colour ramp.
        for (int x = 0; x < 64; ++x) indices.push_back(static_cast<uint16_t>(32 + (x * 7 + y * 11 + (x * y) % 13) % 28));
      }
      a.addImage(imageId, indexedImage(64, 64, indices, 0x04000F00 + i, false));
    } else {
      a.addImage(imageId, encodeImage(patternImage(64, 64, colour, i + 1), format));
    }
    SurfaceTexture texture;
    texture.id = textureId;
    texture.renderSurfaces = {imageId};
    a.portal.add(textureId, test::surfaceTextureRecord(texture));
    region.terrainTypes.push_back(TerrainType{name, i, {}});
    region.terrainTextures.push_back(TerrainTexture{i, textureId, 0, 0, 0});
  }
  a.portal.add(kRegionId, test::regionRecord(region));
}

void addRuleIcons(SampleArchives& a, const ProgressionRules& rules) {
  for (const ItemDef& item : rules.items) {
    // Items with icon 0 get none; an icon's colour follows the item's wcid.
    if (item.icon) addIcon(a, item.icon, distinctColour(item.wcid), PixelFormat::kA8R8G8B8);
  }
  if (rules.shop.pyrealIcon) addIcon(a, rules.shop.pyrealIcon, argb(230, 190, 60), PixelFormat::kDxt5);
}

}  // namespace ve::sample
