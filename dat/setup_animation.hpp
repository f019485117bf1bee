#pragma once
// Setup: a multi-part model (a GfxObj per part, named rest poses, size values, default tables).
// Animation: frames of one rigid transform per part plus event hooks. PartFrame and AnimFrame are
// shared by both, by motion scoring and by pose sampling.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

struct PartFrame {
  std::array<float, 3> origin{};
  std::array<float, 4> rotation{1.0f, 0.0f, 0.0f, 0.0f};  // quaternion w, x, y, z
};

struct AnimHook {
  uint32_t type = 0;  // 0..26
  uint32_t param = 0;
};

struct AnimFrame {
  std::vector<PartFrame> partFrames;  // one per part
  std::vector<AnimHook> hooks;
};

struct Animation {
  uint32_t id = 0;
  uint32_t flags = 0;  // bit 0: a position frame per frame
  uint32_t partCount = 0;
  std::vector<PartFrame> positionFrames;
  std::vector<AnimFrame> frames;
};

struct LocationEntry {
  uint32_t partIndex = 0;
  PartFrame frame;
};

struct Sphere {
  std::array<float, 3> centre{};
  float radius = 0.0f;
};

using LocationMap = std::map<int32_t, LocationEntry>;

struct Setup {
  uint32_t id = 0;
  uint32_t flags = 0;  // bit 0: parents stored; bit 1: scales stored
  std::vector<uint32_t> parts;  // GfxObj id per part
  std::vector<uint32_t> parents;
  std::vector<std::array<float, 3>> scales;
  LocationMap locationsFirst;
  LocationMap locationsSecond;
  std::map<int32_t, AnimFrame> placements;  // named poses, one PartFrame per part each
  uint64_t cylSphereCount = 0;
  uint64_t sphereCount = 0;
  float height = 0.0f;
  float radius = 0.0f;
  float value2 = 0.0f;
  float value3 = 0.0f;
  Sphere sphereA;
  Sphere sphereB;
  uint64_t lightCount = 0;
  uint32_t tableId0 = 0;
  uint32_t tableId1 = 0;
  uint32_t defaultMotionTable = 0;  // 0x09xxxxxx, 0 when none
  uint32_t tableId3 = 0;
  uint32_t tableId4 = 0;
};

// Each throws DatError.
Setup readSetup(std::span<const uint8_t> bytes);
Animation readAnimation(std::span<const uint8_t> bytes);
PartFrame readFrame(DatReader& r);
AnimFrame readAnimFrame(DatReader& r, uint32_t partCount);
LocationMap readLocationMap(DatReader& r);

}  // namespace ve
