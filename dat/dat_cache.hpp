#pragma once
// DatCache: parsed legacy records and decoded images by file id, each read once for the program's
// life and shared as immutable records. It never throws: a missing or broken record is a null
// pointer, remembered with a text per id. TextureImage: a decoded RenderSurface or colour swatch.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "dat/gfx_obj.hpp"
#include "dat/motion_table.hpp"
#include "dat/setup_animation.hpp"
#include "dat/surface_records.hpp"
#include "dat/texture_decoding.hpp"

namespace ve {

class DatSet;

struct TextureImage {
  uint32_t renderSurfaceId = 0;  // 0 for a swatch
  uint32_t paletteId = 0;        // indexed formats only
  uint32_t format = 0;           // 0 for a swatch
  uint32_t width = 0;            // as stored in the RenderSurface
  uint32_t height = 0;
  const char* source = "";  // "highres", "portal", "local" or "swatch"
  RgbaImage rgba;           // hasAlpha is also set when a translucency was applied
};

// An id as exactly 8 upper-case hexadecimal digits.
std::string hex8(uint32_t id);

class DatCache {
 public:
  explicit DatCache(const DatSet* set);

  std::shared_ptr<const GfxObj> gfxObj(uint32_t id);
  std::shared_ptr<const Setup> setup(uint32_t id);
  std::shared_ptr<const Animation> animation(uint32_t id);
  std::shared_ptr<const MotionTable> motionTable(uint32_t id);
  std::shared_ptr<const Surface> surface(uint32_t id);
  std::shared_ptr<const SurfaceTexture> surfaceTexture(uint32_t id);
  std::shared_ptr<const Palette> palette(uint32_t id);

  // Palette ids of a palette set; empty when absent or unreadable. Not cached.
  std::vector<uint32_t> paletteSet(uint32_t id) const;
  // Registers colours under a run-time id (0x04F00000 upwards); identical colours reuse their id.
  // Each call holds the id once more.
  uint32_t addPalette(Palette palette);
  // Lets go of one hold of a run-time palette; with the last one the palette and every image
  // decoded with it are dropped (its id is never handed out again). Other ids are left alone.
  void releasePalette(uint32_t id);
  // What the cache holds for run-time palettes: the palettes, and the images decoded with any
  // palette or texture override.
  size_t addedPaletteCount() const { return addedPalettes_.size(); }
  size_t variantImageCount() const { return variantImages_.size(); }

  // By any id: 0x05 SurfaceTexture, 0x08 Surface, else a RenderSurface.
  std::shared_ptr<TextureImage> image(uint32_t id);
  std::shared_ptr<TextureImage> surfaceImage(uint32_t surfaceId);
  // With a palette and/or SurfaceTexture override (0 = none).
  std::shared_ptr<TextureImage> surfaceImageVariant(uint32_t surfaceId, uint32_t paletteOverride,
                                                    uint32_t textureOverride);

  // The failure text of an id, or "".
  std::string errorFor(uint32_t id) const;

  const DatSet* datSet() const { return set_; }

 private:
  template <class Record, class Parse>
  std::shared_ptr<const Record> cachedGet(std::unordered_map<uint32_t, std::shared_ptr<const Record>>& map,
                                          uint32_t id, Parse parse);
  uint32_t chooseRenderSurface(const SurfaceTexture& texture) const;
  std::shared_ptr<TextureImage> renderSurfaceImage(uint32_t renderSurfaceId, uint32_t paletteOverride, bool clip,
                                                   float translucency, uint32_t errorKey);

  const DatSet* set_;
  std::unordered_map<uint32_t, std::shared_ptr<const GfxObj>> gfxObjs_;
  std::unordered_map<uint32_t, std::shared_ptr<const Setup>> setups_;
  std::unordered_map<uint32_t, std::shared_ptr<const Animation>> animations_;
  std::unordered_map<uint32_t, std::shared_ptr<const MotionTable>> motionTables_;
  std::unordered_map<uint32_t, std::shared_ptr<const Surface>> surfaces_;
  std::unordered_map<uint32_t, std::shared_ptr<const SurfaceTexture>> surfaceTextures_;
  std::unordered_map<uint32_t, std::shared_ptr<const Palette>> palettes_;
  // Keyed by the whole (surface, palette override, texture override) triple: no two variants collide.
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::shared_ptr<TextureImage>> variantImages_;
  std::map<std::vector<uint32_t>, uint32_t> addedPaletteIds_;  // colours -> run-time id
  struct AddedPalette {
    std::map<std::vector<uint32_t>, uint32_t>::iterator colours;
    uint32_t holds = 0;
  };
  std::unordered_map<uint32_t, AddedPalette> addedPalettes_;  // by run-time id
  uint32_t nextPaletteId_ = 0x04F00000;
  std::unordered_map<uint32_t, std::shared_ptr<TextureImage>> surfaceImages_;
  std::unordered_map<uint32_t, std::shared_ptr<TextureImage>> images_;
  std::unordered_map<uint32_t, std::string> errors_;
};

}  // namespace ve
