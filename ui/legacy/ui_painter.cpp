/*
 * Draws legacy element trees into a Dear ImGui draw list and keeps the per-frame bookkeeping that
 * legacy buttons rely on. drawElement looks up each override under the scoped key, then the bare
 * id. It then draws the images of the chosen visual state, stretched or tiled, and records the
 * element's screen rectangle. Next it lays out the element's text and recurses into the children,
 * using its own id as their scope. legacyButton reads those rectangles later in the same frame and
 * writes visualStates, which drawElement reads on the next frame. loadFonts must run before
 * drawing, or element fonts fall back to the screen's default.
 */
#include "ui/legacy/ui_painter.hpp"

#include <algorithm>
#include <cmath>

#include "ui/kit/dat_fonts.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

// Already in Dear ImGui's byte order: it replaces the final colour directly and is never passed
// through packedColour.
constexpr uint32_t kDisabledText = 0xFF647078;

// 0xAARRGGBB to Dear ImGui's 0xAABBGGRR.
uint32_t packedColour(uint32_t argb) {
  // Alpha and green stay where they are, while red and blue swap. For example, 0xFF112233 becomes
  // 0xFF332211.
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// The first state with this id wins; null when the element has no such state.
const std::vector<UiMediaDesc>* stateMedia(const UiElement& element, uint32_t stateId) {
  for (const UiElementState& state : element.states) {
    if (state.stateId == stateId) return &state.media;
  }
  return nullptr;
}

// The chosen state's own media is used if it has any; otherwise the element's base media is used.
// A still-empty list falls back to the Normal state's media, except for the disabled look. With no
// visual state at all, it falls back to the first state's media. For example, hovered (2) with no
// hovered state and no base media draws the Normal state's images. The static empty list lets a
// reference be returned in every case.
const std::vector<UiMediaDesc>& mediaToDraw(const UiElement& element, uint32_t visual) {
  static const std::vector<UiMediaDesc> kNone;
  const std::vector<UiMediaDesc>* media = &element.media;
  if (visual != 0) {
    const auto* own = stateMedia(element, visual);
    if (own && !own->empty()) media = own;
  }
  if (media->empty() && visual != kUiStateDisabled) {
    if (const auto* normal = stateMedia(element, kUiStateNormal)) media = normal;
  }
  if (media->empty() && visual == 0 && !element.states.empty()) media = &element.states.front().media;
  return media ? *media : kNone;
}

// Room kept free right of wrapped text for type-11 children in the right half (a scroll bar).
// In 64 bits: a layout's sizes and places may be anything 32 bits hold.
int64_t wrapReserve(const UiElement& element) {
  // Only type-11 children placed beyond half the width count, and the widest gap to the right edge
  // wins. For example, width 300 with such a child at x 280 reserves 20. The halving is integer
  // division.
  int64_t reserve = 0;
  for (const UiElement& child : element.children) {
    if (child.type == 11 && child.x > element.width / 2)
      reserve = std::max(reserve, int64_t{element.width} - child.x);
  }
  return reserve;
}

// Left inset of left-justified text: past an icon at the element's left edge.
int64_t leftInset(const UiElement& element, float effectiveWidth) {
  // At least 4 units. A narrow child starting within 2 units of the left edge pushes the text to
  // 14 units past its right end. For example, an icon at x 0 that is 24 wide gives an inset of 38.
  int64_t inset = 4;
  for (const UiElement& child : element.children) {
    if (child.x <= 2 && child.width > 0 && child.width < effectiveWidth / 2.0f) {
      inset = std::max(inset, int64_t{child.x} + child.width + 14);
    }
  }
  return inset;
}

// Copies k = first .. last - 1 of a row of tiles from origin, step apart on screen, that meet
// [clipMin, clipMax); tiles is how many the row holds (a last partial copy counts).
struct TileSpan {
  double first = 0;
  double last = 0;
};
// The negated tests also reject NaN, so a zero, negative or NaN step or count yields the empty
// span and nothing is drawn.
TileSpan visibleTiles(float origin, float clipMin, float clipMax, float step, float tiles) {
  if (!(step > 0.0f) || !(tiles > 0.0f)) return {};
  const double count = std::ceil(static_cast<double>(tiles));
  // For example, with origin 100, clip 150..400, step 32 and 10.5 tiles: the count is 11, first is
  // floor(50/32) = 1, and last is ceil(300/32) = 10. Copies 1 to 9 are drawn, and the clamp keeps
  // both within 0..11.
  const double first = std::floor((static_cast<double>(clipMin) - origin) / step);
  const double last = std::ceil((static_cast<double>(clipMax) - origin) / step);
  return {std::clamp(first, 0.0, count), std::clamp(last, 0.0, count)};
}

void collectFonts(const UiElement& element, std::vector<uint32_t>& ids) {
  // Duplicates are pushed as found; loadFonts skips ids it already holds.
  if (element.fontId != 0) ids.push_back(element.fontId);
  for (const UiElement& child : element.children) collectFonts(child, ids);
}

}  // namespace

// Exact key only, with no fallback to the bare id, unlike findOverride.
std::optional<UiRect> UiScreenState::findRect(uint64_t key) const {
  const auto it = rects.find(key);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

bool isHidden(const UiScreenState& state, uint32_t scope, uint32_t elementId) {
  // At scope 0 both keys are the same, so the second lookup is only needed under a parent's scope.
  return state.hidden.count(uiKey(scope, elementId)) != 0 || (scope != 0 && state.hidden.count(uiKey(0, elementId)));
}

UiPainter::UiPainter(UiCatalog* uiCatalog, UiContext* uiContext) : catalog(uiCatalog), ui(uiContext) {}

void UiPainter::loadFonts(ImFontAtlas* atlas, DatCache& cache, const UiElement& element) {
  std::vector<uint32_t> ids;
  collectFonts(element, ids);
  for (const uint32_t fontId : ids) {
    // Already loaded fonts are skipped. An id whose height is not positive, or whose load fails,
    // stays out of the map and is tried again on the next call.
    if (fonts.count(fontId)) continue;
    const float height = datFontHeight(cache, fontId);
    ImFont* loaded = height > 0.0f ? loadDatFont(atlas, cache, fontId, height, true) : nullptr;
    if (loaded) fonts[fontId] = UiPainterFont{loaded, height};
  }
}

UiPainterFont UiPainter::font(uint32_t fontId) const {
  const auto it = fonts.find(fontId);
  return it == fonts.end() ? UiPainterFont{} : it->second;
}

void UiPainter::drawChildren(ImDrawList* drawList, const UiElement& root, UiScreenState& state) {
  // The root itself is not drawn, and its children use scope 0 rather than the root's id.
  for (const UiElement& child : root.children) drawElement(drawList, child, 0.0f, 0.0f, state, 0);
}

void UiPainter::drawElement(ImDrawList* drawList, const UiElement& element, float parentX, float parentY,
                            UiScreenState& state, uint32_t scope) {
  // A hidden element skips its whole subtree and records no rectangle, so legacyButton returns
  // false for it this frame.
  if (isHidden(state, scope, element.id)) return;
  const float s = state.scale;
  const float ox = state.originX;
  const float oy = state.originY;
  // Positions stay in layout units until drawing. The parent's position already includes its own
  // offset, so an offset moves the whole subtree.
  float x = parentX + static_cast<float>(element.x);
  float y = parentY + static_cast<float>(element.y);
  if (const UiOffset* offset = findOverride(state.offsets, scope, element.id)) {
    x += offset->dx;
    y += offset->dy;
  }
  const uint32_t* visualOverride = findOverride(state.visualStates, scope, element.id);
  // Usually the state legacyButton wrote on the previous frame; the element's default state
  // otherwise.
  const uint32_t visual = visualOverride ? *visualOverride : element.defaultState;

  float w = static_cast<float>(element.width);
  float h = static_cast<float>(element.height);
  for (const UiMediaDesc& media : mediaToDraw(element, visual)) {
    // Media without an image, a missing context, or texture 0 (not loaded) is skipped.
    if (!mediaDrawsImage(media) || !ui || ui->texture(media.value) == 0) continue;
    const UiImageSize image = ui->imageSize(media.value);
    // A size of 0 or less takes the image's size. Because w and h are updated after each image,
    // later media draw at the first image's size.
    const float dw = w > 0.0f ? w : image.width;
    const float dh = h > 0.0f ? h : image.height;
    const ImVec2 min(ox + x * s, oy + y * s);
    const ImVec2 max(ox + (x + dw) * s, oy + (y + dh) * s);
    // Tiles only when asked to, when the image has a size, and when the image is smaller than the
    // area in some direction; otherwise the image is stretched. For example, a 32x32 image in a
    // 100x40 element gives 3.125 columns and 1.25 rows, so 4 by 2 copies are cut by the clip.
    if (media.value2 == 2 && image.width > 0 && image.height > 0 && (image.width < dw || image.height < dh)) {
      // The clip intersects the current one, so partial last copies end at the element's edge.
      drawList->PushClipRect(min, max, true);
      // Only the copies that meet the clip: a layout record may make an element as large as it likes.
      const ImVec2 clipMin = drawList->GetClipRectMin();
      const ImVec2 clipMax = drawList->GetClipRectMax();
      const TileSpan cols = visibleTiles(min.x, clipMin.x, clipMax.x, image.width * s, dw / image.width);
      const TileSpan rows = visibleTiles(min.y, clipMin.y, clipMax.y, image.height * s, dh / image.height);
      // The counters are doubles, so a huge copy count cannot overflow an integer.
      for (double row = rows.first; row < rows.last; ++row) {
        const float ty = static_cast<float>(row * image.height);
        for (double col = cols.first; col < cols.last; ++col) {
          const float tx = static_cast<float>(col * image.width);
          ui->drawImage(drawList, media.value, ImVec2(ox + (x + tx) * s, oy + (y + ty) * s),
                        ImVec2(ox + (x + tx + image.width) * s, oy + (y + ty + image.height) * s), 0xFFFFFFFF);
        }
      }
      drawList->PopClipRect();
    } else {
      ui->drawImage(drawList, media.value, min, max, 0xFFFFFFFF);
    }
    w = dw;
    h = dh;
  }

  // Uses the size after the images. An auto-sized element that drew no image keeps a width of 0 or
  // less, which legacyButton rejects.
  const UiRect rect{ox + x * s, oy + y * s, ox + (x + w) * s, oy + (y + h) * s};
  // Stored under both keys, since lookups may use either. Among elements with the same id, the
  // last one drawn owns the bare key.
  state.rects[uiKey(0, element.id)] = rect;
  state.rects[uiKey(scope, element.id)] = rect;

  // An override, even an empty one, takes precedence over the catalogue text; empty text draws
  // nothing.
  const std::string* text = findOverride(state.textOverrides, scope, element.id);
  if (!text && element.textId != 0 && catalog) text = &catalog->text(element.textId);
  if (text && !text->empty()) {
    ImFont* textFont = state.defaultFont;
    float size = state.defaultSize;
    if (element.fontId != 0) {
      if (const UiPainterFont loaded = font(element.fontId); loaded.font) {
        textFont = loaded.font;
        size = loaded.size;
      }
    }
    // No text is drawn when neither the element's font nor the screen's default font is available.
    if (textFont) {
      const float p = size * s;
      // Priority runs from highest to lowest: disabled look, colour override, element colour,
      // screen default. The override and the default are used as stored, without packing.
      uint32_t colour = element.colour != 0 ? packedColour(element.colour) : state.defaultColour;
      if (const uint32_t* over = findOverride(state.colourOverrides, scope, element.id)) colour = *over;
      if (visual == kUiStateDisabled) colour = kDisabledText;
      const float q = rect.x1 - rect.x0;
      const ImVec2 extent = measureText(textFont, p, text->c_str());
      // Wraps when the text is more than a pixel wider than a rectangle wider than 8 px. The wrap
      // width keeps 16 units plus the reserve clear. For example, q 300 at scale 1.5 with a
      // reserve of 20 wraps at 300 - 54 = 246 px.
      if (extent.x > q + 1.0f && q > 8.0f) {
        drawList->PushClipRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), true);
        const float wrap = q - s * static_cast<float>(wrapReserve(element) + 16);
        drawTextAt(drawList, textFont, p, ImVec2(std::floor(rect.x0 + 8 * s), std::floor(rect.y0 + 6 * s)), colour,
                   text->c_str(), wrap);
        drawList->PopClipRect();
      } else {
        float tx = 0.0f;
        if (element.hJustify == 2) {
          // Receives the width after images, so the half-width test uses the drawn size.
          tx = rect.x0 + static_cast<float>(leftInset(element, w)) * s;
        } else if (element.hJustify == 3) {
          tx = rect.x1 - extent.x - 4 * s;
        } else {
          tx = (rect.x0 + rect.x1 - extent.x) / 2;
        }
        // Replaces the justified position entirely; the override is given in layout units from the
        // rectangle's left edge.
        if (const float* at = findOverride(state.textX, scope, element.id)) tx = rect.x0 + s * *at;
        float ty = 0.0f;
        if (element.vJustify == 2) {
          ty = rect.y0;
        } else if (element.vJustify == 3) {
          ty = rect.y1 - extent.y;
        } else {
          ty = (rect.y0 + rect.y1 - extent.y) / 2;
        }
        // Flooring puts the text on whole pixels.
        drawTextAt(drawList, textFont, p, ImVec2(std::floor(tx), std::floor(ty)), colour, text->c_str());
      }
    }
  }

  // Children start at this element's offset layout position, with this element's id as their
  // scope.
  for (const UiElement& child : element.children) drawElement(drawList, child, x, y, state, element.id);
}

bool legacyButton(const char* buttonId, uint64_t key, UiScreenState& state, bool enabled, bool selected) {
  const std::optional<UiRect> rect = state.findRect(key);
  // Needs a rectangle drawElement recorded for this exact key this frame. Otherwise no button is
  // submitted and the stored visual state is left as it was.
  if (!rect || rect->x1 - rect->x0 < 1.0f || rect->y1 - rect->y0 < 1.0f) return false;
  ImGui::SetCursorScreenPos(ImVec2(rect->x0, rect->y0));
  const bool clicked = ImGui::InvisibleButton(buttonId, ImVec2(rect->x1 - rect->x0, rect->y1 - rect->y0));
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  uint32_t visual = kUiStateNormal;
  // Disabled takes precedence over pressed (selected or held), and pressed over hovered. A
  // disabled button is still submitted, so it takes the click but reports none.
  if (!enabled) {
    visual = kUiStateDisabled;
  } else if (selected || active) {
    visual = kUiStatePressed;
  } else if (hovered) {
    visual = kUiStateHovered;
  }
  state.visualStates[key] = visual;
  return clicked && enabled;
}

}  // namespace ve
