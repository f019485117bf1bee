#pragma once
// UiElement: one element of an instantiated legacy layout (inheritance and state merging already
// applied by the catalogue), in layout units relative to its parent. Trees never change once built.
#include <cstdint>
#include <vector>

#include "dat/ui_layout.hpp"

namespace ve {

struct UiElementState {
  uint32_t stateId = 0;
  std::vector<UiMediaDesc> media;
};

struct UiElement {
  uint32_t id = 0;
  uint32_t type = 0;  // 11 matters to text wrapping
  uint32_t defaultState = 0;
  uint32_t textId = 0;
  uint32_t tooltipId = 0;
  uint32_t fontId = 0;
  uint32_t colour = 0;  // 0xAARRGGBB, 0 for the screen's default
  uint8_t hJustify = 0;  // 2 left, 3 right, else centred
  uint8_t vJustify = 0;  // 2 top, 3 bottom, else centred
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;  // 0 or less: the first drawn image's size
  int32_t height = 0;
  uint8_t leftEdge = 0;
  uint8_t topEdge = 0;
  uint8_t rightEdge = 0;
  uint8_t bottomEdge = 0;
  std::vector<UiMediaDesc> media;
  std::vector<UiElementState> states;
  std::vector<UiElement> children;

  // Moves and resizes the children after this element's size changed from the old one.
  void reanchor(int32_t oldWidth, int32_t oldHeight);
  // Depth first, this element first; null when absent.
  UiElement* find(uint32_t elementId);
  const UiElement* find(uint32_t elementId) const;
};

// A media entry draws an image for types 3 and 5 with a non-zero value; value2 2 tiles.
bool mediaDrawsImage(const UiMediaDesc& media);

}  // namespace ve
