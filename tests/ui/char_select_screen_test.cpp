#include "ui/char_select_screen.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

std::vector<CharacterRecord> roster(std::initializer_list<std::pair<int64_t, const char*>> entries) {
  std::vector<CharacterRecord> out;
  for (const auto& [id, name] : entries) {
    out.emplace_back();
    out.back().id = id;
    out.back().name = name;
  }
  return out;
}

TEST(CharSelectScreen, StatusColours) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"Error: no connection", 0xFF5A6EFF}, {"server error 500", 0xFF5A6EFF}, {"rror", 0xFF5A6EFF},
      {"ERROR", 0xFF77A1B1},                {"rro", 0xFF77A1B1},              {"Character deleted", 0xFF77A1B1},
      {"", 0xFF77A1B1}};
  for (const auto& [text, colour] : cases) EXPECT_EQ(selectStatusColour(text), colour) << text;
}

TEST(CharSelectScreen, DeleteConfirmationFollowsTheCharacterNotItsPlace) {
  std::vector<CharacterRecord> list = roster({{11, "Ayla"}, {12, "Bran"}, {13, "Cato"}});
  CharSelectState state;
  EXPECT_EQ(state.confirmDeleteIndex(list), -1);
  state.askDelete(list, 1);
  EXPECT_EQ(state.confirmDeleteIndex(list), 1);
  // A roster reply arrives while the question is open: Ayla is gone, the rest moved up.
  list = roster({{12, "Bran"}, {13, "Cato"}});
  EXPECT_EQ(state.confirmDeleteIndex(list), 0);
  // Bran is gone too: the question closes rather than turning to Cato.
  list = roster({{13, "Cato"}});
  EXPECT_EQ(state.confirmDeleteIndex(list), -1);

  CharSelectState stale;
  stale.askDelete(list, 4);
  EXPECT_FALSE(stale.confirmDelete.has_value()) << "no character at that index";
  stale.askDelete(list, -1);
  EXPECT_FALSE(stale.confirmDelete.has_value());
}

}  // namespace
}  // namespace ve
