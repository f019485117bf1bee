#include "ui/char_creation_screen.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ve {
namespace {

TEST(CharCreationScreen, PrevAndNextSkipTabFour) {
  const std::pair<int32_t, int32_t> next[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 5}, {5, 5}, {-3, 0}, {9, 5}};
  for (const auto& [from, to] : next) EXPECT_EQ(nextCreationTab(from), to) << from;
  const std::pair<int32_t, int32_t> prev[] = {{5, 3}, {4, 3}, {3, 2}, {1, 0}, {0, 0}, {9, 5}};
  for (const auto& [from, to] : prev) EXPECT_EQ(previousCreationTab(from), to) << from;
  for (int32_t tab = 0; tab < kCreationTabCount; ++tab) {
    EXPECT_NE(nextCreationTab(tab), kCreationTabWithoutPage);
    EXPECT_NE(previousCreationTab(tab), kCreationTabWithoutPage);
  }
}

TEST(CharCreationScreen, TabFourShowsTheSummary) {
  EXPECT_EQ(creationPageOf(4), 5);
  EXPECT_EQ(creationPageOf(3), 3);
  EXPECT_EQ(creationPageOf(0), 0);
  EXPECT_EQ(creationPageOf(12), 5);
  EXPECT_EQ(creationPageOf(-2), 0);
}

TEST(CharCreationScreen, HelpIdsAndTexts) {
  const uint32_t ids[] = {0x080E6375, 0x0236C7EF, 0x01706653, 0x029124C3, 0x0EC3FDAE, 0x03C0369F};
  for (int32_t tab = 0; tab < 6; ++tab) EXPECT_EQ(creationHelpId(tab), ids[tab]);
  EXPECT_EQ(creationHelpId(-1), ids[0]);
  EXPECT_EQ(creationHelpId(8), ids[5]);
  EXPECT_EQ(creationHelpText(""), "No help is available for this screen.");
  EXPECT_EQ(creationHelpText("One\\nTwo\\\\n\\t"), "One\nTwo\\\n\\t");
  EXPECT_EQ(creationHelpText("end\\"), "end\\");
}

TEST(CharCreationScreen, FinishChecksTheName) {
  CharGenState state;
  EXPECT_FALSE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "You must enter a name for this character!");
  std::strcpy(state.name, "Ayla  Stone");
  EXPECT_FALSE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "Sorry, but that name is not permitted. Please choose another.");
  std::strcpy(state.name, "Ayla Stone");
  EXPECT_TRUE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "");
  // 32 letters fill the buffer and pass.
  std::memset(state.name, 'k', 32);
  state.name[32] = '\0';
  EXPECT_TRUE(acceptCharacterName(state));
}

}  // namespace
}  // namespace ve
