// MotionTable record (ids 0x09xxxxxx), little-endian:
//
//   0    u32  id
//   4    u32  defaultStyle
//   8    u32  style default count D (<= 1024), then D x (u32 style, u32 substate)
//        motion list: cycles
//        motion list: modifiers
//        u32  link count L (<= 0x10000), then L x (u32 outer key, motion list)
//
//   motion list: u32 count M (<= 0x10000), then M entries:
//        u32 key, u8 anim count A, u8 flags, u8 bits, pad to a multiple of 4 from the record start,
//        A x (u32 animId, i32 lowFrame, i32 highFrame, f32 framerate),
//        bits & 1: 3 f32 velocity, bits & 2: 3 f32 omega
#include "dat/motion_table.hpp"

#include "dat/motion_command_name.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

bool isAttackName(uint16_t command) {
  const std::string name = motionCommandName(command);
  return name.size() >= 6 && name.compare(0, 6, "Attack") == 0;
}

const MotionData* firstAttack(const MotionDataMap& inner) {
  for (const auto& [key, data] : inner) {
    if (!data.anims.empty() && isAttackName(static_cast<uint16_t>(key))) return &data;
  }
  return nullptr;
}

}  // namespace

MotionDataMap readMotionDataMap(DatReader& r) {
  MotionDataMap map;
  const uint32_t count = r.count(0x10000, "motion");
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = r.u32();
    MotionData data;
    const uint8_t animCount = r.u8();
    data.flags = r.u8();
    data.bits = r.u8();
    alignTo4(r);
    data.anims.resize(animCount);
    for (AnimRef& a : data.anims) {
      a.animId = r.u32();
      a.lowFrame = static_cast<int32_t>(r.u32());
      a.highFrame = static_cast<int32_t>(r.u32());
      a.framerate = r.f32();
    }
    if (data.bits & 1) {
      for (float& f : data.velocity) f = r.f32();
    }
    if (data.bits & 2) {
      for (float& f : data.omega) f = r.f32();
    }
    map[key] = std::move(data);
  }
  return map;
}

MotionTable readMotionTable(std::span<const uint8_t> bytes) {
  DatReader r(bytes);
  MotionTable t;
  t.id = r.u32();
  t.defaultStyle = r.u32();
  const uint32_t defaults = r.count(1024, "style default");
  for (uint32_t i = 0; i < defaults; ++i) {
    const uint32_t style = r.u32();
    t.styleDefaults[style] = r.u32();
  }
  t.cycles = readMotionDataMap(r);
  t.modifiers = readMotionDataMap(r);
  const uint32_t links = r.count(0x10000, "link");
  for (uint32_t i = 0; i < links; ++i) {
    const uint32_t outer = r.u32();
    t.links[outer] = readMotionDataMap(r);
  }
  return t;
}

const MotionData* MotionTable::findLink(uint32_t key, uint16_t command) const {
  const auto outer = links.find(key);
  if (outer == links.end()) return nullptr;
  for (const auto& [innerKey, data] : outer->second) {
    if (static_cast<uint16_t>(innerKey) == command && !data.anims.empty()) return &data;
  }
  return nullptr;
}

const MotionData* MotionTable::findAttack(uint32_t key) const {
  if (const auto exact = links.find(key); exact != links.end()) {
    if (const MotionData* found = firstAttack(exact->second)) return found;
  }
  for (const auto& [outerKey, inner] : links) {
    if ((outerKey >> 16) != (key >> 16)) continue;
    if (const MotionData* found = firstAttack(inner)) return found;
  }
  return nullptr;
}

uint32_t MotionTable::resolveSubstate(uint16_t substate) const {
  const uint32_t key = (defaultStyle << 16) | substate;
  if (cycles.contains(key)) return key;
  for (const auto& [cycleKey, data] : cycles) {
    if (static_cast<uint16_t>(cycleKey) == substate && !data.anims.empty()) return cycleKey;
  }
  return 0;
}

}  // namespace ve
