// Character text, one object (members written in this order; * = required when read):
//   "id" i64 | "name"* "heritage"* "class"* string | "gender" i32
//   "attributes"* [6 float] | "attributeUnlocked"* [6 byte]       other lengths fail
//   "skills"* {"<decimal id>": 0..2} | "classSkills" [u32]
//   "tokens" [attribute, skill, spec]       used only with exactly 3 entries
//   "collection" [u32] | "equipped"* [9 u32]                       other lengths fail
//   "itemLevels" {"<decimal wcid>": i32}
//   "stats" [runs, victories, bossKills, totalKills]  exactly 4, else all 0
//   "bestSeconds" float | "pit" [wins, losses]  exactly 2, else 0 | "pyreals" i64
//   "lastBuild" string (a snapshot text, read once: readKeptBuild) | "appearance" {14 indices, 6 shades}
#include "gamedata/character_json.hpp"

#include "gamedata/record_json.hpp"

namespace ve {

namespace {

// Appearance members by key, in the order they are written.
struct AppearanceIndex {
  const char* key;
  int32_t Appearance::*field;
};
struct AppearanceShade {
  const char* key;
  float Appearance::*field;
};

constexpr AppearanceIndex kIndices[] = {
    {"hair", &Appearance::hair},
    {"hairColor", &Appearance::hairColor},
    {"eyes", &Appearance::eyes},
    {"eyeColor", &Appearance::eyeColor},
    {"nose", &Appearance::nose},
    {"mouth", &Appearance::mouth},
    {"headgear", &Appearance::headgear},
    {"shirt", &Appearance::shirt},
    {"pants", &Appearance::pants},
    {"footwear", &Appearance::footwear},
    {"headgearColor", &Appearance::headgearColor},
    {"shirtColor", &Appearance::shirtColor},
    {"pantsColor", &Appearance::pantsColor},
    {"footwearColor", &Appearance::footwearColor},
};
constexpr AppearanceShade kShades[] = {
    {"skinShade", &Appearance::skinShade},         {"hairShade", &Appearance::hairShade},
    {"headgearShade", &Appearance::headgearShade}, {"shirtShade", &Appearance::shirtShade},
    {"pantsShade", &Appearance::pantsShade},       {"footwearShade", &Appearance::footwearShade},
};

OrderedJson appearanceJson(const Appearance& look) {
  OrderedJson out = OrderedJson::object();
  for (const auto& [key, field] : kIndices) out[key] = look.*field;
  for (const auto& [key, field] : kShades) out[key] = floatJson(look.*field);
  return out;
}

void readAppearance(const Json& object, Appearance& look) {
  requireObject(object);
  for (const auto& [key, field] : kIndices) readIfPresent(object, key, look.*field);
  for (const auto& [key, field] : kShades) readIfPresent(object, key, look.*field);
}

// The array under `key` when it has exactly `count` entries; null when it is absent or of
// another length. A present value that is not an array throws.
const Json* arrayOfLength(const Json& doc, const char* key, size_t count) {
  const Json* v = findKey(doc, key);
  if (!v) return nullptr;
  requireArray(*v);
  return v->size() == count ? v : nullptr;
}

CharacterRecord readRecord(const OrderedJson& text) {
  const Json doc = text;
  requireObject(doc);
  CharacterRecord r;
  if (const Json* v = findKey(doc, "id")) r.id = jsonI64(*v);
  r.name = jsonString(doc.at("name"));
  r.heritage = jsonString(doc.at("heritage"));
  r.className = jsonString(doc.at("class"));
  readIfPresent(doc, "gender", r.gender);

  readAttributeArrays(doc, r.attributes, r.attributeUnlocked, "attribute arrays");
  r.skills = readSkillStates(text, "skill state");
  if (const Json* v = findKey(doc, "classSkills")) {
    for (const Json& id : requireArray(*v)) r.classSkills.insert(jsonU32(id));
  }
  if (const Json* tokens = arrayOfLength(doc, "tokens", 3)) {
    r.attributeTokens = jsonI32((*tokens)[0]);
    r.skillTokens = jsonI32((*tokens)[1]);
    r.specTokens = jsonI32((*tokens)[2]);
  }
  if (const Json* v = findKey(doc, "collection")) {
    for (const Json& wcid : requireArray(*v)) r.collection.insert(jsonU32(wcid));
  }
  readFixedArray(doc, "equipped", r.equipped, "equipped slots", jsonU32);
  if (text.contains("itemLevels")) {
    forEachDecimalMember(text.at("itemLevels"),
                         [&](uint32_t wcid, const Json& value) { r.itemLevels[wcid] = jsonI32(value); });
  }
  if (const Json* stats = arrayOfLength(doc, "stats", 4)) {
    r.runs = jsonI32((*stats)[0]);
    r.victories = jsonI32((*stats)[1]);
    r.bossKills = jsonI32((*stats)[2]);
    r.totalKills = jsonU32((*stats)[3]);
  }
  readIfPresent(doc, "bestSeconds", r.bestSeconds);
  if (const Json* pit = arrayOfLength(doc, "pit", 2)) {
    r.pitWins = jsonI32((*pit)[0]);
    r.pitLosses = jsonI32((*pit)[1]);
  }
  if (const Json* v = findKey(doc, "pyreals")) r.pyreals = jsonI64(*v);
  std::string build;
  readIfPresent(doc, "lastBuild", build);
  r.lastBuild = readKeptBuild(std::move(build));
  if (const Json* v = findKey(doc, "appearance")) readAppearance(*v, r.appearance);
  return r;
}

}  // namespace

std::string characterRecordToJson(const CharacterRecord& r) {
  OrderedJson out = OrderedJson::object();
  out["id"] = r.id;
  out["name"] = r.name;
  out["heritage"] = r.heritage;
  out["class"] = r.className;
  out["gender"] = r.gender;
  out["attributes"] = floatArray(r.attributes);
  out["attributeUnlocked"] = unsignedArray(r.attributeUnlocked);
  out["skills"] = idObject(r.skills);
  out["classSkills"] = unsignedArray(r.classSkills);
  out["tokens"] = {r.attributeTokens, r.skillTokens, r.specTokens};
  out["collection"] = unsignedArray(r.collection);
  out["equipped"] = unsignedArray(r.equipped);
  out["itemLevels"] = idObject(r.itemLevels);
  out["stats"] = {r.runs, r.victories, r.bossKills, r.totalKills};
  out["bestSeconds"] = floatJson(r.bestSeconds);
  out["pit"] = {r.pitWins, r.pitLosses};
  out["pyreals"] = r.pyreals;
  out["lastBuild"] = r.lastBuild.text();
  out["appearance"] = appearanceJson(r.appearance);
  return compactJson(out);
}

bool parseCharacterRecord(std::string_view text, CharacterRecord& out) {
  try {
    return readCharacterRecord(parseBoundedJson<OrderedJson>(text), out);
  } catch (const std::exception&) {
    return false;
  }
}

bool readCharacterRecord(const OrderedJson& value, CharacterRecord& out) {
  try {
    out = readRecord(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool parseAppearanceJson(std::string_view text, Appearance& out) {
  try {
    OrderedJson look = parseBoundedJson<OrderedJson>(text);
    OrderedJson record = OrderedJson::parse(characterRecordToJson(CharacterRecord{}));
    record["appearance"] = std::move(look);
    CharacterRecord read;
    if (!parseCharacterRecord(compactJson(record), read)) return false;
    out = read.appearance;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ve
