#pragma once
// The character select screen: the legacy select layout with the roster listed in it, its
// Create, Enter, Delete and Exit buttons live, and a delete confirmation on top.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/character_record.hpp"
#include "ui/characters/char_gen_state.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/legacy/ui_painter.hpp"

namespace ve {

// Results of drawCharacterSelect.
enum CharSelectResult : int32_t {
  kSelectNothing = 0,
  kSelectEnter = 1,
  kSelectCreate = 2,
  kSelectDelete = 3,  // confirmed; `selected` holds the index to delete
  kSelectExit = 4,
};

struct CharSelectState {
  UiScreenState screen;  // layout state of the select screen
  // The character awaiting delete confirmation, by id: a roster reply that arrives while the
  // question is open may reorder the roster, and must never turn it onto another character.
  std::optional<int64_t> confirmDelete;

  // The roster index of the character awaiting confirmation, -1 when none (or it is gone).
  int32_t confirmDeleteIndex(const std::vector<CharacterRecord>& roster) const;
  void askDelete(const std::vector<CharacterRecord>& roster, int32_t index);
};

// Status texts that speak of an error ("Error", "error") show red.
uint32_t selectStatusColour(std::string_view status);

// One frame; returns a CharSelectResult. The status is centred under the layout, wrapped in up to
// three lines between its bottom corners' buttons.
int32_t drawCharacterSelect(CharSelectState& state, const CharScreenData& data,
                            const std::vector<CharacterRecord>& roster, int32_t& selected,
                            const std::string& account, bool busy, const std::string& status);

}  // namespace ve
