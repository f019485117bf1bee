/*
 * Validates a proposed character name byte by byte, returning the refusal message for the first
 * broken rule or an empty string when the name passes.
 */
#include "ui/characters/name_rules.hpp"

namespace ve {

namespace {

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string characterNameProblem(std::string_view name) {
  if (name.empty()) return "You must enter a name for this character!";
  if (name.size() > 32) return "A character name cannot exceed 32 characters";
  // Only ASCII letters count, and both ends must be letters: "-Bo" fails before the loop runs,
  // while "A" passes.
  bool fine = isLetter(static_cast<unsigned char>(name.front())) && isLetter(static_cast<unsigned char>(name.back()));
  for (size_t i = 0; fine && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (isLetter(c)) continue;
    // A blank, apostrophe or hyphen, and only right after a letter.
    fine = (c == ' ' || c == '\'' || c == '-') && i > 0 && isLetter(static_cast<unsigned char>(name[i - 1]));
  }
  return fine ? std::string() : std::string("Sorry, but that name is not permitted. Please choose another.");
}

}  // namespace ve
