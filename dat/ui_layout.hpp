#pragma once
// The legacy UI's screen descriptions: the master property list (every UI property's name and value
// type) and layout records (trees of elements with position, anchoring, states, typed properties
// and media). The UI catalogue turns them into live elements.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dat/dat_reader.hpp"

namespace ve {

inline constexpr uint32_t kMasterPropertyId = 0x39000001;

struct MasterPropertyTable {
  std::unordered_map<uint32_t, std::string> names;
  std::unordered_map<uint32_t, uint8_t> types;
};

struct UiPropertyItem {
  uint8_t type = 0;
  int32_t value = 0;
};

struct UiProperty {
  uint32_t id = 0;
  uint8_t type = 0;
  int32_t value = 0;  // integer, boolean or id; member count for arrays and structs
  float floatValue = 0.0f;  // type 4
  std::vector<UiPropertyItem> items;  // leaf members of arrays and structs, flattened
};

struct UiMediaDesc {
  uint32_t type = 0;
  uint32_t value = 0;
  uint32_t value2 = 0;
  std::vector<uint32_t> values;
};

struct UiStateDesc {
  uint32_t stateId = 0;
  uint32_t flags = 0;  // base state: 0x2 x, 0x4 y, 0x8 width, 0x10 height, 0x20 optionalWord5 follow
  std::vector<UiProperty> properties;
  std::vector<UiMediaDesc> media;
};

struct UiElementDesc {
  uint32_t key = 0;
  uint32_t elementId = 0;
  uint32_t type = 0;
  uint32_t baseElementId = 0;
  uint32_t baseLayoutId = 0;
  uint32_t defaultState = 0;
  uint32_t orderWord = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t optionalWord5 = 0;
  uint32_t leftEdge = 0;
  uint32_t topEdge = 0;
  uint32_t rightEdge = 0;
  uint32_t bottomEdge = 0;
  UiStateDesc baseState;
  std::vector<UiStateDesc> states;
  std::vector<UiElementDesc> children;

  // Depth first, an element before its children; null when absent.
  const UiElementDesc* find(uint32_t id) const;
};

struct UiLayoutDesc {
  uint32_t id = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<UiElementDesc> elements;

  const UiElementDesc* find(uint32_t id) const;
};

// Each throws DatError.
MasterPropertyTable readMasterProperty(DatReader& r);
UiLayoutDesc readUiLayout(DatReader& r, const MasterPropertyTable& master);
UiElementDesc readUiElement(DatReader& r, const MasterPropertyTable& master, uint32_t depth);
UiStateDesc readUiStateDesc(DatReader& r, const MasterPropertyTable& master);
UiProperty readUiProperty(DatReader& r, const MasterPropertyTable& master, uint32_t nesting);
UiMediaDesc readUiMedia(DatReader& r);

}  // namespace ve
