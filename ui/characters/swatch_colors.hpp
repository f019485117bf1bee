#pragma once
// Colour swatches of the appearance page: a representative colour of each palette or palette-set
// choice, the average of a characteristic span of the palette, cached per row by a text key.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/surface_records.hpp"
#include "gamedata/character_record.hpp"

namespace ve {

class DatCache;

// Integer averages of the red, green and blue of palette entries start .. start + count - 1
// (stopping at the palette's end), as 0xFF000000 | blue << 16 | green << 8 | red; 0 when the span
// holds no entry.
uint32_t averageColor(const Palette& palette, uint32_t start, uint32_t count);

using SwatchRowCache = std::unordered_map<std::string, std::vector<uint32_t>>;
// A clothing table by id; null for id 0.
using ClothingTableLookup = std::function<const ClothingTable*(uint32_t)>;

// "setupId:basePalette:part:choice".
std::string swatchKey(const SexCG& sexCG, int32_t part, const Appearance& appearance);

// The swatch row of part 0 hair, 1 eyes, 2 headgear, 3 shirt, 4 pants, 5 footwear; empty for any
// other part. One entry per choice, 0 where the colour is unknown.
std::vector<uint32_t> swatchColors(SwatchRowCache& rows, DatCache& cache, const ClothingTableLookup& clothing,
                                   const SexCG& sexCG, int32_t part, const Appearance& appearance);

}  // namespace ve
