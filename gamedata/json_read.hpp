#pragma once
// Readers shared by every rule and settings loader: value conversions with the JSON
// library's own error texts, read-if-present helpers (a key that is absent keeps the
// field's default; a present value of the wrong type throws), and DAT ids from JSON.
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ve {

using Json = nlohmann::json;

// Conversions of one present value. Numbers and booleans (true is 1) convert to the
// numeric types; a floating value converted to an integer is truncated toward zero and
// saturates at the type's range; an integer keeps its low bits. Anything else throws
// "type must be number, but is " + the type's name.
float jsonFloat(const Json& value);
int32_t jsonI32(const Json& value);
uint32_t jsonU32(const Json& value);
// Numbers only, no booleans (a seed).
uint64_t jsonU64(const Json& value);
bool jsonBool(const Json& value);
std::string jsonString(const Json& value);

// A DAT id from a JSON number or a hexadecimal text.
uint32_t jsonToId(const Json& value);
// A DAT id from a hexadecimal text only.
uint32_t hexStringId(const Json& value);

// A JSON error raised while converting the value under a key: the key in quotes, a colon and the
// library's own text ("\"runSeconds\": [json.exception.type_error.302] type must be number, but
// is string"). The rule-file loaders put their file's name in front.
class JsonKeyError : public std::runtime_error {
 public:
  JsonKeyError(const char* key, const std::exception& cause);
};

// Runs read(), naming `key` in any JSON error it raises.
template <typename Read>
decltype(auto) readUnderKey(const char* key, Read&& read) {
  try {
    return read();
  } catch (const Json::exception& e) {
    throw JsonKeyError(key, e);
  }
}

// A required key's value through convert: the library's error when the key is missing, the key
// named when its value does not convert.
template <typename Convert>
auto readRequired(const Json& object, const char* key, Convert&& convert) {
  const Json& value = object.at(key);
  return readUnderKey(key, [&] { return convert(value); });
}

// Read-if-present: nothing happens when `object` is not an object or lacks `key`; a value that
// does not convert raises JsonKeyError.
void readIfPresent(const Json& object, const char* key, float& field);
void readIfPresent(const Json& object, const char* key, int32_t& field);
void readIfPresent(const Json& object, const char* key, uint32_t& field);
void readIfPresent(const Json& object, const char* key, bool& field);
void readIfPresent(const Json& object, const char* key, std::string& field);
// Lists replace the whole default list.
void readIfPresent(const Json& object, const char* key, std::vector<float>& field);
void readIfPresent(const Json& object, const char* key, std::vector<int32_t>& field);
void readIfPresent(const Json& object, const char* key, std::vector<uint32_t>& field);
void readIfPresent(const Json& object, const char* key, std::vector<std::string>& field);
// "tint", "color", "direction": a JSON array of at least three numbers.
void readIfPresent(const Json& object, const char* key, std::array<float, 3>& field);
// Pairs: a JSON array of at least two numbers, read element by element.
void readIfPresent(const Json& object, const char* key, std::array<float, 2>& field);
void readIfPresent(const Json& object, const char* key, std::array<uint32_t, 2>& field);
// A pair value itself (a required pair such as a landmark part's "at").
void readFloatPair(const Json& value, std::array<float, 2>& pair);
// A text -> number map from a JSON object.
void readIfPresent(const Json& object, const char* key, std::map<std::string, float>& field);
// A DAT id (number or hexadecimal text).
void readIdIfPresent(const Json& object, const char* key, uint32_t& field);

// The value itself when it is an array (an object), else the library's type error
// "type must be array (object), but is " + its type's name.
const Json& requireArray(const Json& value);
const Json& requireObject(const Json& value);

// The value under `key` when `object` is an object holding it, else null.
const Json* findKey(const Json& object, const char* key);

// Walks a table the way the JSON library iterates any value: an array's elements, an
// object's member values in key order, a single scalar as one entry, null as none.
template <typename Fn>
void forEachEntry(const Json& table, Fn&& fn) {
  for (const Json& entry : table) fn(entry);
}

}  // namespace ve
