#pragma once
// Pictures for the sample archives: simple patterns drawn in RGBA or as palette indices, and
// their encoding into RenderSurface records of any pixel format the game decodes.
#include <cstdint>
#include <vector>

#include "dat/texture_decoding.hpp"

namespace ve::sample {

// An ARGB colour as the legacy records store it.
using Argb = uint32_t;

Argb argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// A bright, saturated colour; neighbouring indices get clearly different hues.
Argb distinctColour(uint32_t index);
// The colour scaled towards black (factor below 1) or white (above 1).
Argb shade(Argb colour, float factor);

// A pattern of two tones of one colour (tiles with dark seams), the same for every format.
RgbaImage patternImage(int32_t width, int32_t height, Argb colour, uint32_t seed);
// A filled round mark with a darker rim on a transparent ground: icons and sprites.
RgbaImage iconImage(int32_t size, Argb colour, uint32_t seed);

// A soft round glow fading to black at the edges: additive projectile sprites.
RgbaImage glowImage(int32_t size, Argb colour);

// Encodes an RGBA image. Formats: R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5,
// A4R4G4B4, L8, DXT1, DXT5, JPEG. Throws std::invalid_argument for any other.
RenderSurface encodeImage(const RgbaImage& image, uint32_t format);
// An indexed image (P8 when every index is below 256 and wide is false, else INDEX16).
RenderSurface indexedImage(int32_t width, int32_t height, const std::vector<uint16_t>& indices, uint32_t paletteId,
                           bool wide);
// A one-byte grey image (coverage), as the font sheets are stored.
RenderSurface greyImage(int32_t width, int32_t height, const std::vector<uint8_t>& grey);

}  // namespace ve::sample
