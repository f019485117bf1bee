#pragma once
// The frame every legacy 800x600 screen opens with (a full-window black ImGui window) and the
// text drawing those screens use in the legacy fonts at the layout's scale. A layout point
// (x, y) is drawn at origin + (x, y) x scale.
#include <imgui.h>

#include <cstdint>
#include <string>

namespace ve {

struct CharScreenData;
struct UiScreenState;

struct LegacyTextContext {
  const CharScreenData* data = nullptr;
  ImDrawList* drawList = nullptr;
  const UiScreenState* screen = nullptr;
};

// Opens the screen window for this frame; the caller ends it with ImGui::End.
void beginLegacyScreen(const char* windowName);
// Scale min(width / 800, height / 600) and the origin centring 800x600 in the viewport.
void legacyScreenFit(ImVec2 viewportPos, ImVec2 viewportSize, float& scale, float& originX, float& originY);

// Font choice: the painter's font of the id, else the context's body font and size, else
// Dear ImGui's current font. The position is rounded down; wrapWidth 0 does not wrap.
void drawLegacyText(const LegacyTextContext& context, uint32_t fontId, ImVec2 pos, ImU32 colour, const char* text,
                    float wrapWidth = 0.0f);
ImVec2 measureLegacyText(const LegacyTextContext& context, uint32_t fontId, const char* text);
// `fitText` in the legacy font: whole characters, "..." when cut.
std::string fitLegacyText(const LegacyTextContext& context, uint32_t fontId, const std::string& text,
                          float width);
// The text's right edge at pos.x.
void drawLegacyTextRight(const LegacyTextContext& context, uint32_t fontId, ImVec2 pos, ImU32 colour, const char* text);

}  // namespace ve
