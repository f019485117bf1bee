#pragma once
// MotionTable: how a model moves: the animation of each steady state (cycles), overlays
// (modifiers) and transitions from a state to a command (links), keyed by 32-bit motion keys.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

struct AnimRef {
  uint32_t animId = 0;  // Animation, 0x03xxxxxx
  int32_t lowFrame = 0;
  int32_t highFrame = 0;
  float framerate = 0.0f;  // frames per second
};

struct MotionData {
  uint8_t flags = 0;
  uint8_t bits = 0;  // bit 0: velocity stored; bit 1: omega stored
  std::vector<AnimRef> anims;
  std::array<float, 3> velocity{};
  std::array<float, 3> omega{};
};

using MotionDataMap = std::map<uint32_t, MotionData>;

struct MotionTable {
  uint32_t id = 0;
  uint32_t defaultStyle = 0;
  std::map<uint32_t, uint32_t> styleDefaults;  // style -> default substate
  MotionDataMap cycles;                        // (style low 16 bits << 16) | substate
  MotionDataMap modifiers;
  std::map<uint32_t, MotionDataMap> links;  // outer: style in the high half; inner: command in the low half

  // The first link under key (ascending inner keys) for the command that has animations.
  const MotionData* findLink(uint32_t key, uint16_t command) const;
  // The first link named "Attack..." with animations, under key, else under any key of its style.
  const MotionData* findAttack(uint32_t key) const;
  // (defaultStyle << 16) | substate when it is a cycle, else the first cycle of that substate
  // with animations, else 0.
  uint32_t resolveSubstate(uint16_t substate) const;
};

// Each throws DatError.
MotionTable readMotionTable(std::span<const uint8_t> bytes);
MotionDataMap readMotionDataMap(DatReader& r);

}  // namespace ve
