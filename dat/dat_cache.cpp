// Where each kind of record is looked up:
//   records (GfxObj, Setup, Animation, MotionTable, Surface, SurfaceTexture, Palette, palette set):
//       portal, else local
//   a SurfaceTexture's RenderSurface choice: the first listed id the portal holds, else the first
//       the local archive holds, else the first highres holds (else the last id; none gives 0)
//   RenderSurface bytes: highres, else portal, else local
// Failure texts are kept under the id the caller asked for.
#include "dat/dat_cache.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "dat/dat_set.hpp"

namespace ve {
namespace {

// A null archive reads as absent, so callers can chain fallbacks over archives that may not be
// loaded.
std::optional<std::vector<uint8_t>> readFrom(const DatFile* file, uint32_t id) {
  if (!file) return std::nullopt;
  return file->read(id);
}

// An archive that is not loaded holds nothing.
bool holds(const DatFile* file, uint32_t id) { return file && file->contains(id); }

}  // namespace

// Eight upper-case hex digits, zero padded: 0x0E000002 gives "0E000002". The ninth byte is the
// terminator snprintf writes.
std::string hex8(uint32_t id) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", id);
  return text;
}

DatCache::DatCache(const DatSet* set) : set_(set) {}

// Reads the portal first, then the local archive, and parses with the given reader. The result is
// cached under the id even when it is null, so a missing or unparsable id is read only once and
// later calls return null at once. errors_ keeps "not found" or the exception text under the same
// id.
template <class Record, class Parse>
std::shared_ptr<const Record> DatCache::cachedGet(std::unordered_map<uint32_t, std::shared_ptr<const Record>>& map,
                                                  uint32_t id, Parse parse) {
  if (const auto it = map.find(id); it != map.end()) return it->second;
  std::shared_ptr<const Record> record;
  try {
    auto bytes = readFrom(set_ ? set_->portal.get() : nullptr, id);
    if (!bytes) bytes = readFrom(set_ ? set_->local.get() : nullptr, id);
    if (bytes) {
      record = std::make_shared<const Record>(parse(std::span<const uint8_t>(*bytes)));
    } else {
      errors_[id] = "not found";
    }
  } catch (const std::exception& e) {
    record = nullptr;
    errors_[id] = e.what();
  }
  // Caching the null result as well means a failure is never retried.
  map.emplace(id, record);
  return record;
}

// Each typed getter shares cachedGet, with its own map and parser.
std::shared_ptr<const GfxObj> DatCache::gfxObj(uint32_t id) { return cachedGet(gfxObjs_, id, readGfxObj); }
std::shared_ptr<const Setup> DatCache::setup(uint32_t id) { return cachedGet(setups_, id, readSetup); }
std::shared_ptr<const Animation> DatCache::animation(uint32_t id) {
  return cachedGet(animations_, id, readAnimation);
}
std::shared_ptr<const MotionTable> DatCache::motionTable(uint32_t id) {
  return cachedGet(motionTables_, id, readMotionTable);
}
std::shared_ptr<const Surface> DatCache::surface(uint32_t id) { return cachedGet(surfaces_, id, readSurface); }
std::shared_ptr<const SurfaceTexture> DatCache::surfaceTexture(uint32_t id) {
  return cachedGet(surfaceTextures_, id, readSurfaceTexture);
}
std::shared_ptr<const Palette> DatCache::palette(uint32_t id) { return cachedGet(palettes_, id, readPalette); }

// Not cached: the set is read again on every call. A missing or unreadable set gives an empty list
// and, unlike cachedGet, records no error.
std::vector<uint32_t> DatCache::paletteSet(uint32_t id) const {
  try {
    auto bytes = readFrom(set_ ? set_->portal.get() : nullptr, id);
    if (!bytes) bytes = readFrom(set_ ? set_->local.get() : nullptr, id);
    if (bytes) return readPaletteSet(*bytes);
  } catch (const std::exception&) {
  }
  return {};
}

// Equal colour arrays share one id with a hold count. Each call needs a matching releasePalette.
// Adding the same colours twice returns the same id with holds 2. One release keeps it, and the
// second removes it.
uint32_t DatCache::addPalette(Palette palette) {
  // Previewing many looks adds the same colours again and again; they share one id.
  if (const auto it = addedPaletteIds_.find(palette.colours); it != addedPaletteIds_.end()) {
    ++addedPalettes_[it->second].holds;
    return it->second;
  }
  const uint32_t id = nextPaletteId_++;
  palette.id = id;
  // The stored iterator lets releasePalette erase the colour entry without building the key again.
  const auto colours = addedPaletteIds_.emplace(palette.colours, id).first;
  addedPalettes_[id] = AddedPalette{colours, 1};
  palettes_[id] = std::make_shared<const Palette>(std::move(palette));
  return id;
}

// Ids that did not come from addPalette are ignored. Only when the last hold goes does it drop
// three things: the variant images that used this id as their palette override, the palette record
// and the colour lookup.
void DatCache::releasePalette(uint32_t id) {
  const auto added = addedPalettes_.find(id);
  if (added == addedPalettes_.end() || --added->second.holds > 0) return;
  // A crowd of looks comes and goes: what one look decoded must go with it.
  std::erase_if(variantImages_, [id](const auto& entry) { return std::get<1>(entry.first) == id; });
  palettes_.erase(id);
  addedPaletteIds_.erase(added->second.colours);
  addedPalettes_.erase(added);
}

// An empty string means no failure was recorded for this id.
std::string DatCache::errorFor(uint32_t id) const {
  const auto it = errors_.find(id);
  return it == errors_.end() ? std::string() : it->second;
}

// Archives are the outer loop and candidates the inner one. With list {A, B}, where A is only in
// highres and B is in the portal, B is chosen. If no archive holds any candidate, the last id is
// used.
uint32_t DatCache::chooseRenderSurface(const SurfaceTexture& texture) const {
  if (texture.renderSurfaces.empty()) return 0;
  if (set_) {
    // Archive by archive: any candidate in the portal beats an earlier one found only in highres.
    for (const DatFile* file : {set_->portal.get(), set_->local.get(), set_->highres.get()}) {
      for (const uint32_t id : texture.renderSurfaces) {
        if (holds(file, id)) return id;
      }
    }
  }
  return texture.renderSurfaces.back();
}

// Tries highres, then portal, then local, and records which one answered in image->source.
// Failures are stored under errorKey with the RenderSurface prefix and return null. This method
// caches nothing itself; its callers do.
std::shared_ptr<TextureImage> DatCache::renderSurfaceImage(uint32_t renderSurfaceId, uint32_t paletteOverride,
                                                           bool clip, float translucency, uint32_t errorKey) {
  const std::string prefix = "RenderSurface " + hex8(renderSurfaceId);
  auto image = std::make_shared<TextureImage>();
  RenderSurface surface;
  try {
    std::optional<std::vector<uint8_t>> bytes;
    if (set_) {
      const std::pair<const DatFile*, const char*> sources[] = {
          {set_->highres.get(), "highres"}, {set_->portal.get(), "portal"}, {set_->local.get(), "local"}};
      for (const auto& [file, name] : sources) {
        bytes = readFrom(file, renderSurfaceId);
        if (bytes) {
          image->source = name;
          break;
        }
      }
    }
    if (!bytes) {
      errors_[errorKey] = prefix + " not found";
      return nullptr;
    }
    DatReader r(*bytes);
    surface = readRenderSurface(r);
  } catch (const std::exception& e) {
    errors_[errorKey] = prefix + ": " + e.what();
    return nullptr;
  }
  image->renderSurfaceId = renderSurfaceId;
  image->format = surface.format;
  image->width = static_cast<uint32_t>(surface.width);
  image->height = static_cast<uint32_t>(surface.height);

  std::shared_ptr<const Palette> colours;
  if (isIndexedFormat(surface.format)) {
    // An override of 0 means the surface's own palette is used.
    image->paletteId = paletteOverride ? paletteOverride : surface.paletteId;
    // This may find a palette added through addPalette, since those share palettes_. A missing
    // palette leaves colours null, and decodeToRgba then decides whether decoding can go on.
    colours = palette(image->paletteId);
  }
  std::string reason;
  bool decoded = false;
  try {
    decoded = decodeToRgba(surface, colours ? &colours->colours : nullptr, clip, image->rgba, reason);
  } catch (const std::exception& e) {  // only an allocation failure can get here
    reason = e.what();
  }
  if (!decoded) {
    errors_[errorKey] = prefix + ": " + reason;
    return nullptr;
  }
  // Alpha is scaled by 1 - translucency: 0.25 gives factor 0.75, so alpha 200 becomes 150.
  // Translucency above 1 clamps the factor to 0. A NaN fails the comparison and leaves alpha
  // untouched.
  if (translucency > 0.0f) {
    const float factor = std::clamp(1.0f - translucency, 0.0f, 1.0f);
    auto& pixels = image->rgba.pixels;
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = static_cast<uint8_t>(pixels[i] * factor);
    image->rgba.hasAlpha = true;
  }
  return image;
}

// Cached per surface id, null results included. A textured surface decodes its chosen
// RenderSurface. Any other surface becomes a 1x1 swatch.
std::shared_ptr<TextureImage> DatCache::surfaceImage(uint32_t surfaceId) {
  if (const auto it = surfaceImages_.find(surfaceId); it != surfaceImages_.end()) return it->second;
  std::shared_ptr<TextureImage> result;
  if (const auto s = surface(surfaceId)) {
    if (s->textured()) {
      if (const auto texture = surfaceTexture(s->textureId)) {
        result = renderSurfaceImage(chooseRenderSurface(*texture), s->paletteId, s->clipped(), s->translucency,
                                    surfaceId);
      } else {
        // The texture's own failure text is chained here, so the surface's entry explains why it
        // failed.
        errors_[surfaceId] = "SurfaceTexture " + hex8(s->textureId) + ": " + errorFor(s->textureId);
      }
    } else {
      // A NaN translucency counts as none.
      const float c = s->translucency > 0.0f ? std::min(s->translucency, 1.0f) : 0.0f;
      result = std::make_shared<TextureImage>();
      result->source = "swatch";
      result->rgba.width = 1;
      result->rgba.height = 1;
      // Red, green and blue come from bits 16-23, 8-15 and 0-7 of colour. For 0x336699 at
      // translucency 0.5, the pixel is {0x33, 0x66, 0x99, 127}, because 127.5 truncates.
      result->rgba.pixels = {static_cast<uint8_t>(s->colour >> 16), static_cast<uint8_t>(s->colour >> 8),
                             static_cast<uint8_t>(s->colour), static_cast<uint8_t>(255.0f - 255.0f * c)};
      result->rgba.hasAlpha = c > 0.0f;
    }
  }
  surfaceImages_.emplace(surfaceId, result);
  return result;
}

std::shared_ptr<TextureImage> DatCache::surfaceImageVariant(uint32_t surfaceId, uint32_t paletteOverride,
                                                            uint32_t textureOverride) {
  // With no overrides, this is the plain cached image.
  if (!paletteOverride && !textureOverride) return surfaceImage(surfaceId);
  // The palette override sits in the second slot of the key, which is what releasePalette matches
  // on.
  const auto key = std::make_tuple(surfaceId, paletteOverride, textureOverride);
  if (const auto it = variantImages_.find(key); it != variantImages_.end()) return it->second;
  std::shared_ptr<TextureImage> result;
  const auto s = surface(surfaceId);
  if (s && s->textured()) {
    const uint32_t textureId = textureOverride ? textureOverride : s->textureId;
    // A missing texture caches a null variant. No error is written under surfaceId here; the
    // texture's failure sits under its own id.
    if (const auto texture = surfaceTexture(textureId)) {
      result = renderSurfaceImage(chooseRenderSurface(*texture), paletteOverride ? paletteOverride : s->paletteId,
                                  s->clipped(), s->translucency, surfaceId);
    }
  } else {
    // A missing or untextured surface ignores both overrides and shares the plain image.
    result = surfaceImage(surfaceId);
  }
  variantImages_.emplace(key, result);
  return result;
}

// Dispatches on the top byte of the id. 0x05 is read as a SurfaceTexture, 0x08 as a Surface, and
// any other value is decoded directly as a RenderSurface id. Every result is cached, null
// included.
std::shared_ptr<TextureImage> DatCache::image(uint32_t id) {
  if (const auto it = images_.find(id); it != images_.end()) return it->second;
  std::shared_ptr<TextureImage> result;
  switch (id >> 24) {
    case 0x05:
      if (const auto texture = surfaceTexture(id)) {
        result = renderSurfaceImage(chooseRenderSurface(*texture), 0, false, 0.0f, id);
      }
      break;
    case 0x08:
      result = surfaceImage(id);
      break;
    default:
      result = renderSurfaceImage(id, 0, false, 0.0f, id);
      break;
  }
  images_.emplace(id, result);
  return result;
}

}  // namespace ve
