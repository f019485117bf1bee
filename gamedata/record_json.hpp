#pragma once
// Helpers shared by the texts of records (characters, clone snapshots, run results): the
// insertion-ordered writer, 64-bit integer reads, and objects keyed by decimal ids.
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "gamedata/bounded_json.hpp"
#include "gamedata/character_record.hpp"
#include "gamedata/json_read.hpp"

namespace ve {

// Keeps members in the order written, and a parsed text's members in text order.
using OrderedJson = nlohmann::ordered_json;

// Compact (no spaces, no line feeds) and 2-space indented texts, for records, request bodies
// and settings alike. Bytes that are not valid UTF-8 (names from an old save or a service reply)
// become U+FFFD instead of failing the whole text, so writing never throws.
std::string compactJson(const Json& value);
std::string compactJson(const OrderedJson& value);
std::string dumpIndented(const OrderedJson& value);

// A float written as the double it widens to (the library prints the shortest round trip).
inline OrderedJson floatJson(float value) { return static_cast<double>(value); }

// An array of unsigned integers from any container of unsigned values.
template <typename Container>
OrderedJson unsignedArray(const Container& values) {
  OrderedJson out = OrderedJson::array();
  for (auto v : values) out.push_back(static_cast<uint64_t>(v));
  return out;
}

template <typename Container>
OrderedJson floatArray(const Container& values) {
  OrderedJson out = OrderedJson::array();
  for (float v : values) out.push_back(floatJson(v));
  return out;
}

// An object keyed by decimal ids in ascending order; byte states are written as integers.
// The map's keys are unique, so members are appended to the object's list directly: inserting
// by key would scan every member before it, the square of the width.
template <typename Value>
OrderedJson idObject(const std::map<uint32_t, Value>& values) {
  OrderedJson out = OrderedJson::object();
  auto& members = static_cast<OrderedJson::object_t::Container&>(out.get_ref<OrderedJson::object_t&>());
  members.reserve(values.size());
  for (const auto& [id, value] : values) {
    if constexpr (std::is_same_v<Value, float>) {
      members.emplace_back(std::to_string(id), floatJson(value));
    } else {
      members.emplace_back(std::to_string(id), static_cast<int32_t>(value));
    }
  }
  return out;
}

// Numbers and booleans; a floating value is truncated toward zero, and a floating or unsigned
// value beyond the range saturates.
int64_t jsonI64(const Json& value);

// An id written as a decimal object key, read like the C library's unsigned conversion.
uint32_t decimalKey(const std::string& key);

// Calls fn(id, value) for each member of a required object in text order, so that a
// repeated id keeps its later value.
template <typename Fn>
void forEachDecimalMember(const OrderedJson& object, Fn&& fn) {
  if (!object.is_object()) {
    throw Json::type_error::create(302, std::string("type must be object, but is ") + object.type_name(),
                                   nullptr);
  }
  for (auto it = object.begin(); it != object.end(); ++it) fn(decimalKey(it.key()), Json(it.value()));
}

// A required array of exactly the field's length, read entry by entry; another length
// throws `reason`.
template <typename T, size_t N, typename Read>
void readFixedArray(const Json& doc, const char* key, std::array<T, N>& field, const char* reason,
                    Read read) {
  const Json& array = requireArray(doc.at(key));
  if (array.size() != N) throw std::runtime_error(reason);
  for (size_t i = 0; i < N; ++i) field[i] = static_cast<T>(read(array[i]));
}

// The required "attributes" and "attributeUnlocked" arrays of six entries each; other
// lengths throw `reason`.
void readAttributeArrays(const Json& doc, std::array<float, kAttributeCount>& attributes,
                         std::array<uint8_t, kAttributeCount>& unlocked, const char* reason);

// The required "skills" object: decimal ids to states 0..2; another state throws `reason`.
std::map<uint32_t, uint8_t> readSkillStates(const OrderedJson& doc, const char* reason);

}  // namespace ve
