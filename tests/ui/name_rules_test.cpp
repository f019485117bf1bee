#include "ui/name_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ve {
namespace {

const std::string kEmpty = "You must enter a name for this character!";
const std::string kTooLong = "A character name cannot exceed 32 characters";
const std::string kNotPermitted = "Sorry, but that name is not permitted. Please choose another.";

TEST(NameRules, PassingNames) {
  const std::string passing[] = {"A", "Ayla", "Ayla Stone", "O'Brien", "Mary-Jane", "De la Cruz",
                                 "Ab-c'd e", std::string(32, 'x')};
  for (const std::string& name : passing) EXPECT_EQ(characterNameProblem(name), "") << name;
}

TEST(NameRules, FailingNames) {
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"", kEmpty},
      {std::string(33, 'x'), kTooLong},
      {std::string(40, ' '), kTooLong},  // the length comes before the characters
      {" Ayla", kNotPermitted},
      {"Ayla ", kNotPermitted},
      {"Ayla  Stone", kNotPermitted},
      {"O''Brien", kNotPermitted},
      {"Ayla -Stone", kNotPermitted},
      {"-Ayla", kNotPermitted},
      {"Ayla'", kNotPermitted},
      {"Ayla2", kNotPermitted},
      {"Ay_la", kNotPermitted},
      {"Zo\xc3\xab", kNotPermitted},  // any byte above 127
      {"'", kNotPermitted},
  };
  for (const Case& c : cases) EXPECT_EQ(characterNameProblem(c.name), c.message) << '"' << c.name << '"';
}

}  // namespace
}  // namespace ve
