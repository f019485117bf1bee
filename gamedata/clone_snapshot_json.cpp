// Snapshot text, one object (members written in this order; * = required when read):
//   "schemaVersion"* i32 | "id" "playerId" string | "characterId" i64
//   "name"* "heritage"* "class"* string | "gender" i32 | "level"* i32
//   "attributes"* [6 float] | "attributeUnlocked"* [6 byte]        other lengths fail
//   "skills"* {"<decimal id>": 0..2} | "skillRanks" {"<decimal id>": float}
//   "warRanks" "lifeRanks" float | "abilities"* [{"key" string, "level" i32}]
//   "equipped"* [9 u32] | "itemLevels" [9 i32]                       other lengths fail
//   "wins" "losses" i32 | "bot" boolean
#include "gamedata/clone_snapshot_json.hpp"

#include "gamedata/record_json.hpp"

namespace ve {

namespace {

// Lookups go through a Json copy of the text, while skills and skillRanks are read from the
// ordered text itself; a missing required key or a value of the wrong type throws, and the callers
// turn that into false.
CloneSnapshot readSnapshot(const OrderedJson& text) {
  const Json doc = text;
  requireObject(doc);
  CloneSnapshot s;
  s.schemaVersion = jsonI32(doc.at("schemaVersion"));
  readIfPresent(doc, "id", s.id);
  readIfPresent(doc, "playerId", s.playerId);
  if (const Json* v = findKey(doc, "characterId")) s.characterId = jsonI64(*v);
  s.name = jsonString(doc.at("name"));
  s.heritage = jsonString(doc.at("heritage"));
  s.className = jsonString(doc.at("class"));
  readIfPresent(doc, "gender", s.gender);
  s.level = jsonI32(doc.at("level"));
  readAttributeArrays(doc, s.attributes, s.attributeUnlocked, "attribute arrays must have 6 entries");
  s.skills = readSkillStates(text, "bad skill state");
  if (text.contains("skillRanks")) {
    forEachDecimalMember(text.at("skillRanks"),
                         [&](uint32_t id, const Json& value) { s.skillRanks[id] = jsonFloat(value); });
  }
  readIfPresent(doc, "warRanks", s.warRanks);
  readIfPresent(doc, "lifeRanks", s.lifeRanks);
  // The array is required; every entry needs both "key" and "level", and entries are kept in text
  // order, repeats included.
  for (const Json& entry : requireArray(doc.at("abilities"))) {
    requireObject(entry);
    s.abilities.push_back({jsonString(entry.at("key")), jsonI32(entry.at("level"))});
  }
  readFixedArray(doc, "equipped", s.equipped, "equipped must have 9 slots", jsonU32);
  // An absent "itemLevels" leaves every slot at 0.
  if (doc.contains("itemLevels"))
    readFixedArray(doc, "itemLevels", s.itemLevels, "itemLevels must have 9 slots", jsonI32);
  readIfPresent(doc, "wins", s.wins);
  readIfPresent(doc, "losses", s.losses);
  readIfPresent(doc, "bot", s.bot);
  return s;
}

}  // namespace

// Every member is written, defaults included, so the text always holds the keys readSnapshot
// requires.
std::string cloneSnapshotToJson(const CloneSnapshot& s) {
  OrderedJson out = OrderedJson::object();
  out["schemaVersion"] = s.schemaVersion;
  out["id"] = s.id;
  out["playerId"] = s.playerId;
  out["characterId"] = s.characterId;
  out["name"] = s.name;
  out["heritage"] = s.heritage;
  out["class"] = s.className;
  out["gender"] = s.gender;
  out["level"] = s.level;
  out["attributes"] = floatArray(s.attributes);
  out["attributeUnlocked"] = unsignedArray(s.attributeUnlocked);
  out["skills"] = idObject(s.skills);
  out["skillRanks"] = idObject(s.skillRanks);
  out["warRanks"] = floatJson(s.warRanks);
  out["lifeRanks"] = floatJson(s.lifeRanks);
  OrderedJson abilities = OrderedJson::array();
  for (const SnapshotAbility& a : s.abilities) abilities.push_back({{"key", a.key}, {"level", a.level}});
  out["abilities"] = std::move(abilities);
  out["equipped"] = unsignedArray(s.equipped);
  // The signed levels are written as a plain JSON array of numbers.
  out["itemLevels"] = s.itemLevels;
  out["wins"] = s.wins;
  out["losses"] = s.losses;
  out["bot"] = s.bot;
  return compactJson(out);
}

bool parseCloneSnapshot(std::string_view text, CloneSnapshot& out, JsonLimits limits) {
  try {
    // The limits bound the parse; a refusal or parse error is caught below, and out is replaced
    // only inside readCloneSnapshot.
    return readCloneSnapshot(parseBoundedJson<OrderedJson>(text, limits), out);
  } catch (const std::exception&) {
    return false;
  }
}

bool readCloneSnapshot(const OrderedJson& value, CloneSnapshot& out) {
  try {
    // The record is built whole before the assignment, so a throw partway through leaves out as it
    // was.
    out = readSnapshot(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ve
