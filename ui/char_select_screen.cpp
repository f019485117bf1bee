/*
 * Tracks a pending character deletion by id and picks the status line colour.
 */
#include "ui/char_select_screen.hpp"

namespace ve {

int32_t CharSelectState::confirmDeleteIndex(const std::vector<CharacterRecord>& roster) const {
  // The lookup goes by id, so the index follows the character if the roster is reordered. It gives
  // -1 once the character is gone.
  if (!confirmDelete) return -1;
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].id == *confirmDelete) return static_cast<int32_t>(i);
  return -1;
}

void CharSelectState::askDelete(const std::vector<CharacterRecord>& roster, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= roster.size()) return;
  confirmDelete = roster[static_cast<size_t>(index)].id;
}

uint32_t selectStatusColour(std::string_view status) {
  // Any status containing "rror", such as Error or error, gets the first colour.
  return status.find("rror") != std::string_view::npos ? 0xFF5A6EFFu : 0xFF77A1B1u;
}

}  // namespace ve
