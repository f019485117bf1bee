/*
 * Works out the swatch colours of one appearance-page row by averaging palette spans, and memoises
 * each row in a caller-owned map. Hair choices are palette sets resolved at shade 0.5, eye choices
 * are palettes, and garment rows read the chosen garment's clothing table once per clothing colour
 * key. swatchColors builds the key, and computeRow runs only on a miss.
 */
#include "ui/characters/swatch_colors.hpp"

#include "dat/dat_cache.hpp"

namespace ve {
namespace {

// Hair colours average the palette's hair span, eye colours its eye span.
constexpr uint32_t kHairStart = 192;
constexpr uint32_t kEyeStart = 256;
constexpr uint32_t kSpanCount = 64;

// A palette that cannot be loaded gives 0, the same value as an empty span.
uint32_t paletteAverage(DatCache& cache, uint32_t paletteId, uint32_t start, uint32_t count) {
  const auto palette = cache.palette(paletteId);
  return palette ? averageColor(*palette, start, count) : 0;
}

// Parts other than 2, 3 and 4 fall through to footwear.
const std::vector<GearOption>* garmentList(const SexCG& sexCG, int32_t part) {
  switch (part) {
    case 2: return &sexCG.headgear;
    case 3: return &sexCG.shirts;
    case 4: return &sexCG.pants;
    default: return &sexCG.footwear;
  }
}

int32_t garmentChoice(const Appearance& a, int32_t part) {
  switch (part) {
    case 2: return a.headgear;
    case 3: return a.shirt;
    case 4: return a.pants;
    default: return a.footwear;
  }
}

std::vector<uint32_t> computeRow(DatCache& cache, const ClothingTableLookup& clothing, const SexCG& sexCG,
                                 int32_t part, const Appearance& appearance) {
  std::vector<uint32_t> row;
  if (part == 0) {
    for (const uint32_t setId : sexCG.hairColors) {
      row.push_back(paletteAverage(cache, pickByShade(cache.paletteSet(setId), 0.5f), kHairStart, kSpanCount));
    }
  } else if (part == 1) {
    for (const uint32_t paletteId : sexCG.eyeColors) row.push_back(paletteAverage(cache, paletteId, kEyeStart, kSpanCount));
  } else if (part >= 2 && part <= 5) {
    const std::vector<GearOption>& list = *garmentList(sexCG, part);
    const int32_t choice = garmentChoice(appearance, part);
    const ClothingTable* table = nullptr;
    // An out-of-range garment choice or an empty lookup leaves table null, so the row still has
    // one 0 per clothing colour and keeps its length.
    if (choice >= 0 && static_cast<size_t>(choice) < list.size() && clothing) {
      table = clothing(list[static_cast<size_t>(choice)].clothingTableId);
    }
    for (const uint32_t colourKey : sexCG.clothingColors) {
      uint32_t colour = 0;
      if (table) {
        const auto effects = table->paletteEffects.find(colourKey);
        // Only the first effect and its first range are used; the range's first is the start index
        // and its second the count.
        if (effects != table->paletteEffects.end() && !effects->second.empty() &&
            !effects->second.front().ranges.empty()) {
          const PaletteEffect& effect = effects->second.front();
          const uint32_t paletteId = pickByShade(cache.paletteSet(effect.paletteSet), 0.5f);
          colour = paletteAverage(cache, paletteId, effect.ranges.front().first, effect.ranges.front().second);
        }
      }
      row.push_back(colour);
    }
  }
  return row;
}

}  // namespace

uint32_t averageColor(const Palette& palette, uint32_t start, uint32_t count) {
  uint64_t red = 0, green = 0, blue = 0, n = 0;
  // The end is formed in 64 bits so a large start plus count cannot wrap: start 250, count 10 on a
  // 256-entry palette averages entries 250 to 255, with n = 6.
  const uint64_t end = uint64_t(start) + count;
  for (uint64_t i = start; i < end && i < palette.colours.size(); ++i) {
    const uint32_t argb = palette.colours[i];
    red += (argb >> 16) & 0xFF;
    green += (argb >> 8) & 0xFF;
    blue += argb & 0xFF;
    ++n;
  }
  if (n == 0) return 0;
  return 0xFF000000u | uint32_t(blue / n) << 16 | uint32_t(green / n) << 8 | uint32_t(red / n);
}

std::string swatchKey(const SexCG& sexCG, int32_t part, const Appearance& appearance) {
  // Hair and eye rows use choice 0, so their key changes only with Setup and base palette, and one
  // cached row serves every look.
  const int32_t choice = part >= 2 ? garmentChoice(appearance, part) : 0;
  return std::to_string(sexCG.setupId) + ":" + std::to_string(sexCG.basePaletteId) + ":" + std::to_string(part) +
         ":" + std::to_string(choice);
}

std::vector<uint32_t> swatchColors(SwatchRowCache& rows, DatCache& cache, const ClothingTableLookup& clothing,
                                   const SexCG& sexCG, int32_t part, const Appearance& appearance) {
  const std::string key = swatchKey(sexCG, part, appearance);
  const auto hit = rows.find(key);
  if (hit != rows.end()) return hit->second;
  return rows.emplace(key, computeRow(cache, clothing, sexCG, part, appearance)).first->second;
}

}  // namespace ve
