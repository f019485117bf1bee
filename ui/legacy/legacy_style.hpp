#pragma once
// What the legacy screens draw with by number: the legacy font ids, the visual states the
// layout records define, and the screens' own colours (0xAABBGGRR, as the kit's).
#include <cstdint>

namespace ve {

namespace legacyfont {
inline constexpr uint32_t kSmall = 0x40000008;    // status lines and messages
inline constexpr uint32_t kBody = 0x40000009;     // lists, details and button labels
inline constexpr uint32_t kNames = 0x4000000B;    // roster names and questions
inline constexpr uint32_t kFigures = 0x4000000C;  // credit counters and the name field
inline constexpr uint32_t kLabels = 0x4000000D;   // attribute names and values
inline constexpr uint32_t kTitle = 0x4000000F;
}  // namespace legacyfont

namespace legacystate {
inline constexpr uint32_t kNotChosen = 0x10000016;
inline constexpr uint32_t kChosen = 0x10000017;
inline constexpr uint32_t kLocked = 0x10000018;
inline constexpr uint32_t kUnlocked = 0x10000019;

inline constexpr uint32_t chosen(bool isChosen) { return isChosen ? kChosen : kNotChosen; }
inline constexpr uint32_t unlocked(bool isUnlocked) { return isUnlocked ? kUnlocked : kLocked; }
}  // namespace legacystate

namespace legacycolour {
inline constexpr uint32_t kText = 0xFF77A1B1;
inline constexpr uint32_t kHighlight = 0xFF6CCEFF;  // the selected name, questions
inline constexpr uint32_t kError = 0xFF5A6EFF;
inline constexpr uint32_t kAccent = 0xFF3CDCF0;  // header titles, the chosen swatch's ring
inline constexpr uint32_t kHeaderBand = 0xFF0C0808;
inline constexpr uint32_t kSelectedRow = 0xAA144678;
inline constexpr uint32_t kHoveredRow = 0x6E1E3C5A;
inline constexpr uint32_t kHoveredSkill = 0x78192D3C;
inline constexpr uint32_t kSliderTrack = 0xFF2E4662;
inline constexpr uint32_t kCurrentTab = 0xFF8CE6FF;
inline constexpr uint32_t kOtherTab = 0xFF6EA0BE;
inline constexpr uint32_t kTabWithoutPage = 0xFF4B5F6E;
inline constexpr uint32_t kFinish = 0xFF40D660;
}  // namespace legacycolour

}  // namespace ve
