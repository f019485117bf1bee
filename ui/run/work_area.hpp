#pragma once
// The main viewport's work area, measured in the in-run screens' unit u = its height / the
// design height.
#include <imgui.h>

#include "ui/kit/ui_context.hpp"

namespace ve {

struct WorkArea {
  float x0 = 0.0f, y0 = 0.0f, w = 0.0f, h = 0.0f, u = 1.0f;
  ImVec2 at(float x, float y) const { return {x0 + x, y0 + y}; }
};

inline WorkArea workArea() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  return {viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x, viewport->WorkSize.y,
          viewport->WorkSize.y / kDesignHeight};
}

}  // namespace ve
