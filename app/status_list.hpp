#pragma once
// The timed messages shown on every screen, in order of arrival.
#include <string>
#include <vector>

namespace ve {

struct StatusEntry {
  std::string text;
  float seconds = 0.0f;  // time left to show it
};

void pushStatus(std::vector<StatusEntry>& list, std::string text, float seconds);
// Counts every entry down by dt and drops those whose time ran out.
void updateStatusList(std::vector<StatusEntry>& list, float dt);

}  // namespace ve
