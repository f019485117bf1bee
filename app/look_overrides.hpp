#pragma once
// The two steps every look shares, creatures' and characters': a garment table's part and texture
// swaps for one Setup, and colours of one palette copied over a range of another.
#include <cstdint>
#include <vector>

#include "dat/char_gen.hpp"
#include "render/model_overrides.hpp"

namespace ve {

// The table's part changes and texture pairs for the Setup, later ones replacing earlier ones.
// Parts past 255 are left alone: overrides name parts by a byte.
void applyClothingParts(const ClothingTable& table, uint32_t setupId, ModelOverrides& overrides);

// colours[i] = source[i] for i in [offset, offset + count), stopping at the end of either list.
// Offsets and counts come from 32-bit records; in 64 bits their sum cannot wrap round.
void copyColourRange(std::vector<uint32_t>& colours, const std::vector<uint32_t>& source, uint64_t offset,
                     uint64_t count);

}  // namespace ve
