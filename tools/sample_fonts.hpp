#pragma once
// The sample set's bitmap fonts: glyphs rasterised from a TrueType font into a coverage sheet
// and an outline sheet (the glyphs grown by a pixel or two), with the glyph table the UI reads.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/sample_archives.hpp"

namespace ve::sample {

struct FontPlan {
  uint32_t id = 0;
  uint32_t lineHeight = 16;   // ascent plus descent in sheet pixels: the size that draws one to one
  uint32_t sheetId = 0;       // RenderSurface of the glyphs; the outline sheet is the next id
  int32_t outline = 1;        // how far the outline sheet grows the glyphs, in sheet pixels
};

// Printable ASCII and Latin-1. False with error set when the TrueType file cannot be read.
bool addFont(SampleArchives& archives, const std::filesystem::path& ttf, const FontPlan& wanted, std::string& error);

}  // namespace ve::sample
