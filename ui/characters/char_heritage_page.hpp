#pragma once
// The heritage page of the creation screen: the layout's heritage buttons tied to the
// character-generation heritages by their labels, the banner and text of the chosen heritage,
// and the name tables between the layout's display names and the heritage names.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/characters/char_gen_state.hpp"

namespace ve {

struct UiElement;

inline constexpr uint32_t kHeritagePanelId = 0x100003D1;

// Display name (layout, string tables) -> heritage name; names not listed map to themselves.
std::string heritageKey(const std::string& displayName);
// Heritage name -> display name, the inverse of heritageKey.
std::string heritageDisplayName(const std::string& heritageName);
// The opening words of the heritage's description in the legacy string tables: the legacy
// peoples' own, the Olthoi warning for the Olthoi, else the heritage name in capitals.
std::string heritageDescriptionKey(const std::string& heritageName);

// Chooses another heritage: its starting class template, the gender kept where the new
// heritage has it, then the look clamped. Choosing the current heritage changes nothing.
void chooseHeritage(CharGenState& state, const CharScreenData& data, int32_t index);

// "Specialized: " and the specialized skills of the chosen template, then the description.
std::string heritageText(const CharGenState& state, const CharScreenData& data, const std::string& description);

// One frame of the page, the whole layout included.
void drawHeritageTab(CharGenState& state, const CharScreenData& data, ImDrawList* drawList);

}  // namespace ve
