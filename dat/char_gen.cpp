// Character generation (0x0E000002); packed = DatReader::packedU32, str7 = DatReader::string7:
//   8 skipped; packed A x (str7 dropped, packed m, 32m skipped); 1 skipped; packed H x (4 skipped, heritage)
//   heritage: str7 name, 5 u32 (icon image, default Setup, 3 kept), 3 x (packed n, 4n / 4n / 12n skipped),
//             packed T x (str7 name, 8 u32 (icon, title, Str End Coo Qui Foc Self), packed list trained,
//             packed list specialized), 1 skipped, packed G x (4 skipped, SexCG)
//   SexCG:    str7 name, 9 u32, look base, packed list hair colours,
//             packed n x (u32, u8 altStrips == 1, u32, look) hair styles, packed list eye colours,
//             packed n x (u32, u32, look, altLook) eye strips, packed n x (u32, look) nose, same mouth,
//             gear lists headgear, shirts, pants, footwear, packed list clothing colours
//   gear list: packed n x (str7 name, u32 clothing table, u32)
//   look:     pad to 4, 1 skipped, u8 P, u8 X, u8 Q, P > 0: id(0x04) base palette,
//             P x (id(0x04), u8 offset / 8, u8 length / 8 (0 = 256)), X x (u8 part, id(0x05), id(0x05)),
//             Q x (u8 part, id(0x01)), pad to 4
//   id(T):    u16 v, and u16 w when v bit 15: v or ((v & 0x3FFF) << 16 | w), plus T
//
// Clothing table (0x10xxxxxx):
//   0 skipped 4; 4 u16 E; 6 skipped 2; E x (u32 Setup, u32 m, m x (u32 part, u32 GfxObj, u32 k, k x (old, new)))
//   u16 F; 2 skipped; F x (u32 colour key, 4 skipped, u32 m, m x (u32 r, r x (offset, count), u32 palette set))
//
// No count here has a limit of its own; lists reserve only what the bytes left can hold.
#include "dat/char_gen.hpp"

#include <algorithm>
#include <cmath>

#include "dat/record_reading.hpp"

namespace ve {
namespace {

constexpr uint32_t kPaletteType = 0x04000000;
constexpr uint32_t kTextureType = 0x05000000;
constexpr uint32_t kGfxObjType = 0x01000000;

// Shortest stored form of each element, for bounding reservations.
constexpr uint64_t kMinHeritageBytes = 4 + 1 + 20 + 3 + 1 + 1 + 1;
constexpr uint64_t kMinTemplateBytes = 1 + 32 + 1 + 1;
constexpr uint64_t kMinSexBytes = 4 + 1 + 36 + 4 + 6 + 4 + 1;
constexpr uint64_t kMinHairStyleBytes = 9 + 4;
constexpr uint64_t kMinEyeStripBytes = 8 + 4 + 4;
constexpr uint64_t kMinStripBytes = 4 + 4;
constexpr uint64_t kMinGearBytes = 1 + 8;

uint32_t readPackedId(DatReader& r, uint32_t type) {
  const uint32_t v = r.u16();
  if (!(v & 0x8000)) return v + type;
  const uint32_t w = r.u16();
  return (((v & 0x3FFF) << 16) | w) + type;
}

template <class T, class ReadOne>
std::vector<T> readPackedList(DatReader& r, uint64_t minBytes, ReadOne readOne) {
  const uint32_t count = r.packedU32();
  std::vector<T> list;
  reserveFor(list, r, count, minBytes);
  for (uint32_t i = 0; i < count; ++i) list.push_back(readOne());
  return list;
}

SexCG readSex(DatReader& r) {
  SexCG s;
  s.name = r.string7();
  for (uint32_t* word : {&s.word0, &s.setupId, &s.word2, &s.word3, &s.basePaletteId, &s.skinPaletteSetId, &s.word6,
                         &s.heritageListedId, &s.word8}) {
    *word = r.u32();
  }
  s.baseLook = readLookDesc(r);
  s.hairColors = readPackedU32List(r);
  s.hairStyles = readPackedList<HairStyle>(r, kMinHairStyleBytes, [&] {
    HairStyle h;
    h.value0 = r.u32();
    h.altStrips = r.u8() == 1;
    h.value1 = r.u32();
    h.look = readLookDesc(r);
    return h;
  });
  s.eyeColors = readPackedU32List(r);
  s.eyeStrips = readPackedList<FaceStrip>(r, kMinEyeStripBytes, [&] {
    FaceStrip f;
    f.value0 = r.u32();
    f.value1 = r.u32();
    f.look = readLookDesc(r);
    f.altLook = readLookDesc(r);
    return f;
  });
  auto readStrip = [&] {
    FaceStrip f;
    f.value0 = r.u32();
    f.look = readLookDesc(r);
    return f;
  };
  s.noseStrips = readPackedList<FaceStrip>(r, kMinStripBytes, readStrip);
  s.mouthStrips = readPackedList<FaceStrip>(r, kMinStripBytes, readStrip);
  s.headgear = readGearList(r);
  s.shirts = readGearList(r);
  s.pants = readGearList(r);
  s.footwear = readGearList(r);
  s.clothingColors = readPackedU32List(r);
  return s;
}

}  // namespace

std::vector<uint32_t> readPackedU32List(DatReader& r) {
  return readPackedList<uint32_t>(r, 4, [&] { return r.u32(); });
}

std::vector<GearOption> readGearList(DatReader& r) {
  return readPackedList<GearOption>(r, kMinGearBytes, [&] {
    GearOption g;
    g.name = r.string7();
    g.clothingTableId = r.u32();
    g.value = r.u32();
    return g;
  });
}

LookDesc readLookDesc(DatReader& r) {
  LookDesc look;
  alignTo4(r);
  r.skip(1);
  const uint8_t subPalettes = r.u8();
  const uint8_t textureChanges = r.u8();
  const uint8_t partChanges = r.u8();
  if (subPalettes > 0) look.basePalette = readPackedId(r, kPaletteType);
  look.subPalettes.reserve(subPalettes);
  for (uint8_t i = 0; i < subPalettes; ++i) {
    SubPalette p;
    p.paletteId = readPackedId(r, kPaletteType);
    p.offset = static_cast<uint16_t>(r.u8() * 8);
    const uint8_t length = r.u8();
    p.length = static_cast<uint16_t>((length == 0 ? 256 : length) * 8);
    look.subPalettes.push_back(p);
  }
  look.textureChanges.reserve(textureChanges);
  for (uint8_t i = 0; i < textureChanges; ++i) {
    TextureChange t;
    t.part = r.u8();
    t.oldTexture = readPackedId(r, kTextureType);
    t.newTexture = readPackedId(r, kTextureType);
    look.textureChanges.push_back(t);
  }
  look.partChanges.reserve(partChanges);
  for (uint8_t i = 0; i < partChanges; ++i) {
    PartChange p;
    p.part = r.u8();
    p.gfxObj = readPackedId(r, kGfxObjType);
    look.partChanges.push_back(p);
  }
  alignTo4(r);
  return look;
}

void readHeritage(DatReader& r, Heritage& h) {
  h.name = r.string7();
  h.iconImageId = r.u32();
  h.defaultSetupId = r.u32();
  h.value2 = r.u32();
  h.value3 = r.u32();
  h.value4 = r.u32();
  for (uint64_t elementBytes : {4, 4, 12}) {
    const uint32_t n = r.packedU32();
    r.skip(elementBytes * n);
  }
  h.templates = readPackedList<HeritageTemplate>(r, kMinTemplateBytes, [&] {
    HeritageTemplate t;
    t.name = r.string7();
    t.iconImageId = r.u32();
    t.titleId = r.u32();
    for (uint32_t* attribute : {&t.strength, &t.endurance, &t.coordination, &t.quickness, &t.focus, &t.self}) {
      *attribute = r.u32();
    }
    t.trainedSkills = readPackedU32List(r);
    t.specializedSkills = readPackedU32List(r);
    return t;
  });
  r.skip(1);
  h.genders = readPackedList<SexCG>(r, kMinSexBytes, [&] {
    r.skip(4);
    SexCG s = readSex(r);
    h.genderNames.push_back(s.name);
    h.genderSetups.push_back(s.setupId);
    h.genderEighth.push_back(s.heritageListedId);
    return s;
  });
}

std::vector<Heritage> readCharGen(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  r.skip(8);
  const uint32_t areas = r.packedU32();
  for (uint32_t i = 0; i < areas; ++i) {
    (void)r.string7();
    const uint32_t m = r.packedU32();
    r.skip(uint64_t{m} * 32);
  }
  r.skip(1);
  return readPackedList<Heritage>(r, kMinHeritageBytes, [&] {
    r.skip(4);
    Heritage h;
    readHeritage(r, h);
    return h;
  });
}

ClothingTable readClothingTable(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  ClothingTable table;
  r.skip(4);
  const uint16_t setups = r.u16();
  r.skip(2);
  table.partChanges.reserve(plausibleCount(r, setups, 8));
  for (uint16_t i = 0; i < setups; ++i) {
    const uint32_t setupId = r.u32();
    const uint32_t m = r.u32();
    std::vector<ClothingPart> parts;
    reserveFor(parts, r, m, 12);
    for (uint32_t j = 0; j < m; ++j) {
      ClothingPart part;
      part.part = r.u32();
      part.gfxObj = r.u32();
      const uint32_t k = r.u32();
      reserveFor(part.textures, r, k, 8);
      for (uint32_t t = 0; t < k; ++t) {
        const uint32_t oldTexture = r.u32();
        part.textures.emplace_back(oldTexture, r.u32());
      }
      parts.push_back(std::move(part));
    }
    table.partChanges[setupId] = std::move(parts);
  }
  const uint16_t colours = r.u16();
  r.skip(2);
  table.paletteEffects.reserve(plausibleCount(r, colours, 12));
  for (uint16_t i = 0; i < colours; ++i) {
    const uint32_t key = r.u32();
    r.skip(4);
    const uint32_t m = r.u32();
    std::vector<PaletteEffect> effects;
    reserveFor(effects, r, m, 8);
    for (uint32_t j = 0; j < m; ++j) {
      PaletteEffect effect;
      const uint32_t ranges = r.u32();
      reserveFor(effect.ranges, r, ranges, 8);
      for (uint32_t k = 0; k < ranges; ++k) {
        const uint32_t offset = r.u32();
        effect.ranges.emplace_back(offset, r.u32());
      }
      effect.paletteSet = r.u32();
      effects.push_back(std::move(effect));
    }
    table.paletteEffects[key] = std::move(effects);
  }
  return table;
}

uint32_t pickByShade(const std::vector<uint32_t>& ids, float shade) {
  if (ids.empty()) return 0;
  if (!(shade >= 0.0f && shade <= 1.0f)) return ids.front();
  const double scaled = (static_cast<double>(ids.size()) - 0.000001) * shade;
  const int64_t last = static_cast<int64_t>(ids.size()) - 1;
  const int64_t i = std::clamp<int64_t>(static_cast<int32_t>(scaled), 0, last);
  return ids[static_cast<size_t>(i)];
}

}  // namespace ve
