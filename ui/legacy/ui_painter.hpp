#pragma once
// Drawing legacy layouts: UiScreenState holds one screen's per-frame overrides (hidden elements,
// texts, offsets, colours, text positions), the visual state of each element kept from frame to
// frame, and the screen rectangles the painter records so legacy buttons can be placed over the
// drawn elements. UiPainter draws element trees in 800x600 layout units scaled to the window.
//
// A key is (scope << 32) | element id, the scope being the parent's id (0 at the top level).
// Every override lookup tries the scoped key, then the bare id.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ui/legacy/ui_element.hpp"

namespace ve {

class DatCache;
class UiCatalog;
struct CharScreenData;
struct UiContext;

constexpr uint64_t uiKey(uint32_t scope, uint32_t elementId) { return (uint64_t(scope) << 32) | elementId; }

// Visual states legacyButton writes; 13 is also the painter's disabled look.
inline constexpr uint32_t kUiStateNormal = 1;
inline constexpr uint32_t kUiStateHovered = 2;
inline constexpr uint32_t kUiStatePressed = 3;
inline constexpr uint32_t kUiStateDisabled = 13;

struct UiRect {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

struct UiOffset {
  float dx = 0.0f;
  float dy = 0.0f;
};

struct UiScreenState {
  float originX = 0.0f;
  float originY = 0.0f;
  float scale = 1.0f;
  std::unordered_map<uint64_t, uint32_t> visualStates;
  std::unordered_set<uint64_t> hidden;
  std::unordered_map<uint64_t, std::string> textOverrides;
  std::unordered_map<uint64_t, UiRect> rects;
  std::unordered_map<uint64_t, UiOffset> offsets;
  ImFont* defaultFont = nullptr;
  float defaultSize = 16.0f;
  uint32_t defaultColour = 0xFFAAE6FF;
  std::unordered_map<uint64_t, uint32_t> colourOverrides;
  std::unordered_map<uint64_t, float> textX;

  // The rectangle recorded under exactly this key in this frame.
  std::optional<UiRect> findRect(uint64_t key) const;
  // A fresh state for this frame at the window's scale and origin, keeping only visualStates
  // (legacy_screen.cpp).
  void beginFrame(const CharScreenData& data);
};

// The override of an element under its parent's scope, else under its bare id; null when none.
template <class Map>
const typename Map::mapped_type* findOverride(const Map& map, uint32_t scope, uint32_t elementId) {
  auto it = map.find(uiKey(scope, elementId));
  if (it == map.end() && scope != 0) it = map.find(uiKey(0, elementId));
  return it == map.end() ? nullptr : &it->second;
}
bool isHidden(const UiScreenState& state, uint32_t scope, uint32_t elementId);

struct UiPainterFont {
  ImFont* font = nullptr;
  float size = 0.0f;  // pixel size at scale 1
};

class UiPainter {
 public:
  UiPainter(UiCatalog* uiCatalog, UiContext* uiContext);

  // Loads every font the element's tree names; a failure is tried again on a later call.
  void loadFonts(ImFontAtlas* atlas, DatCache& cache, const UiElement& element);
  // Every child of a layout's root, from layout point (0, 0) at scope 0.
  void drawChildren(ImDrawList* drawList, const UiElement& root, UiScreenState& state);
  void drawElement(ImDrawList* drawList, const UiElement& element, float parentX, float parentY,
                   UiScreenState& state, uint32_t scope);
  // {null, 0} when the font is not loaded.
  UiPainterFont font(uint32_t fontId) const;

  UiCatalog* catalog = nullptr;
  UiContext* ui = nullptr;
  std::unordered_map<uint32_t, UiPainterFont> fonts;
};

// An invisible ImGui button over the element drawn under key this frame; writes the visual state
// shown from the next frame. True when clicked while enabled; false when the element has no
// rectangle (hidden, not drawn, or smaller than a pixel).
bool legacyButton(const char* buttonId, uint64_t key, UiScreenState& state, bool enabled, bool selected);

}  // namespace ve
