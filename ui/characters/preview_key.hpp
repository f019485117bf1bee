#pragma once
// The character preview's cache key of a Setup and a look, and the merge of one look description
// of the character-generation tables into the overrides the model baker applies.
#include <cstdint>
#include <string>

#include "dat/char_gen.hpp"
#include "gamedata/character_record.hpp"
#include "render/model_overrides.hpp"

namespace ve {

// Shades into 0..1 (NaN as 0.5): a look from outside cannot index palettes out of range.
Appearance clampedAppearance(const Appearance& appearance);
// Shades are clamped as above and quantised: skin and hair to 1/50, clothing to 1/20.
std::string appearanceKey(uint32_t setupId, const Appearance& appearance);
// Later part and texture changes replace earlier ones.
void buildPartMap(ModelOverrides& overrides, const LookDesc& look);

}  // namespace ve
