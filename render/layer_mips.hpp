#pragma once
// The texture layers of a model as one upload: every layer with its full mip chain, built on the
// CPU by averaging 2x2 blocks with rounding, layer after layer.
#include <cstdint>
#include <span>
#include <vector>

#include "dat/texture_decoding.hpp"

namespace ve {

// Bytes of all mips of one RGBA8 square layer of side n (a power of two), largest first.
uint32_t mipChainBytes(uint32_t n);

// Appends level k + 1 of an RGBA8 square level k of side n: per channel (a + b + c + d + 2) >> 2.
void appendHalfLevel(std::span<const uint8_t> level, uint32_t n, std::vector<uint8_t>& out);

// Every layer with its chain down to 1x1; a layer of another size is first resampled to n x n.
std::vector<uint8_t> layerMipChains(std::span<const RgbaImage> layers, uint32_t n);

}  // namespace ve
