/*
 * Fits the legacy 800x600 screens into the main viewport and draws their text. legacyScreenFit
 * computes the uniform scale and the centred origin, beginLegacyScreen opens the black
 * full-viewport window, and UiScreenState::beginFrame refits both each frame. The text helpers
 * choose a font through legacyFont and size it as the font's size times the screen's scale.
 */
#include "ui/legacy/legacy_screen.hpp"

#include <algorithm>
#include <cmath>

#include "ui/legacy/char_screen_data.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {
namespace {

// The painter's font of the id, else the context's body font, else Dear ImGui's current one.
UiPainterFont legacyFont(const LegacyTextContext& context, uint32_t fontId) {
  // A painter font counts only when its font pointer is non-null. With no context data the size
  // falls back to 16.
  const CharScreenData* data = context.data;
  if (data && data->painter) {
    if (const UiPainterFont loaded = data->painter->font(fontId); loaded.font) return loaded;
  }
  if (data && data->ui && data->ui->bodyFont) return {data->ui->bodyFont, data->ui->bodySize};
  return {ImGui::GetFont(), data && data->ui ? data->ui->bodySize : 16.0f};
}

// Without screen state the text is unscaled.
float screenScale(const LegacyTextContext& context) { return context.screen ? context.screen->scale : 1.0f; }

}  // namespace

void legacyScreenFit(ImVec2 viewportPos, ImVec2 viewportSize, float& scale, float& originX, float& originY) {
  // For example, a 1920x1080 viewport gives min(2.4, 1.8) = 1.8, so the 1440x1080 layout sits at x
  // offset 240 and y offset 0.
  scale = std::min(viewportSize.x * 0.00125f, viewportSize.y * 0.0016666667f);
  originX = viewportPos.x + (viewportSize.x - 800.0f * scale) / 2.0f;
  originY = viewportPos.y + (viewportSize.y - 600.0f * scale) / 2.0f;
}

void beginLegacyScreen(const char* windowName) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos, ImGuiCond_Always, ImVec2(0, 0));
  ImGui::SetNextWindowSize(viewport->Size, ImGuiCond_Always);
  // The padding and border overrides are pushed only around Begin, so they shape this window
  // alone; both are popped together below.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(windowName, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar(2);
  // Fills the viewport in opaque black beneath everything the screen draws later.
  ImGui::GetWindowDrawList()->AddRectFilled(
      viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y), 0xFF000000);
}

// Rebuilds the state from defaults so every per-frame field resets. Only `visualStates` is carried
// over, moved out of `*this` before the assignment. The default font comes from the context when
// it has one.
void UiScreenState::beginFrame(const CharScreenData& data) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  UiScreenState fresh;
  legacyScreenFit(viewport->Pos, viewport->Size, fresh.scale, fresh.originX, fresh.originY);
  fresh.visualStates = std::move(visualStates);
  if (data.ui) {
    fresh.defaultFont = data.ui->bodyFont;
    fresh.defaultSize = data.ui->bodySize;
  }
  *this = std::move(fresh);
}

void drawLegacyText(const LegacyTextContext& context, uint32_t fontId, ImVec2 pos, ImU32 colour, const char* text,
                    float wrapWidth) {
  // With no draw list or no text, nothing is drawn.
  if (!context.drawList || !text) return;
  const UiPainterFont font = legacyFont(context, fontId);
  context.drawList->AddText(font.font, font.size * screenScale(context), ImVec2(std::floor(pos.x), std::floor(pos.y)),
                            colour, text, nullptr, wrapWidth);
}

ImVec2 measureLegacyText(const LegacyTextContext& context, uint32_t fontId, const char* text) {
  const UiPainterFont font = legacyFont(context, fontId);
  return measureText(font.font, font.size * screenScale(context), text);
}

std::string fitLegacyText(const LegacyTextContext& context, uint32_t fontId, const std::string& text,
                          float width) {
  const UiPainterFont font = legacyFont(context, fontId);
  return fitText(font.font, font.size * screenScale(context), text, width);
}

void drawLegacyTextRight(const LegacyTextContext& context, uint32_t fontId, ImVec2 pos, ImU32 colour,
                         const char* text) {
  // Measures with the same font choice and then shifts left by the width; this text never wraps.
  const ImVec2 extent = measureLegacyText(context, fontId, text);
  drawLegacyText(context, fontId, ImVec2(pos.x - extent.x, pos.y), colour, text, 0.0f);
}

}  // namespace ve
