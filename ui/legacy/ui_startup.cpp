/*
 * Sets up Dear ImGui for the legacy UI. loadUiFonts fills the context's fonts once at start-up.
 * applyUiScale and displayHasArea run each frame before Dear ImGui's new frame.
 */
#include "ui/legacy/ui_startup.hpp"

#include "ui/kit/dat_fonts.hpp"
#include "ui/legacy/legacy_style.hpp"

namespace ve {

bool loadUiFonts(UiContext& ui, DatCache& cache) {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  ui.bodyFont = loadDatFont(atlas, cache, legacyfont::kBody, ui.bodySize, true);
  ui.smallFont = loadDatFont(atlas, cache, legacyfont::kSmall, ui.smallSize, true);
  ui.titleFont = loadDatFont(atlas, cache, legacyfont::kTitle, ui.titleSize, true);
  ui.plainFont = loadDatFont(atlas, cache, legacyfont::kBody, ui.bodySize, false);
  // Only body, small and title decide the flag. The plain font reuses the body font's id and size,
  // with the last argument false.
  const bool datFonts = ui.bodyFont && ui.smallFont && ui.titleFont;
  if (!datFonts) {
    // A single default font fills every slot that failed, including plain, whenever any of the
    // first three failed.
    ImFont* fallback = atlas->AddFontDefault();
    for (ImFont** slot : {&ui.bodyFont, &ui.smallFont, &ui.titleFont, &ui.plainFont}) {
      if (!*slot) *slot = fallback;
    }
  }
  io.FontDefault = ui.bodyFont;
  ImGui::GetStyle().FontSizeBase = ui.bodySize;
  return datFonts;
}

void applyUiScale(UiContext& ui) {
  // The display height is what the new frame makes the main viewport's height.
  ui.scale = ImGui::GetIO().DisplaySize.y / kDesignHeight;
  ImGuiStyle& style = ImGui::GetStyle();
  style.FontSizeBase = 16.0f;
  style.FontScaleMain = ui.scale;
}

bool displayHasArea() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  return display.x >= 1.0f && display.y >= 1.0f;
}

}  // namespace ve
