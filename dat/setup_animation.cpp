// PartFrame (28 bytes): 3 f32 origin, 4 f32 quaternion w, x, y, z.
// AnimFrame (P parts): P part frames, u32 hook count (<= 1024), hooks: u32 type (<= 26), u32 param,
//   payload: 0 for 0 4 17; 4 for 1 2 6 14 15 16 18 25; 28 for 3; 16 for 7 9 11 21; 12 for 8 10 20 22 24;
//   8 for 12 19 23; 40 for 13 26; type 5: 2, u16 v, 2 more when v bit 15 (4 or 6 in all)
//
// Animation (0x03xxxxxx):            Setup (0x02xxxxxx):
//   0   id                             id, flags, part count N (<= 512), N x u32 GfxObj ids
//   4   flags                          flags & 1: N x u32 parents;  flags & 2: N x 3 f32 scales
//   8   part count P (<= 512)          two location lists: u32 count (<= 1024), (i32 key, u32 part, frame)
//   12  frame count F (<= 0x10000)     u32 placements K (<= 1024), K x (i32 key, AnimFrame of N parts)
//   16  flags & 1: F x 28 position     u32 C (<= 1024), 20C;  u32 S (<= 1024), 16S
//       F x AnimFrame of P parts       4 f32 height, radius, 2 kept; 2 spheres (4 f32 each)
//                                      u32 L (<= 1024), 48L; 5 u32 ids (3rd: default motion table)
#include "dat/setup_animation.hpp"

#include "dat/dat_error.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

uint32_t hookPayloadBytes(DatReader& r, uint32_t type) {
  switch (type) {
    case 0: case 4: case 17: return 0;
    case 1: case 2: case 6: case 14: case 15: case 16: case 18: case 25: return 4;
    case 3: return 28;
    case 5: {
      r.skip(2);
      const uint16_t v = r.u16();
      return (v & 0x8000) ? 2 : 0;
    }
    case 7: case 9: case 11: case 21: return 16;
    case 8: case 10: case 20: case 22: case 24: return 12;
    case 12: case 19: case 23: return 8;
    default: return 40;  // 13 and 26
  }
}

Sphere readSphere(DatReader& r) {
  Sphere s;
  for (float& f : s.centre) f = r.f32();
  s.radius = r.f32();
  return s;
}

}  // namespace

PartFrame readFrame(DatReader& r) {
  PartFrame f;
  for (float& v : f.origin) v = r.f32();
  for (float& v : f.rotation) v = r.f32();
  return f;
}

AnimFrame readAnimFrame(DatReader& r, uint32_t partCount) {
  AnimFrame frame;
  r.require(uint64_t{partCount} * 28);
  frame.partFrames.resize(partCount);
  for (PartFrame& f : frame.partFrames) f = readFrame(r);
  const uint32_t hookCount = r.count(1024, "hook");
  frame.hooks.reserve(hookCount);
  for (uint32_t i = 0; i < hookCount; ++i) {
    AnimHook hook;
    hook.type = r.u32();
    hook.param = r.u32();
    if (hook.type > 26) throw DatError("unknown animation hook type " + std::to_string(hook.type));
    r.skip(hookPayloadBytes(r, hook.type));
    frame.hooks.push_back(hook);
  }
  return frame;
}

Animation readAnimation(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  Animation a;
  a.id = r.u32();
  a.flags = r.u32();
  a.partCount = r.u32();
  const uint32_t frameCount = r.u32();
  checkCount(a.partCount, 512, "animation part");
  checkCount(frameCount, 0x10000, "animation frame");
  if (a.flags & 1) {
    r.require(uint64_t{frameCount} * 28);
    a.positionFrames.resize(frameCount);
    for (PartFrame& f : a.positionFrames) f = readFrame(r);
  }
  // Every frame takes at least its hook count and its part frames.
  reserveFor(a.frames, r, frameCount, 4 + uint64_t{a.partCount} * 28);
  for (uint32_t i = 0; i < frameCount; ++i) a.frames.push_back(readAnimFrame(r, a.partCount));
  return a;
}

LocationMap readLocationMap(DatReader& r) {
  LocationMap map;
  const uint32_t count = r.count(1024, "location");
  for (uint32_t i = 0; i < count; ++i) {
    const auto key = static_cast<int32_t>(r.u32());
    LocationEntry entry;
    entry.partIndex = r.u32();
    entry.frame = readFrame(r);
    map[key] = entry;
  }
  return map;
}

Setup readSetup(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  Setup s;
  s.id = r.u32();
  s.flags = r.u32();
  const uint32_t partCount = r.count(512, "setup part");
  s.parts.resize(partCount);
  for (uint32_t& p : s.parts) p = r.u32();
  if (s.flags & 1) {
    s.parents.resize(partCount);
    for (uint32_t& p : s.parents) p = r.u32();
  }
  if (s.flags & 2) {
    s.scales.resize(partCount);
    for (auto& scale : s.scales) {
      for (float& f : scale) f = r.f32();
    }
  }
  s.locationsFirst = readLocationMap(r);
  s.locationsSecond = readLocationMap(r);
  const uint32_t placementCount = r.count(1024, "placement");
  for (uint32_t i = 0; i < placementCount; ++i) {
    const auto key = static_cast<int32_t>(r.u32());
    s.placements[key] = readAnimFrame(r, partCount);
  }
  s.cylSphereCount = r.count(1024, "cylsphere");
  r.skip(s.cylSphereCount * 20);
  s.sphereCount = r.count(1024, "sphere");
  r.skip(s.sphereCount * 16);
  s.height = r.f32();
  s.radius = r.f32();
  s.value2 = r.f32();
  s.value3 = r.f32();
  s.sphereA = readSphere(r);
  s.sphereB = readSphere(r);
  s.lightCount = r.count(1024, "light");
  r.skip(s.lightCount * 48);
  s.tableId0 = r.u32();
  s.tableId1 = r.u32();
  s.defaultMotionTable = r.u32();
  s.tableId3 = r.u32();
  s.tableId4 = r.u32();
  return s;
}

}  // namespace ve
