/*
 * Derives starting vitals, attribute bar lengths and the chosen profession row from a character
 * record or heritage.
 */
#include "ui/char_profession_page.hpp"

#include <algorithm>
#include <cmath>

namespace ve {

Vitals startingVitals(const CharacterRecord& record) {
  // Example: attribute 1 at 55 gives 28 (27.5 rounded), then 55. Attribute 5 is truncated.
  const float endurance = record.attributes[1];
  const float self = record.attributes[5];
  return {static_cast<int32_t>(std::round(endurance * 0.5f)), static_cast<int32_t>(endurance),
          static_cast<int32_t>(self)};
}

// Maps 10 to 0 and 100 to 1, so 55 gives 0.5.
float attributeBarFraction(float value) { return std::clamp((value - 10.0f) / 90.0f, 0.0f, 1.0f); }

int32_t chosenProfessionRow(const Heritage& heritage, int32_t templateIndex) {
  int32_t chosen = -1;
  // The last matching row wins, and -1 means no row matched.
  for (size_t row = 0; row < kProfessions.size(); ++row) {
    const int32_t match = lastTemplateNamed(heritage, kProfessions[row].templateName);
    if (match >= 0 && match == templateIndex) chosen = static_cast<int32_t>(row);
  }
  return chosen;
}

}  // namespace ve
