/*
 * Writes records as compact or indented text and reads their shared parts. jsonI64 widens any JSON
 * number or boolean to 64 bits. decimalKey and the header's forEachDecimalMember read objects
 * keyed by decimal ids. readAttributeArrays and readSkillStates check lengths and state ranges and
 * throw the caller's reason text on a mismatch.
 */
#include "gamedata/record_json.hpp"

#include <stdexcept>

#include "gamedata/number_text.hpp"
#include "platform/saturating_cast.hpp"

namespace ve {

namespace {

template <typename JsonType>
std::string compactText(const JsonType& value) {
  // An indent of -1 writes no spaces or line feeds; passing false keeps non-ASCII characters as
  // UTF-8 instead of escaping them.
  return value.dump(-1, ' ', false, JsonType::error_handler_t::replace);
}

}  // namespace

std::string compactJson(const Json& value) { return compactText(value); }
std::string compactJson(const OrderedJson& value) { return compactText(value); }

std::string dumpIndented(const OrderedJson& value) {
  return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

int64_t jsonI64(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return value.get<int64_t>();
    case Json::value_t::number_unsigned:
      // For example, 2^64 - 1 saturates to the largest int64_t instead of wrapping negative.
      return saturatingCast<int64_t>(value.get<uint64_t>());
    case Json::value_t::number_float:
      return saturatingCast<int64_t>(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    default:
      return jsonI32(value);  // throws the library's type error with the value's type
  }
}

uint32_t decimalKey(const std::string& key) { return parseUnsignedText(key, 10); }

void readAttributeArrays(const Json& doc, std::array<float, kAttributeCount>& attributes,
                         std::array<uint8_t, kAttributeCount>& unlocked, const char* reason) {
  // at() throws when either key is missing, and each value must be an array before its length is
  // compared.
  const Json& values = requireArray(doc.at("attributes"));
  const Json& flags = requireArray(doc.at("attributeUnlocked"));
  // A wrong length throws before any entry is written, leaving both arrays unchanged.
  if (values.size() != kAttributeCount || flags.size() != kAttributeCount) throw std::runtime_error(reason);
  for (size_t i = 0; i < kAttributeCount; ++i) {
    attributes[i] = jsonFloat(values[i]);
    unlocked[i] = static_cast<uint8_t>(jsonU32(flags[i]));
  }
}

std::map<uint32_t, uint8_t> readSkillStates(const OrderedJson& doc, const char* reason) {
  std::map<uint32_t, uint8_t> skills;
  // Ids written differently, such as "7" and "07", land on one map entry, and the one met later in
  // text order wins.
  forEachDecimalMember(doc.at("skills"), [&](uint32_t id, const Json& value) {
    // Read wide so that a huge state cannot wrap into 0..2.
    const int64_t state = jsonI64(value);
    // Only 0, 1 and 2 are kept; -1 or 3 throws the caller's reason.
    if (state < 0 || state > 2) throw std::runtime_error(reason);
    skills[id] = static_cast<uint8_t>(state);
  });
  return skills;
}

}  // namespace ve
