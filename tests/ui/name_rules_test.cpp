/*
 * Checks characterNameProblem against a table of names and the message each gets, where an empty
 * message means the name passes. An empty name, one over 32 characters, or anything but letters
 * joined by single spaces, hyphens or apostrophes is refused.
 */
#include "ui/characters/name_rules.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(CharacterNameProblemTest, PassingAndFailingNames) {
  // Every refusal other than an empty or over-long name shares this text.
  const std::string refused = "Sorry, but that name is not permitted. Please choose another.";
  struct Case {
    std::string name;
    std::string problem;
  } cases[] = {
      {"A", ""},
      {"Ann", ""},
      {"Mary-Ann O'Neil", ""},
      {"Sir Bob the Bold", ""},
      {std::string(32, 'a'), ""},
      {"", "You must enter a name for this character!"},
      {std::string(33, 'a'), "A character name cannot exceed 32 characters"},
      {" Ann", refused},
      {"Ann ", refused},
      {"An  n", refused},
      {"An''n", refused},
      {"Ann9", refused},
      {"A9nn", refused},
      {"An-'n", refused},
      {"\xC3\xA9tienne", refused},
      {"-Ann", refused},
      {"Ann -Bee", refused},
      {"An_n", refused},
      {"'", refused},
      {std::string(40, ' '), "A character name cannot exceed 32 characters"},  // length before letters
  };
  // The name is printed in brackets so leading and trailing spaces show in a failure.
  for (const Case& c : cases) EXPECT_EQ(characterNameProblem(c.name), c.problem) << "[" << c.name << "]";
}

}  // namespace
}  // namespace ve
