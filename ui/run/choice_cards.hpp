#pragma once
// The cards of an open choice over the dimmed scene: level-ups, lifestone blessings and the
// chest, with the reroll and skip panel under them. A click asks for the same run operation as
// the number keys; the caller carries it out.
#include <cstdint>

#include "ui/run/choice_text.hpp"

namespace ve {

class Run;

// The card art, its tints and the dark texts written straight on it (these need light art).
namespace cardart {
inline constexpr uint32_t kImage = 0x06006067;
inline constexpr uint32_t kTint = 0xFFC4DCE8;
inline constexpr uint32_t kTintHovered = 0xFFE1F8FF;
inline constexpr uint32_t kBlessingTint = 0xFFF0D6C4;
inline constexpr uint32_t kBlessingTintHovered = 0xFFFFF0E1;
inline constexpr uint32_t kNumber = 0xFF0E223A;
inline constexpr uint32_t kTag = 0xFF0A286E;
inline constexpr uint32_t kBlessingTag = 0xFF6E3214;
inline constexpr uint32_t kLine = 0xFF081628;
inline constexpr uint32_t kItemName = 0xFF0E223A;
inline constexpr uint32_t kSlot = 0xFF0C223C;
inline constexpr uint32_t kOwned = 0xFF32465A;
inline constexpr uint32_t kNew = 0xFF1E6E14;
}  // namespace cardart
struct UiContext;

// What a click on the cards asked for: a level-up choice, a blessing or a chest item (by
// `index`), a reroll or a skip.
struct ChoiceAsked {
  enum class Kind : uint8_t { None, LevelUp, Blessing, ChestItem, Reroll, Skip };
  Kind kind = Kind::None;
  int32_t index = 0;
};

// Draws whatever choice the run has open (nothing otherwise); `time` is the program's running
// time in seconds, for the pulsing glow. Returns what was clicked.
ChoiceAsked drawChoiceCards(UiContext& ui, const Run& run, const AbilityIconSources& sources, double time);

}  // namespace ve
