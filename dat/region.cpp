// Region record (0x13000000); txt = u16 length, bytes, pad to 4 from the record start:
//   4 id; 8 skipped; txt name; 8 skipped; f32; 20 skipped; 256 f32 heights; 20 skipped; txt (dropped)
//   u32 times of day (<= 1024) x (8 skipped, txt);  u32 weekdays (<= 1024) x txt;
//   u32 seasons (<= 1024) x (4 skipped, txt);  u32 part mask M
//   M & 0x10  sky:   16 skipped, pad; u32 day groups (<= 1024) x (4 skipped, txt,
//                    u32 sky objects (<= 4096) x (36 skipped, pad),
//                    u32 sky times (<= 4096) x (10 x u32, 4 skipped, pad),
//                    u32 replacements (<= 4096) x (24 skipped, pad));  first group's sky times kept
//   M & 0x01  sound: u32 (<= 4096) x (4 skipped, u32 m, 20m skipped)
//   M & 0x02  scene: u32 (<= 4096) x (4 skipped, u32 m, m x u32)
//   u32 terrain types (<= 256) x (txt name, u32, u32 n, n x u32 scene type indices)
//   u32 land surface type (must be 0); u32 kept
//   3 x alpha-map list: u32 count (<= 4096), count x (u32, u32)
//   u32 terrain textures (<= 256) x 44: u32 type, u32 texture, u32, 24 skipped, u32, u32
//   M & 0x200: at least 24 more bytes (not read)
#include "dat/region.hpp"

#include "dat/dat_error.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

std::vector<uint32_t> readU32List(DatReader& r) {
  const uint32_t n = r.u32();
  std::vector<uint32_t> list;
  reserveFor(list, r, n, 4);
  for (uint32_t i = 0; i < n; ++i) list.push_back(r.u32());
  return list;
}

void readSky(DatReader& r, Region& region) {
  r.skip(16);
  alignTo4(r);
  const uint32_t groups = r.count(1024, "day group");
  for (uint32_t g = 0; g < groups; ++g) {
    r.skip(4);
    (void)r.paddedString();
    const uint32_t objects = r.count(4096, "sky object");
    for (uint32_t i = 0; i < objects; ++i) {
      r.skip(36);
      alignTo4(r);
    }
    const uint32_t times = r.count(4096, "sky time");
    for (uint32_t i = 0; i < times; ++i) {
      SkyTime time;
      for (uint32_t& v : time) v = r.u32();
      r.skip(4);
      alignTo4(r);
      if (g == 0) region.skyTimes.push_back(time);
    }
    const uint32_t replacements = r.count(4096, "sky replace");
    for (uint32_t i = 0; i < replacements; ++i) {
      r.skip(24);
      alignTo4(r);
    }
  }
}

}  // namespace

void readAlphaMaps(DatReader& r, AlphaMapList& list) {
  const uint32_t count = r.count(4096, "alpha map");
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t first = r.u32();
    list.emplace_back(first, r.u32());
  }
}

Region readRegion(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  Region region;
  region.id = r.u32();
  r.skip(8);
  region.name = r.paddedString();
  r.skip(8);
  region.landConstant = r.f32();
  r.skip(20);
  region.heights.resize(256);
  for (float& h : region.heights) h = r.f32();
  r.skip(20);
  (void)r.paddedString();

  const uint32_t timesOfDay = r.count(1024, "time of day");
  for (uint32_t i = 0; i < timesOfDay; ++i) {
    r.skip(8);
    (void)r.paddedString();
  }
  const uint32_t weekdays = r.count(1024, "weekday");
  for (uint32_t i = 0; i < weekdays; ++i) (void)r.paddedString();
  const uint32_t seasons = r.count(1024, "season");
  for (uint32_t i = 0; i < seasons; ++i) {
    r.skip(4);
    (void)r.paddedString();
  }

  const uint32_t mask = r.u32();
  if (mask & 0x10) readSky(r, region);
  if (mask & 0x01) {
    const uint32_t sounds = r.count(4096, "sound stb");
    for (uint32_t i = 0; i < sounds; ++i) {
      r.skip(4);
      const uint32_t m = r.count(4096, "ambient sound");
      r.skip(uint64_t{m} * 20);
    }
  }
  if (mask & 0x02) {
    const uint32_t scenes = r.count(4096, "scene type");
    for (uint32_t i = 0; i < scenes; ++i) {
      r.skip(4);
      region.sceneTypes.push_back(readU32List(r));
    }
  }

  const uint32_t terrainTypes = r.count(256, "terrain type");
  region.terrainTypes.reserve(terrainTypes);
  for (uint32_t i = 0; i < terrainTypes; ++i) {
    TerrainType type;
    type.name = r.paddedString();
    type.value = r.u32();
    type.sceneTypeIndices = readU32List(r);
    region.terrainTypes.push_back(std::move(type));
  }
  if (r.u32() != 0) throw DatError("unsupported land surface type");
  region.landSurfaceWord = r.u32();
  for (AlphaMapList& list : region.alphaMaps) readAlphaMaps(r, list);

  const uint32_t textures = r.count(256, "terrain texture");
  region.terrainTextures.reserve(textures);
  for (uint32_t i = 0; i < textures; ++i) {
    TerrainTexture t;
    t.terrainType = r.u32();
    t.textureId = r.u32();
    t.value2 = r.u32();
    r.skip(24);
    t.value3 = r.u32();
    t.value4 = r.u32();
    region.terrainTextures.push_back(t);
  }
  if (mask & 0x200) r.require(24);
  return region;
}

}  // namespace ve
