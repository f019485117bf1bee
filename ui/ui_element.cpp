/*
 * Keeps a tree of UI elements in place when an element is resized, and finds elements by id.
 * reanchor shifts or stretches each child's edges by the parent's size change according to the
 * child's edge modes, then recurses with the child's own old size so grandchildren follow in turn.
 */
#include "ui/ui_element.hpp"

#include <algorithm>

namespace ve {
namespace {

// Edge mode 2 on the near edge follows the parent's far side; mode 1 on the far edge stretches.
void followEdges(int32_t& pos, int32_t& size, uint8_t nearMode, uint8_t farMode, int32_t delta) {
  // Near mode 2 shifts the element by delta. Only far mode 1 without near mode 2 changes the size:
  // pos 10, size 20 and delta 5 give pos 10, size 25. The size never goes below zero.
  const int32_t newPos = nearMode == 2 ? pos + delta : pos;
  int32_t farEdge = 0;
  if (farMode == 1) {
    farEdge = pos + size + delta;
  } else if (farMode == 2) {
    farEdge = pos + size + (nearMode == 2 ? delta : 0);
  } else {
    farEdge = newPos + size;
  }
  pos = newPos;
  size = std::max(farEdge - newPos, 0);
}

}  // namespace

void UiElement::reanchor(int32_t oldWidth, int32_t oldHeight) {
  const int32_t dw = width - oldWidth;
  const int32_t dh = height - oldHeight;
  // An unchanged size leaves the whole subtree untouched.
  if (dw == 0 && dh == 0) return;
  for (UiElement& child : children) {
    // The child's old size is saved before followEdges so the recursive call sees the child's own
    // change.
    const int32_t childWidth = child.width;
    const int32_t childHeight = child.height;
    followEdges(child.x, child.width, child.leftEdge, child.rightEdge, dw);
    followEdges(child.y, child.height, child.topEdge, child.bottomEdge, dh);
    child.reanchor(childWidth, childHeight);
  }
}

UiElement* UiElement::find(uint32_t elementId) {
  // A pre-order search, so with duplicate ids the first match in that order wins.
  if (id == elementId) return this;
  for (UiElement& child : children) {
    if (UiElement* found = child.find(elementId)) return found;
  }
  return nullptr;
}

const UiElement* UiElement::find(uint32_t elementId) const { return const_cast<UiElement*>(this)->find(elementId); }

// Only media types 3 and 5 with a nonzero value draw an image.
bool mediaDrawsImage(const UiMediaDesc& media) { return (media.type == 3 || media.type == 5) && media.value != 0; }

}  // namespace ve
