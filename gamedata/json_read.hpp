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
// numeric types; a floating value converted to an integer is truncated toward zero, and any
// number outside the type's range saturates at its least or most. Anything else throws
// "type must be number, but is " + the type's name.
float jsonFloat(const Json& value);
int32_t jsonI32(const Json& value);
uint32_t jsonU32(const Json& value);
// Numbers only, no booleans (a seed, a time-out).
uint64_t jsonU64(const Json& value);
int32_t jsonNumberI32(const Json& value);
bool jsonBool(const Json& value);
std::string jsonString(const Json& value);

// A DAT id: a whole number from 0 to 0xFFFFFFFF, written as a JSON number or as a text of
// hexadecimal digits with an optional "0x" (parseHexId), one rule for every form. A number
// below 0 or above 0xFFFFFFFF, or a text above it, throws std::out_of_range "stoul argument
// out of range"; a number with a fraction and any other text (a sign, blanks, nothing or
// something after the digits) std::invalid_argument "invalid stoul argument"; another JSON type
// "type must be string, but is " + its type's name.
uint32_t jsonToId(const Json& value);
// A DAT id from a hexadecimal text only, by the same rule.
uint32_t hexStringId(const Json& value);

// A JSON error (or a DAT id text that does not read) raised while converting the value under a
// key: the key in quotes, a colon and the error's own text ("\"runSeconds\":
// [json.exception.type_error.302] type must be number, but is string"). It keeps the value's
// place, so a loader holding the whole document names the whole key path (`pathText`).
class JsonKeyError : public std::runtime_error {
 public:
  // `value` is the value under the key, or, for a required key that is missing (or looked up in
  // something that is not an object), the object it was looked up in (`inObject`).
  JsonKeyError(const std::string& key, const std::exception& cause, const Json* value = nullptr,
               bool inObject = false);

  // The text with the key's whole path in `root` ("\"waves[2].mix.charger\": ..."); the key
  // alone when the value does not lie in `root`.
  std::string pathText(const Json& root) const;

 private:
  std::string key_;
  std::string cause_;
  const Json* value_ = nullptr;
  bool inObject_ = false;
};

// The path of `target` within `root` in the rule files' notation (`camera.lobby.distance`,
// `waves[2].mix.charger`); empty when it is not there (or is `root` itself).
std::string jsonPath(const Json& root, const Json* target);

// Runs read(), naming `key` (and the place of `value`, when given) in any JSON or id error it
// raises. An error already named by an inner key passes unchanged: the innermost is the most exact.
template <typename Read>
decltype(auto) readUnderKey(const std::string& key, Read&& read, const Json* value = nullptr) {
  try {
    return read();
  } catch (const Json::exception& e) {
    throw JsonKeyError(key, e, value);
  } catch (const std::invalid_argument& e) {  // a DAT id text without digits
    throw JsonKeyError(key, e, value);
  } catch (const std::out_of_range& e) {  // a DAT id text above 32 bits
    throw JsonKeyError(key, e, value);
  }
}

// A required key's value (a block, a table or a single value): the library's error named with the
// key when it is missing or `object` is not an object.
const Json& requiredValue(const Json& object, const char* key);

// The same for a value that must be an array; the type error is named with the key too.
const Json& requiredArray(const Json& object, const char* key);

// A required key's value through convert: the library's error when the key is missing, the key
// named when its value does not convert.
template <typename Convert>
auto readRequired(const Json& object, const char* key, Convert&& convert) {
  const Json& value = requiredValue(object, key);
  return readUnderKey(
      key, [&] { return convert(value); }, &value);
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
