/*
 * Pure helpers for the creation screen: tab stepping and tab-to-page mapping, per-tab help lookup
 * and text, and name checking. Each clamps tab numbers instead of rejecting them.
 */
#include "ui/char_creation_screen.hpp"

#include <algorithm>

#include "ui/name_rules.hpp"

namespace ve {

namespace {
constexpr uint32_t kHelpIds[kCreationTabCount] = {0x080E6375, 0x0236C7EF, 0x01706653,
                                                  0x029124C3, 0x0EC3FDAE, 0x03C0369F};
}  // namespace

int32_t previousCreationTab(int32_t tab) {
  // Stepping back from tab 5 and forward from tab 3 both skip tab 4.
  return std::clamp(tab == 5 ? 3 : tab - 1, 0, kCreationTabCount - 1);
}

int32_t nextCreationTab(int32_t tab) { return std::clamp(tab == 3 ? 5 : tab + 1, 0, kCreationTabCount - 1); }

int32_t creationPageOf(int32_t tab) {
  const int32_t page = std::clamp(tab, 0, kCreationTabCount - 1);
  return page == kCreationTabWithoutPage ? 5 : page;
}

uint32_t creationHelpId(int32_t tab) { return kHelpIds[std::clamp(tab, 0, kCreationTabCount - 1)]; }

std::string creationHelpText(const std::string& stored) {
  if (stored.empty()) return "No help is available for this screen.";
  std::string text;
  text.reserve(stored.size());
  // Turns each two-character backslash-n into a newline. A backslash anywhere else, or as the last
  // character, is kept.
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else {
      text += stored[i];
    }
  }
  return text;
}

bool acceptCharacterName(CharGenState& state) {
  // An empty problem text means the name is accepted.
  state.message = characterNameProblem(state.nameText());
  return state.message.empty();
}

}  // namespace ve
