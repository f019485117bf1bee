#pragma once
// RunRewards: what one run brings home (unlock tokens and the items found), gathered by the
// run, added to the character afterwards and posted as the run result's loot.
#include <cstdint>
#include <vector>

namespace ve {

struct RunRewards {
  int32_t attributeTokens = 0;
  int32_t skillTokens = 0;
  int32_t specTokens = 0;
  std::vector<uint32_t> items;  // wcids in the order found
  bool operator==(const RunRewards&) const = default;
};

}  // namespace ve
