#pragma once
// Colours shared by the hub's panels and tabs, over the kit's own.
#include <imgui.h>

#include "ui/kit/ui_context.hpp"

namespace ve::hubstyle {

using namespace uicolour;

inline const ImVec4 kBright(0.96f, 0.92f, 0.80f, 1.0f);
inline const ImVec4 kGood(0.55f, 0.95f, 0.45f, 1.0f);
inline const ImVec4 kError(1.0f, 0.5f, 0.38f, 1.0f);  // what failed and why

}  // namespace ve::hubstyle
