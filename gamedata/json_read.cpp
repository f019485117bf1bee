/*
 * Converts values of the JSON library into the float, integer, id, string, list and array fields
 * the rule readers fill, and locates keys and key paths. Errors are thrown as the library's own
 * exception types and message forms. Each readIfPresent overload goes through readPresent, which
 * converts a value only when findKey finds it. JsonKeyError stores a pointer to the value where a
 * lookup failed, and pathText later finds that value's path from the root by address, so the
 * document must still be alive and unchanged.
 */
#include "gamedata/json_read.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "gamedata/number_text.hpp"
#include "platform/saturating_cast.hpp"

namespace ve {

namespace {

// Builds the library's type_error 302 in its own "type must be ..., but is ..." wording.
[[noreturn]] void throwTypeError(const Json& value, const char* expected) {
  throw Json::type_error::create(
      302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

[[noreturn]] void throwIdOutOfRange() { throw std::out_of_range("stoul argument out of range"); }

// Integers and floats go through saturatingCast to Int. Booleans give 1 or 0 only when
// acceptBoolean is set, and every other type, such as strings or null, throws type error 302.
// Example: jsonU32(true) is 1, while jsonU64(true) throws.
template <typename Int>
Int jsonInteger(const Json& value, bool acceptBoolean) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return saturatingCast<Int>(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return saturatingCast<Int>(value.get<uint64_t>());
    case Json::value_t::number_float:
      return saturatingCast<Int>(value.get<double>());
    case Json::value_t::boolean:
      if (acceptBoolean) return value.get<bool>() ? 1 : 0;
      break;
    default:
      break;
  }
  throwTypeError(value, "number");
}

// Converts into a local list and assigns it only after every element succeeds, so a bad element
// leaves field as it was.
template <typename T, typename Convert>
void readList(const Json& value, std::vector<T>& field, Convert convert) {
  if (!value.is_array()) throwTypeError(value, "array");
  std::vector<T> list;
  list.reserve(value.size());
  for (const Json& element : value) list.push_back(convert(element));
  field = std::move(list);
}

// Pairs are indexed like the JSON library's operator[]: a non-array is its type error 305.
const Json& requirePairArray(const Json& value) {
  if (!value.is_array()) {
    throw Json::type_error::create(
        305, std::string("cannot use operator[] with a numeric argument with ") + value.type_name(), &value);
  }
  return value;
}

}  // namespace

// Booleans read as 1 or 0, and integers are rounded to float precision, so very large ones lose
// low digits.
float jsonFloat(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return static_cast<float>(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<float>(value.get<uint64_t>());
    case Json::value_t::number_float: {
      double d = value.get<double>();
      // Beyond the float range the result is the infinity IEEE conversion would give.
      if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        // Casting such a double straight to float is undefined behaviour in C++, so the sign picks
        // the infinity here.
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      }
      return static_cast<float>(d);
    }
    case Json::value_t::boolean:
      return value.get<bool>() ? 1.0f : 0.0f;
    default:
      throwTypeError(value, "number");
  }
}

// The two 32-bit readers accept booleans, while jsonU64 and jsonNumberI32 accept only numbers.
int32_t jsonI32(const Json& value) { return jsonInteger<int32_t>(value, true); }
uint32_t jsonU32(const Json& value) { return jsonInteger<uint32_t>(value, true); }
uint64_t jsonU64(const Json& value) { return jsonInteger<uint64_t>(value, false); }
int32_t jsonNumberI32(const Json& value) { return jsonInteger<int32_t>(value, false); }
// Both rely on the library's get, which throws its type error for any other type, so numbers are
// never turned into bools or strings.
bool jsonBool(const Json& value) { return value.get<bool>(); }
std::string jsonString(const Json& value) { return value.get<std::string>(); }

// Numbers must be whole and within 0 to 0xFFFFFFFF. Example: 7 and 7.0 give 7, 7.5 throws
// invalid_argument, and -1 or 2^32 throw out_of_range. Any non-number goes to hexStringId.
uint32_t jsonToId(const Json& value) {
  constexpr uint64_t kMost = 0xFFFFFFFFull;
  switch (value.type()) {
    case Json::value_t::number_unsigned:
      if (value.get<uint64_t>() > kMost) throwIdOutOfRange();
      return static_cast<uint32_t>(value.get<uint64_t>());
    case Json::value_t::number_integer:
      if (value.get<int64_t>() < 0 || value.get<int64_t>() > static_cast<int64_t>(kMost)) throwIdOutOfRange();
      return static_cast<uint32_t>(value.get<int64_t>());
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      if (!(d >= 0.0 && d <= static_cast<double>(kMost))) throwIdOutOfRange();
      if (d != std::trunc(d)) throw std::invalid_argument("invalid stoul argument");
      return static_cast<uint32_t>(d);
    }
    default:
      return hexStringId(value);
  }
}

uint32_t hexStringId(const Json& value) {
  if (!value.is_string()) throwTypeError(value, "string");
  return parseHexId(value.get_ref<const std::string&>());
}

const Json& requireArray(const Json& value) {
  if (!value.is_array()) throwTypeError(value, "array");
  return value;
}

const Json& requireObject(const Json& value) {
  if (!value.is_object()) throwTypeError(value, "object");
  return value;
}

// at() throws out_of_range for a missing key and type_error when object is not an object. Both
// become a JsonKeyError that points at object with inObject set, so pathText can append the key to
// the object's path.
const Json& requiredValue(const Json& object, const char* key) {
  try {
    return object.at(key);
  } catch (const Json::exception& e) {
    throw JsonKeyError(key, e, &object, true);
  }
}

// A present value of the wrong type is reported under key, with the value itself as its place in
// the document.
const Json& requiredArray(const Json& object, const char* key) {
  const Json& value = requiredValue(object, key);
  return readUnderKey(
      key, [&]() -> const Json& { return requireArray(value); }, &value);
}

// Returns null for a non-object too, so an optional lookup on a mistyped parent is skipped instead
// of failing.
const Json* findKey(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The cause's text is copied because the cause exception may be gone by the time the message is
// built.
JsonKeyError::JsonKeyError(const std::string& key, const std::exception& cause, const Json* value, bool inObject)
    : std::runtime_error("\"" + key + "\": " + cause.what()),
      key_(key),
      cause_(cause.what()),
      value_(value),
      inObject_(inObject) {}

// Example: a missing "id" inside skills.war stores the war object, whose path "skills.war" becomes
// "skills.war.id". When value_ is the root, the key alone is used, and the same happens when
// value_ is not found under root.
std::string JsonKeyError::pathText(const Json& root) const {
  std::string path = jsonPath(root, value_);
  if (inObject_ && (!path.empty() || value_ == &root)) path += (path.empty() ? "" : ".") + key_;
  return "\"" + (path.empty() ? key_ : path) + "\": " + cause_;
}

namespace {

// Depth-first search by address; documents are read through the nesting bound, so the
// recursion is as shallow as they are.
bool findPath(const Json& node, const Json* target, std::string& path) {
  // Matches by address, not by content. Object keys join with dots except at the top, and array
  // indices are written as [i], giving for example waves[2].count. The resize undoes each branch
  // that failed.
  if (&node == target) return true;
  const size_t mark = path.size();
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      path += (mark == 0 ? "" : ".") + it.key();
      if (findPath(it.value(), target, path)) return true;
      path.resize(mark);
    }
  } else if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) {
      path += "[" + std::to_string(i) + "]";
      if (findPath(node[i], target, path)) return true;
      path.resize(mark);
    }
  }
  return false;
}

}  // namespace

std::string jsonPath(const Json& root, const Json* target) {
  std::string path;
  if (!target || !findPath(root, target, path)) return {};
  return path;
}

namespace {

// Reads the value under key, when present, through read(value).
template <typename Read>
void readPresent(const Json& object, const char* key, Read&& read) {
  // An absent key never touches field, which is how the struct defaults survive.
  if (const Json* v = findKey(object, key)) readUnderKey(key, [&] { read(*v); }, v);
}

}  // namespace

void readIfPresent(const Json& object, const char* key, float& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonFloat(v); });
}
void readIfPresent(const Json& object, const char* key, int32_t& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonI32(v); });
}
void readIfPresent(const Json& object, const char* key, uint32_t& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonU32(v); });
}
void readIfPresent(const Json& object, const char* key, bool& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonBool(v); });
}
void readIfPresent(const Json& object, const char* key, std::string& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonString(v); });
}
void readIfPresent(const Json& object, const char* key, std::vector<float>& field) {
  readPresent(object, key, [&](const Json& v) { readList(v, field, jsonFloat); });
}
void readIfPresent(const Json& object, const char* key, std::vector<int32_t>& field) {
  readPresent(object, key, [&](const Json& v) { readList(v, field, jsonI32); });
}
void readIfPresent(const Json& object, const char* key, std::vector<uint32_t>& field) {
  readPresent(object, key, [&](const Json& v) { readList(v, field, jsonU32); });
}
void readIfPresent(const Json& object, const char* key, std::vector<std::string>& field) {
  readPresent(object, key, [&](const Json& v) { readList(v, field, jsonString); });
}

// Reads exactly elements 0 to 2 and ignores the rest. A shorter array throws from at() after the
// elements before the missing one are already written into field.
void readIfPresent(const Json& object, const char* key, std::array<float, 3>& field) {
  readPresent(object, key, [&](const Json& v) {
    if (!v.is_array()) throwTypeError(v, "array");
    for (size_t i = 0; i < 3; ++i) field[i] = jsonFloat(v.at(i));
  });
}

// Elements past the second are ignored. A one-element array throws from at() after pair[0] has
// been written.
void readFloatPair(const Json& value, std::array<float, 2>& pair) {
  const Json& array = requirePairArray(value);
  pair[0] = jsonFloat(array.at(0));
  pair[1] = jsonFloat(array.at(1));
}

void readIfPresent(const Json& object, const char* key, std::array<float, 2>& field) {
  readPresent(object, key, [&](const Json& v) { readFloatPair(v, field); });
}

void readIfPresent(const Json& object, const char* key, std::array<uint32_t, 2>& field) {
  readPresent(object, key, [&](const Json& v) {
    const Json& pair = requirePairArray(v);
    field[0] = jsonU32(pair.at(0));
    field[1] = jsonU32(pair.at(1));
  });
}

// Each value is read under its own key, so an error names the inner key. The map replaces field
// only when every value converts.
void readIfPresent(const Json& object, const char* key, std::map<std::string, float>& field) {
  readPresent(object, key, [&](const Json& v) {
    requireObject(v);
    std::map<std::string, float> map;
    for (auto it = v.begin(); it != v.end(); ++it)
      map[it.key()] = readUnderKey(it.key(), [&] { return jsonFloat(it.value()); }, &it.value());
    field = std::move(map);
  });
}

// Goes through jsonToId, so the value may be a whole number or a string.
void readIdIfPresent(const Json& object, const char* key, uint32_t& field) {
  readPresent(object, key, [&](const Json& v) { field = jsonToId(v); });
}

}  // namespace ve
