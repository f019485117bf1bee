// Counts are one byte unless marked; packed = DatReader::packedU32.
//
// Master property list (0x39000001):
//   12 + 1 skipped; packed n x (u32 id, u8 length, name)           first name of an id kept
//   1 skipped; packed n x (4 skipped, u32 id, u32 type (low byte; last kept), 16 skipped,
//     u8 has default -> 12 (type 5) / 1 (type 1) / 4 skipped, u8 flag -> u32 skipped, u8 flag -> u32 skipped,
//     4 + 13 skipped, u8 n, 8n skipped)
// Layout (0x21xxxxxx): u32 id, u32 width, u32 height, 1 skipped, count x (u32 key, element at depth 0)
// Element (depth <= 32): state (base), u32 orderWord, u32 elementId, type, baseElementId, baseLayoutId,
//   defaultState; u32 x / y / width / height / word5 for base flags 0x2 / 0x4 / 0x8 / 0x10 / 0x20;
//   u32 left, top, right, bottom edge; count x (4 skipped, state); count x (u32 key, element depth + 1)
// State: u32 stateId, 1 skipped, u32 flags, 1 skipped, count x (4 skipped, property at nesting 0),
//   count x media
// Property (nesting <= 16): u32 id, payload by the master type:
//   1: u8 | 2 6 9 10 12 15: u32 | 3 16: 8 skipped | 4: f32 | 5: 12 skipped | 7: nothing
//   8: 1 skipped, u32, 4 + 3 skipped | 17: u32 n, n x property | 18: 1 skipped, u8 n, n x (4 skipped, property)
// Media: u32 type, 4 skipped, then 1: u8 n, n + 1 skipped | 2: u32 value | 3: 4 skipped, u32 value2,
//   u32 n, n x u32 values | 4: u32 value, 8 skipped | 5: u32 value, u32 value2 | 6 7 8 10: 8 skipped |
//   9: u32 value, 4 skipped | 11: 12 skipped | others: nothing
#include "dat/ui_layout.hpp"

#include "dat/dat_error.hpp"
#include "dat/record_reading.hpp"

namespace ve {
namespace {

const UiElementDesc* findIn(const std::vector<UiElementDesc>& elements, uint32_t id) {
  for (const UiElementDesc& e : elements) {
    if (const UiElementDesc* found = e.find(id)) return found;
  }
  return nullptr;
}

// Shortest stored forms, for bounding reservations. Lists that nest (array members, child
// elements) reserve nothing ahead: each level would claim the same remaining bytes again, so a
// deep nest multiplied the record's size.
constexpr uint64_t kMinStateBytes = 4 + 10 + 2;
constexpr uint64_t kMinMediaBytes = 8;
constexpr uint64_t kMinElementBytes = 4 + kMinStateBytes + 24 + 16 + 2;

}  // namespace

const UiElementDesc* UiElementDesc::find(uint32_t id) const {
  if (elementId == id) return this;
  return findIn(children, id);
}

const UiElementDesc* UiLayoutDesc::find(uint32_t id) const { return findIn(elements, id); }

MasterPropertyTable readMasterProperty(DatReader& r) {
  MasterPropertyTable table;
  r.skip(12 + 1);
  const uint32_t names = r.packedU32();
  for (uint32_t i = 0; i < names; ++i) {
    const uint32_t id = r.u32();
    const uint8_t length = r.u8();
    r.require(length);
    std::string name(reinterpret_cast<const char*>(r.data + r.pos), length);
    r.pos += length;
    table.names.emplace(id, std::move(name));  // keeps the first
  }
  r.skip(1);
  const uint32_t descriptions = r.packedU32();
  for (uint32_t i = 0; i < descriptions; ++i) {
    r.skip(4);
    const uint32_t id = r.u32();
    const auto type = static_cast<uint8_t>(r.u32());
    table.types[id] = type;
    r.skip(16);
    if (r.u8()) r.skip(type == 5 ? 12 : type == 1 ? 1 : 4);
    if (r.u8()) r.skip(4);
    if (r.u8()) r.skip(4);
    r.skip(4 + 13);
    const uint8_t n = r.u8();
    r.skip(uint64_t{n} * 8);
  }
  return table;
}

UiProperty readUiProperty(DatReader& r, const MasterPropertyTable& master, uint32_t nesting) {
  if (nesting > 16) throw DatError("property nesting too deep");
  UiProperty p;
  p.id = r.u32();
  const auto known = master.types.find(p.id);
  if (known == master.types.end()) throw DatError("unknown ui property " + std::to_string(p.id));
  p.type = known->second;
  auto addMember = [&p](UiProperty member) {
    if (member.items.empty()) {
      p.items.push_back({member.type, member.value});
    } else {
      p.items.insert(p.items.end(), member.items.begin(), member.items.end());
    }
  };
  switch (p.type) {
    case 1: p.value = r.u8(); break;
    case 2: case 6: case 9: case 10: case 12: case 15: p.value = static_cast<int32_t>(r.u32()); break;
    case 3: case 16: r.skip(8); break;
    case 4: p.floatValue = r.f32(); break;
    case 5: r.skip(12); break;
    case 7: break;
    case 8:
      r.skip(1);
      p.value = static_cast<int32_t>(r.u32());
      r.skip(4 + 3);
      break;
    case 17: {
      const uint32_t count = r.u32();
      for (uint32_t i = 0; i < count; ++i) addMember(readUiProperty(r, master, nesting + 1));
      p.value = static_cast<int32_t>(count);
      break;
    }
    case 18: {
      r.skip(1);
      const uint8_t count = r.u8();
      for (uint8_t i = 0; i < count; ++i) {
        r.skip(4);
        addMember(readUiProperty(r, master, nesting + 1));
      }
      p.value = count;
      break;
    }
    default:
      throw DatError("unsupported ui property type " + std::to_string(p.type));
  }
  return p;
}

UiMediaDesc readUiMedia(DatReader& r) {
  UiMediaDesc m;
  m.type = r.u32();
  r.skip(4);
  switch (m.type) {
    case 1: {
      const uint8_t length = r.u8();
      r.skip(uint64_t{length} + 1);
      break;
    }
    case 2: m.value = r.u32(); break;
    case 3: {
      r.skip(4);
      m.value2 = r.u32();
      const uint32_t count = r.u32();
      reserveFor(m.values, r, count, 4);
      for (uint32_t i = 0; i < count; ++i) m.values.push_back(r.u32());
      if (!m.values.empty()) m.value = m.values.front();
      break;
    }
    case 4:
      m.value = r.u32();
      r.skip(8);
      break;
    case 5:
      m.value = r.u32();
      m.value2 = r.u32();
      break;
    case 6: case 7: case 8: case 10: r.skip(8); break;
    case 9:
      m.value = r.u32();
      r.skip(4);
      break;
    case 11: r.skip(12); break;
    default: break;
  }
  return m;
}

UiStateDesc readUiStateDesc(DatReader& r, const MasterPropertyTable& master) {
  UiStateDesc s;
  s.stateId = r.u32();
  r.skip(1);
  s.flags = r.u32();
  r.skip(1);
  const uint8_t properties = r.u8();
  s.properties.reserve(properties);
  for (uint8_t i = 0; i < properties; ++i) {
    r.skip(4);
    s.properties.push_back(readUiProperty(r, master, 0));
  }
  const uint8_t media = r.u8();
  reserveFor(s.media, r, media, kMinMediaBytes);
  for (uint8_t i = 0; i < media; ++i) s.media.push_back(readUiMedia(r));
  return s;
}

UiElementDesc readUiElement(DatReader& r, const MasterPropertyTable& master, uint32_t depth) {
  if (depth > 32) throw DatError("element nesting too deep");
  UiElementDesc e;
  e.baseState = readUiStateDesc(r, master);
  e.orderWord = r.u32();
  e.elementId = r.u32();
  e.type = r.u32();
  e.baseElementId = r.u32();
  e.baseLayoutId = r.u32();
  e.defaultState = r.u32();
  const uint32_t flags = e.baseState.flags;
  if (flags & 0x2) e.x = static_cast<int32_t>(r.u32());
  if (flags & 0x4) e.y = static_cast<int32_t>(r.u32());
  if (flags & 0x8) e.width = static_cast<int32_t>(r.u32());
  if (flags & 0x10) e.height = static_cast<int32_t>(r.u32());
  if (flags & 0x20) e.optionalWord5 = r.u32();
  e.leftEdge = r.u32();
  e.topEdge = r.u32();
  e.rightEdge = r.u32();
  e.bottomEdge = r.u32();
  const uint8_t states = r.u8();
  reserveFor(e.states, r, states, kMinStateBytes);
  for (uint8_t i = 0; i < states; ++i) {
    r.skip(4);
    e.states.push_back(readUiStateDesc(r, master));
  }
  const uint8_t children = r.u8();
  for (uint8_t i = 0; i < children; ++i) {
    const uint32_t key = r.u32();
    UiElementDesc child = readUiElement(r, master, depth + 1);
    child.key = key;
    e.children.push_back(std::move(child));
  }
  return e;
}

UiLayoutDesc readUiLayout(DatReader& r, const MasterPropertyTable& master) {
  UiLayoutDesc layout;
  layout.id = r.u32();
  layout.width = r.u32();
  layout.height = r.u32();
  r.skip(1);
  const uint8_t count = r.u8();
  reserveFor(layout.elements, r, count, kMinElementBytes);
  for (uint8_t i = 0; i < count; ++i) {
    const uint32_t key = r.u32();
    UiElementDesc element = readUiElement(r, master, 0);
    element.key = key;
    layout.elements.push_back(std::move(element));
  }
  return layout;
}

}  // namespace ve
