#pragma once
// Colours and small drawing helpers shared by the hub's panels and tabs.
#include <imgui.h>

#include "ui/ui_context.hpp"

namespace ve::hubstyle {

inline const ImVec4 kHeading(1.0f, 0.86f, 0.45f, 1.0f);
inline const ImVec4 kLabel(1.0f, 0.84f, 0.47f, 1.0f);
inline const ImVec4 kDim(0.62f, 0.56f, 0.46f, 1.0f);
inline const ImVec4 kBright(0.96f, 0.92f, 0.80f, 1.0f);
inline const ImVec4 kGood(0.55f, 0.95f, 0.45f, 1.0f);
inline constexpr ImU32 kGold = IM_COL32(255, 214, 120, 255);
inline constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// A heading line in the title font at 30 pixels times the UI scale.
inline void titleLine(const UiContext& ui, const char* text, float s) {
  pushFontPixels(ui.titleFont, 30.0f * s);
  ImGui::TextColored(kHeading, "%s", text);
  ImGui::PopFont();
}

}  // namespace ve::hubstyle
