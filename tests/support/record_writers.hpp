#pragma once
// Writers for every legacy record the game parses, laid out field by field as the record formats
// are documented (see the diagrams at the top of the dat/ parsers). Each returns the record's bytes
// as a fresh image, so alignments count from its first byte. Skipped and unkept fields are zeros.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/font_records.hpp"
#include "dat/gfx_obj.hpp"
#include "dat/motion_table.hpp"
#include "dat/region.hpp"
#include "dat/setup_animation.hpp"
#include "dat/spell_skill_tables.hpp"
#include "dat/surface_records.hpp"
#include "dat/texture_decoding.hpp"
#include "dat/ui_layout.hpp"
#include "tests/support/byte_writer.hpp"

namespace ve::test {

using Bytes = std::vector<uint8_t>;

Bytes renderSurfaceRecord(const RenderSurface& surface);
Bytes surfaceRecord(const Surface& surface);
Bytes surfaceTextureRecord(const SurfaceTexture& texture);
Bytes paletteRecord(const Palette& palette);
Bytes paletteSetRecord(const std::vector<uint32_t>& ids);

// BSP trees written as one LEAF of the matching kind (no physics polygons).
void writeBspLeaf(ByteWriter& w, BspKind kind);
void writePolygon(ByteWriter& w, const GfxPolygon& polygon);
// physicsPolygonCount is written as that many one-corner polygons.
Bytes gfxObjRecord(const GfxObj& obj);
// A GfxObj of one polygon through the corners in order, drawn from its back only, on no surface.
GfxObj onePolygonObj(uint32_t id, const std::vector<std::array<float, 3>>& corners);

void writePartFrame(ByteWriter& w, const PartFrame& frame);
// Hook payloads are zeros of the size each type takes (type 5 without its extra 2 bytes).
void writeAnimFrame(ByteWriter& w, const AnimFrame& frame);
Bytes animationRecord(const Animation& animation);
Bytes setupRecord(const Setup& setup);

void writeMotionList(ByteWriter& w, const MotionDataMap& list);
Bytes motionTableRecord(const MotionTable& table);

Bytes spellTableRecord(const std::vector<SpellTableEntry>& spells);
Bytes skillTableRecord(const std::vector<SkillTableEntry>& skills);

// A packed id of the given type: the id less its type, in 2 bytes when below 0x8000, else 4.
void writePackedId(ByteWriter& w, uint32_t id, uint32_t type);
void writeLookDesc(ByteWriter& w, const LookDesc& look);
Bytes charGenRecord(const std::vector<Heritage>& heritages);
Bytes clothingTableRecord(const ClothingTable& table);

struct RegionExtras {
  uint32_t partMask = 0;  // 0x10 sky, 0x01 sound, 0x02 scene, 0x200 trailer
  uint32_t dayGroups = 1;  // with the sky: every group holds the region's skyTimes
  uint32_t landSurfaceType = 0;
  uint32_t trailerBytes = 24;  // written after the terrain textures
};
Bytes regionRecord(const Region& region, const RegionExtras& extras = {});

Bytes masterPropertyRecord(const std::vector<std::pair<uint32_t, std::string>>& names,
                           const std::vector<std::pair<uint32_t, uint8_t>>& types);
// Properties are written by their own type; arrays (17) and structs (18) from their items, each
// item as a member property whose id is the item's type + 1000.
void writeUiProperty(ByteWriter& w, const UiProperty& property);
void writeUiMedia(ByteWriter& w, const UiMediaDesc& media);
void writeUiState(ByteWriter& w, const UiStateDesc& state);
void writeUiElement(ByteWriter& w, const UiElementDesc& element);
Bytes uiLayoutRecord(const UiLayoutDesc& layout);
// A layout nested as deep as allowed with every level claiming all it can, then `padding` zero
// bytes: elements at depths 0..32 claiming 255 children each (ends in "element nesting too
// deep"), or arrays at nestings 0..16 claiming 0xFFFFFFFF members each (ends in "property nesting
// too deep"; property id 17 must have type 17).
Bytes deepLayoutRecord(bool arrays, size_t padding);

Bytes fontRecord(const DatFont& font);
void writeUtf16(ByteWriter& w, const std::u16string& text);
Bytes stringTableRecord(uint32_t id, uint32_t word4, const std::vector<std::pair<uint32_t, std::u16string>>& entries);

}  // namespace ve::test
