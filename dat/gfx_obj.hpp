#pragma once
// GfxObj: one rigid legacy mesh (surfaces, vertices with normals and texture coordinates, drawing
// polygons). Multi-part models name one per part; the model bakers merge them into GPU meshes.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

struct GfxVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::vector<std::pair<float, float>> uvs;  // any number, none included
};

struct GfxPolygon {
  uint16_t key = 0;
  uint8_t stippling = 0;  // bit 2: no front uv indices stored; bit 3: no back ones
  int32_t sidesType = 0;  // 1: back repeats front; 2: back has its own surface and indices
  int16_t posSurface = 0;  // negative: no surface
  int16_t negSurface = 0;
  std::vector<int16_t> vertexIndices;
  std::vector<uint8_t> posUvIndices;
  std::vector<uint8_t> negUvIndices;
};

struct GfxObj {
  uint32_t id = 0;
  uint32_t flags = 0;  // bit 0: physics polygons and tree; bit 1: drawing polygons and tree; bit 3: degrade id
  std::vector<uint32_t> surfaces;
  std::vector<uint16_t> vertexIds;
  std::vector<GfxVertex> vertices;
  uint64_t physicsPolygonCount = 0;
  std::array<float, 3> sortCentre{};
  std::vector<GfxPolygon> polygons;
  uint32_t degradeId = 0;
};

enum class BspKind { Drawing, Physics };

// Each throws DatError.
GfxObj readGfxObj(std::span<const uint8_t> bytes);
std::vector<GfxPolygon> readPolygonList(DatReader& r);
GfxPolygon readPolygon(DatReader& r, uint16_t key);
void skipBsp(DatReader& r, BspKind kind, uint32_t depth);
void skipBspPolygons(DatReader& r);

}  // namespace ve
