#include "ui/legacy/ui_element.hpp"

#include <algorithm>
#include <cstdint>

namespace ve {
namespace {

int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Edge mode 2 on the near edge follows the parent's far side; mode 1 on the far edge stretches.
// Worked in 64 bits: positions and sizes come from layout records and may sit at the 32-bit limits.
void followEdges(int32_t& pos, int32_t& size, uint8_t nearMode, uint8_t farMode, int64_t delta) {
  const int64_t newPos = nearMode == 2 ? pos + delta : pos;
  int64_t farEdge = 0;
  if (farMode == 1) {
    farEdge = int64_t(pos) + size + delta;
  } else if (farMode == 2) {
    farEdge = int64_t(pos) + size + (nearMode == 2 ? delta : 0);
  } else {
    farEdge = newPos + size;
  }
  pos = clampToInt32(newPos);
  size = clampToInt32(std::max<int64_t>(farEdge - newPos, 0));
}

}  // namespace

void UiElement::reanchor(int32_t oldWidth, int32_t oldHeight) {
  const int64_t dw = int64_t(width) - oldWidth;
  const int64_t dh = int64_t(height) - oldHeight;
  if (dw == 0 && dh == 0) return;
  for (UiElement& child : children) {
    const int32_t childWidth = child.width;
    const int32_t childHeight = child.height;
    followEdges(child.x, child.width, child.leftEdge, child.rightEdge, dw);
    followEdges(child.y, child.height, child.topEdge, child.bottomEdge, dh);
    child.reanchor(childWidth, childHeight);
  }
}

UiElement* UiElement::find(uint32_t elementId) {
  if (id == elementId) return this;
  for (UiElement& child : children) {
    if (UiElement* found = child.find(elementId)) return found;
  }
  return nullptr;
}

const UiElement* UiElement::find(uint32_t elementId) const { return const_cast<UiElement*>(this)->find(elementId); }

bool mediaDrawsImage(const UiMediaDesc& media) { return (media.type == 3 || media.type == 5) && media.value != 0; }

}  // namespace ve
