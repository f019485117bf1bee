/*
 * Draws the kit's widgets onto Dear ImGui draw lists from textures looked up by image id:
 * stretched and tiled images, framed panels, three-part bars, item slots, image buttons, panel
 * windows and headings. Sizes are in layout units multiplied by the context's `scale`, and an
 * image whose `texture` id is 0 is skipped. drawPanel and drawBar are built from drawImage and
 * drawTiled, and the vital and XP bars fill by clipping a second bar to the fraction. beginPanel
 * opens an ImGui window with the fixed panel flags and paints the panel frame into it before any
 * content, so content draws on top.
 */
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

using uicolour::kDisabledTint;
using uicolour::kPanelFill;
using uicolour::kWhite;
constexpr ImU32 kLabelColour = 0xFFBEECFF;
constexpr ImU32 kIconTint = 0x96FFFFFF;
constexpr ImU32 kXpTint = 0xFFFF8CC8;
constexpr ImU32 kSlotHighlight = 0xFF5AD6FF;
// No title bar, resize, move, scrollbar, collapse, background, saved settings or navigation.
constexpr ImGuiWindowFlags kPanelFlags = 0x301AF;
static_assert(kPanelFlags == (ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                              ImGuiWindowFlags_NoNav));

// Wraps the raw id that `texture` returns in the reference type that `AddImage` takes.
ImTextureRef textureRef(uint64_t id) { return ImTextureRef(static_cast<ImTextureID>(id)); }

// NaN counts as 0.
float clampFraction(float fraction) { return fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f; }

}  // namespace

// Divides by Dear ImGui's global font scale, so that after ImGui multiplies it back the text comes
// out at `pixels`. For example, 24 px with a global scale of 1.5 pushes 16. A zero or negative
// global scale passes `pixels` through unchanged.
void pushFontPixels(ImFont* font, float pixels) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float global = style.FontScaleMain * style.FontScaleDpi;
  ImGui::PushFont(font, global > 0.0f ? pixels / global : pixels);
}

// Stretches the whole texture over the rectangle, so the image's aspect ratio is not kept.
void UiContext::drawImage(ImDrawList* drawList, uint32_t imageId, ImVec2 min, ImVec2 max, ImU32 colour) {
  const uint64_t id = texture(imageId);
  if (id != 0) drawList->AddImage(textureRef(id), min, max, ImVec2(0, 0), ImVec2(1, 1), colour);
}

// Repeats the image at its scaled size from the top-left corner and crops the last row and column
// by shortening their UVs rather than squashing them. For example, a 10-wide tile over 25 gives
// tiles at 0, 10 and 20, and the last one is 5 wide with u from 0 to 0.5.
void UiContext::drawTiled(ImDrawList* drawList, uint32_t imageId, ImVec2 min, ImVec2 max, ImU32 colour) {
  const uint64_t id = texture(imageId);
  if (id == 0) return;
  const UiImageSize size = imageSize(imageId);
  // At least one pixel, so the loops below still advance when the image size is 0.
  const float tw = std::max(scale * size.width, 1.0f);
  const float th = std::max(scale * size.height, 1.0f);
  for (float y = min.y; y < max.y; y += th) {
    const float y1 = std::min(y + th, max.y);
    for (float x = min.x; x < max.x; x += tw) {
      const float x1 = std::min(x + tw, max.x);
      drawList->AddImage(textureRef(id), ImVec2(x, y), ImVec2(x1, y1), ImVec2(0, 0),
                         ImVec2((x1 - x) / tw, (y1 - y) / th), colour);
    }
  }
}

// The fill is inset 2.5×scale and drawn first, so the frame covers its edge; a `fillColour` of 0
// skips it. The frame is a band 5×scale thick: the four edges are tiled along their length and the
// four corners are stretched.
void UiContext::drawPanel(ImDrawList* drawList, ImVec2 min, ImVec2 max, ImU32 fillColour) {
  const float s = scale;
  if (fillColour != 0) {
    drawList->AddRectFilled(ImVec2(min.x + 2.5f * s, min.y + 2.5f * s), ImVec2(max.x - 2.5f * s, max.y - 2.5f * s),
                            fillColour, 0.0f);
  }
  const float l = min.x + 5 * s, r = max.x - 5 * s, t = min.y + 5 * s, b = max.y - 5 * s;
  drawTiled(drawList, uiart::kPanelTop, ImVec2(l, min.y), ImVec2(r, t), kWhite);
  drawTiled(drawList, uiart::kPanelBottom, ImVec2(l, b), ImVec2(r, max.y), kWhite);
  drawTiled(drawList, uiart::kPanelLeft, ImVec2(min.x, t), ImVec2(l, b), kWhite);
  drawTiled(drawList, uiart::kPanelRight, ImVec2(r, t), ImVec2(max.x, b), kWhite);
  drawImage(drawList, uiart::kPanelTopLeft, ImVec2(min.x, min.y), ImVec2(l, t), kWhite);
  drawImage(drawList, uiart::kPanelTopRight, ImVec2(r, min.y), ImVec2(max.x, t), kWhite);
  drawImage(drawList, uiart::kPanelBottomLeft, ImVec2(min.x, b), ImVec2(l, max.y), kWhite);
  drawImage(drawList, uiart::kPanelBottomRight, ImVec2(r, b), ImVec2(max.x, max.y), kWhite);
}

// The caps keep the first image's aspect at the bar's height: c = height × capWidth / capHeight.
// For example, a 16-high bar with a 6×16 cap has caps 6 wide. The middle is tiled between the
// caps, and a cap image of height 0 makes c 0, so only the middle draws.
void UiContext::drawBar(ImDrawList* drawList, const uint32_t ids[3], ImVec2 min, ImVec2 max, ImU32 colour) {
  const UiImageSize cap = imageSize(ids[0]);
  const float c = cap.height > 0.0f ? (max.y - min.y) * cap.width / cap.height : 0.0f;
  drawImage(drawList, ids[0], min, ImVec2(min.x + c, max.y), colour);
  drawTiled(drawList, ids[1], ImVec2(min.x + c, min.y), ImVec2(max.x - c, max.y), colour);
  drawImage(drawList, ids[2], ImVec2(max.x - c, min.y), max, colour);
}

// The bar is 16×scale high. The background bar draws first, then the fill bar clipped to the
// fraction, then a centred icon and the text right-aligned 8×scale from the right end.
void UiContext::drawVitalBar(ImDrawList* drawList, uint8_t kind, ImVec2 pos, float width, float fraction,
                             const char* text) {
  const float s = scale;
  // Kinds above 1 share art index 2, the same index drawXpBar uses.
  const int k = kind < 2 ? kind : 2;
  const ImVec2 max(pos.x + width, pos.y + 16 * s);
  drawBar(drawList, uiart::kVitalBackground[k], pos, max, kWhite);
  const float f = clampFraction(fraction);
  if (f > 0.0f) {
    // Clipping, not shrinking, keeps the fill's caps unsquashed. For example, a width of 200 with
    // fraction 0.25 shows the leftmost 50.
    drawList->PushClipRect(pos, ImVec2(pos.x + width * f, max.y), true);
    drawBar(drawList, uiart::kVitalFill[k], pos, max, kWhite);
    drawList->PopClipRect();
  }
  const uint32_t icon = uiart::kVitalIcon[k];
  if (texture(icon) != 0) {
    const UiImageSize size = imageSize(icon);
    const float left = pos.x + (width - s * size.width) / 2;
    const float top = pos.y + (16 * s - s * size.height) / 2;
    drawImage(drawList, icon, ImVec2(left, top), ImVec2(left + s * size.width, top + s * size.height), kIconTint);
  }
  // Null or empty text draws nothing. The position is floored so glyphs start on whole pixels.
  if (text && *text) {
    const float px = smallSize * s;
    const ImVec2 extent = measureText(smallFont, px, text);
    drawTextAt(drawList, smallFont, px,
               ImVec2(std::floor(pos.x + width - extent.x - 8 * s), std::floor(pos.y + (16 * s - extent.y) / 2)),
               kWhite, text);
  }
}

// Uses the same art as kind 2, with the fill tinted `kXpTint` and no icon or text.
void UiContext::drawXpBar(ImDrawList* drawList, ImVec2 pos, float width, float fraction) {
  const ImVec2 max(pos.x + width, pos.y + 16 * scale);
  drawBar(drawList, uiart::kVitalBackground[2], pos, max, kWhite);
  const float f = clampFraction(fraction);
  if (f > 0.0f) {
    drawList->PushClipRect(pos, ImVec2(pos.x + width * f, max.y), true);
    drawBar(drawList, uiart::kVitalFill[2], pos, max, kXpTint);
    drawList->PopClipRect();
  }
}

// The icon is stretched over the whole slot; an `iconId` of 0 means no icon. The highlight outline
// is 2×scale thick.
void UiContext::drawItemSlot(ImDrawList* drawList, ImVec2 pos, float size, uint32_t iconId, bool highlighted,
                             ImU32 iconColour) {
  const ImVec2 max(pos.x + size, pos.y + size);
  drawImage(drawList, uiart::kItemSlot, pos, max, kWhite);
  if (iconId != 0) drawImage(drawList, iconId, pos, max, iconColour);
  if (highlighted) drawList->AddRect(pos, max, kSlotHighlight, 0.0f, 0, 2.0f * scale);
}

// An invisible button takes the input, and the art is drawn over it afterwards as three slices
// picked by state, with pressed before hovered before normal. The label is centred.
bool UiContext::button(const char* id, const char* label, ImVec2 size, bool enabled) {
  // Only the item sits inside the disabled block, so a disabled button takes no input, while its
  // hovered and active state is still read.
  if (!enabled) ImGui::BeginDisabled();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(id, size);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  if (!enabled) ImGui::EndDisabled();

  const uint32_t art = active ? uiart::kButtonPressed : hovered ? uiart::kButtonHovered : uiart::kButtonNormal;
  const ImU32 tint = enabled ? kWhite : kDisabledTint;
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  if (const uint64_t tex = texture(art); tex != 0) {
    const UiImageSize image = imageSize(art);
    // The caps are 8 image pixels wide.
    const float u = 8.0f / std::max(image.width, 1.0f);
    // The cap width is scaled to the button's height. For example, a 32-high image on a 48-high
    // button gives caps 12 wide, with u = 8 / image width as the slice edge.
    const float c = size.y * 8.0f / std::max(image.height, 1.0f);
    drawList->AddImage(textureRef(tex), p, ImVec2(p.x + c, p.y + size.y), ImVec2(0, 0), ImVec2(u, 1), tint);
    drawList->AddImage(textureRef(tex), ImVec2(p.x + c, p.y), ImVec2(p.x + size.x - c, p.y + size.y), ImVec2(u, 0),
                       ImVec2(1 - u, 1), tint);
    drawList->AddImage(textureRef(tex), ImVec2(p.x + size.x - c, p.y), ImVec2(p.x + size.x, p.y + size.y),
                       ImVec2(1 - u, 0), ImVec2(1, 1), tint);
  }
  drawTextCentered(drawList, bodyFont, bodySize * scale, ImVec2(p.x + size.x / 2, p.y + size.y / 2),
                   enabled ? kLabelColour : uicolour::kDisabledText, label);
  // A click on a disabled button is never reported.
  return clicked && enabled;
}

// n cells need n×cell + (n−1)×gap, so n = floor((width + gap) / (cell + gap)). For example, width
// 100, cell 30 and gap 5 give 105 / 35 = 3. The result is at least 1.
int32_t gridColumns(float width, float cell, float gap) {
  // Written as a negated test so a NaN step also returns 1.
  if (!(cell + gap > 0.0f)) return 1;
  // A thousandth of a column spares an exact fit from rounding; the bound keeps the cast defined.
  const float fit = std::floor((width + gap) / (cell + gap) + 0.001f);
  return fit >= 1.0f ? static_cast<int32_t>(std::min(fit, 65536.0f)) : 1;
}

// The pivot places the window relative to `pos`; for example, (0.5, 0.5) centres it there. A size
// of zero on both axes leaves the sizing to ImGui. The padding is pushed only around Begin, which
// reads it. The frame uses the window's actual position and size. The caller still ends the window
// with ImGui::End whatever this returns.
bool UiContext::beginPanel(const char* name, ImVec2 pos, ImVec2 size, ImVec2 pivot, ImGuiWindowFlags flags) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
  if (size.x > 0.0f || size.y > 0.0f) ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14 * scale, 12 * scale));
  const bool open = ImGui::Begin(name, nullptr, flags | kPanelFlags);
  ImGui::PopStyleVar();
  const ImVec2 at = ImGui::GetWindowPos();
  const ImVec2 extent = ImGui::GetWindowSize();
  drawPanel(ImGui::GetWindowDrawList(), at, ImVec2(at.x + extent.x, at.y + extent.y), kPanelFill);
  return open;
}

// Pushes the title font at titleSize × scale pixels and pops it after the one line.
void UiContext::heading(const char* text) const {
  pushFontPixels(titleFont, titleSize * scale);
  ImGui::TextColored(uicolour::kHeading, "%s", text);
  ImGui::PopFont();
}

}  // namespace ve
