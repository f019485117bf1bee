/*
 * Appends timed messages to a vector and ages them each frame.
 */
#include "app/status_list.hpp"

#include <algorithm>

namespace ve {

void pushStatus(std::vector<StatusEntry>& list, std::string text, float seconds) {
  list.push_back({std::move(text), seconds});
}

void updateStatusList(std::vector<StatusEntry>& list, float dt) {
  for (StatusEntry& entry : list) entry.seconds -= dt;
  // An entry at exactly zero goes too, so one pushed with 0 seconds survives only until the next
  // update.
  std::erase_if(list, [](const StatusEntry& entry) { return entry.seconds <= 0.0f; });
}

}  // namespace ve
