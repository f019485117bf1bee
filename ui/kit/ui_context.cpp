/*
 * Binds the UI context to the image cache and the renderer, and gives every screen its text
 * helpers and the legacy colour theme. Each text helper uses Dear ImGui's current font when passed
 * a null font, and treats null text as nothing to draw or a zero size. fitText and
 * drawTextCenteredWrapped measure through measureText and place through drawTextAt, so they share
 * its font fallback and its rounding down to whole pixels.
 */
#include "ui/kit/ui_context.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ve {

bool UiContext::init(DatCache& datCache, Renderer& gpu) {
  cache = &datCache;
  renderer = &gpu;
  // Each texture call below caches its result, failures included, so a failed check stays
  // remembered and later calls do not retry the load.
  scale = 1.0f;
  // A corner of the panel frame and the middle of a vital bar: the kit's art is there or not.
  return texture(uiart::kPanelTopLeft) != 0 && texture(uiart::kVitalFill[0][1]) != 0;
}

void drawTextAt(ImDrawList* drawList, ImFont* font, float size, ImVec2 pos, ImU32 colour, const char* text,
                float wrapWidth) {
  if (!text) return;
  drawList->AddText(font ? font : ImGui::GetFont(), size, ImVec2(std::floor(pos.x), std::floor(pos.y)), colour, text,
                    nullptr, wrapWidth);
}

ImVec2 measureText(ImFont* font, float size, const char* text, float wrapWidth) {
  if (!text) return ImVec2(0.0f, 0.0f);
  return (font ? font : ImGui::GetFont())->CalcTextSizeA(size, FLT_MAX, wrapWidth, text);
}

std::string fitText(ImFont* font, float size, const std::string& text, float width) {
  // A text that fits is returned whole, even when the width is narrower than the ellipsis.
  if (measureText(font, size, text.c_str()).x <= width) return text;
  const float room = width - measureText(font, size, "...").x;
  // Example: width 20 and an ellipsis 24 wide leave room -4, so the result is empty rather than a
  // bare ellipsis that would overflow.
  if (room <= 0.0f) return std::string();
  // Stops before the first character that would pass `room`; characters are decoded whole.
  const char* end = text.c_str();
  (font ? font : ImGui::GetFont())->CalcTextSizeA(size, room, 0.0f, text.c_str(), nullptr, &end);
  // end stops at the first character that did not fit; when none fits it stays at the start, and
  // the result is the ellipsis alone.
  return std::string(text.c_str(), end) + "...";
}

void drawTextCentered(ImDrawList* drawList, ImFont* font, float size, ImVec2 centre, ImU32 colour, const char* text) {
  const ImVec2 extent = measureText(font, size, text);
  drawTextAt(drawList, font, size, ImVec2(centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f), colour, text);
}

void drawTextCenteredWrapped(ImDrawList* drawList, ImFont* font, float size, ImVec2 centre, float wrapWidth,
                             ImU32 colour, const char* text) {
  if (!text) return;
  ImFont* face = font ? font : ImGui::GetFont();
  const char* end = text + std::strlen(text);
  std::vector<std::string> lines;
  for (const char* line = text; line < end;) {
    // The break it returns may point at the spaces or the newline that end the line.
    const char* cut = face->CalcWordWrapPosition(size, line, end, wrapWidth);
    if (cut == line) cut = line + 1;  // a wrap width narrower than one character still moves on
    // Trailing spaces and newlines are cut from the drawn line, so only visible text is measured
    // for centring.
    const char* last = cut;
    while (last > line && (last[-1] == ' ' || last[-1] == '\n')) --last;
    lines.emplace_back(line, last);
    // Spaces and newlines at the start of the next line are skipped, so a run of blank lines adds
    // no empty lines.
    line = cut;
    while (line < end && (*line == ' ' || *line == '\n')) ++line;
  }
  // Measuring an empty string gives one line of the font at this size.
  const float lineHeight = measureText(font, size, "").y;
  float y = centre.y - lineHeight * static_cast<float>(lines.size()) / 2.0f;
  for (const std::string& line : lines) {
    const float width = measureText(font, size, line.c_str()).x;
    drawTextAt(drawList, font, size, ImVec2(centre.x - width / 2.0f, y), colour, line.c_str());
    y += lineHeight;
  }
}

// Only the fields set here change; every other style value and colour keeps what the style already
// held.
void applyUiTheme(ImGuiStyle& style) {
  style.WindowRounding = 0.0f;
  style.ChildRounding = 0.0f;
  style.FrameRounding = 2.0f;
  style.FrameBorderSize = 1.0f;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = ImVec4(0.94f, 0.89f, 0.76f, 1.00f);
  c[ImGuiCol_TextDisabled] = ImVec4(0.62f, 0.56f, 0.46f, 1.00f);
  c[ImGuiCol_WindowBg] = ImVec4(0.07f, 0.05f, 0.04f, 0.92f);
  c[ImGuiCol_ChildBg] = ImVec4(0.00f, 0.00f, 0.00f, 0.25f);
  c[ImGuiCol_PopupBg] = ImVec4(0.09f, 0.07f, 0.05f, 0.96f);
  c[ImGuiCol_Border] = ImVec4(0.62f, 0.48f, 0.22f, 0.70f);
  c[ImGuiCol_FrameBg] = ImVec4(0.16f, 0.11f, 0.07f, 0.90f);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.30f, 0.20f, 0.10f, 0.90f);
  c[ImGuiCol_FrameBgActive] = ImVec4(0.40f, 0.26f, 0.12f, 0.90f);
  c[ImGuiCol_TitleBg] = ImVec4(0.20f, 0.12f, 0.06f, 1.00f);
  c[ImGuiCol_TitleBgActive] = ImVec4(0.32f, 0.19f, 0.08f, 1.00f);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0.05f, 0.04f, 0.03f, 0.60f);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(0.50f, 0.38f, 0.18f, 1.00f);
  c[ImGuiCol_CheckMark] = ImVec4(1.00f, 0.82f, 0.36f, 1.00f);
  c[ImGuiCol_SliderGrab] = ImVec4(0.80f, 0.60f, 0.24f, 1.00f);
  c[ImGuiCol_Button] = ImVec4(0.38f, 0.10f, 0.07f, 1.00f);
  c[ImGuiCol_ButtonHovered] = ImVec4(0.58f, 0.16f, 0.09f, 1.00f);
  c[ImGuiCol_ButtonActive] = ImVec4(0.72f, 0.24f, 0.10f, 1.00f);
  c[ImGuiCol_Header] = ImVec4(0.42f, 0.30f, 0.12f, 0.70f);
  c[ImGuiCol_HeaderHovered] = ImVec4(0.56f, 0.40f, 0.16f, 0.80f);
  c[ImGuiCol_HeaderActive] = ImVec4(0.66f, 0.48f, 0.18f, 0.90f);
  c[ImGuiCol_Separator] = ImVec4(0.62f, 0.48f, 0.22f, 0.60f);
  c[ImGuiCol_TabHovered] = ImVec4(0.56f, 0.38f, 0.14f, 1.00f);
  c[ImGuiCol_Tab] = ImVec4(0.28f, 0.17f, 0.08f, 1.00f);
  c[ImGuiCol_TabSelected] = ImVec4(0.46f, 0.30f, 0.11f, 1.00f);
  c[ImGuiCol_PlotHistogram] = ImVec4(0.86f, 0.64f, 0.22f, 1.00f);
}

}  // namespace ve
