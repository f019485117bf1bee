/*
 * Tests loadProgression, which reads progression.json and vem/items.json from a data folder into
 * ProgressionRules and, on failure, returns false with a message. Each test starts from
 * minimalProgressionJson, changes one part, and writes both documents into a temporary folder
 * through loadProgressionDoc. It then checks either the loaded fields or the exact error text.
 * That text names the file, the dotted key path and the json library's exception message. The file
 * also covers slotFromLocations, which maps an item's location mask to an equipment slot, and
 * findItem, which looks up the loaded catalogue.
 */
#include "gamedata/progression_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/json_read.hpp"
#include "tests/gamedata/rule_files.hpp"

namespace ve {
namespace {

using test::minimalProgressionJson;
using test::TempFolder;

// The outcome of one load: ok is loadProgression's return value, error holds its message when it
// fails, and rules holds whatever was read.
struct LoadedProgression {
  bool ok = false;
  std::string error;
  ProgressionRules rules;
};

// items defaults to an empty catalogue, so tests that are only about progression.json still have a
// vem/items.json that loads.
LoadedProgression loadProgressionDoc(const Json& progression, const Json& items = Json::parse(R"({"items": []})")) {
  TempFolder temp;
  temp.write("progression.json", progression.dump());
  temp.write("vem/items.json", items.dump());
  LoadedProgression l;
  // loadProgression reads both files relative to the folder path and writes its message through
  // the error pointer.
  l.ok = loadProgression(temp.path(), l.rules, &l.error);
  return l;
}

// Equality with ProgressionRules{} alone would still pass if a default changed, so the explicit
// checks below pin some default values themselves.
TEST(LoadProgression, MinimalFilesLeaveEveryDefault) {
  LoadedProgression l = loadProgressionDoc(minimalProgressionJson());
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.rules, ProgressionRules{});
  EXPECT_EQ(l.rules.shop.pyrealIcon, 0x0600229Fu);
  EXPECT_EQ(l.rules.itemBonuses.missile.damagePctPerMod, 40.0f);
  EXPECT_EQ(l.rules.itemBonuses.missile.missileDamagePerMod, 12.0f);
  EXPECT_EQ(l.rules.fallbackAbility, "strike");
}

TEST(LoadProgression, EachRequiredMemberIsNamedWhenMissing) {
  // Pointers to every member the loader requires. The nested ones, such as /tokens/bossKill, check
  // that a missing child is reported with its full path.
  const char* pointers[] = {
      "/skillUnlockCost",  "/magicSkills",        "/runSkills",         "/tokens",
      "/tokens/bossKill",  "/tokens/victory",     "/tokens/milestones", "/drops",
      "/itemBonuses",      "/itemBonuses/caster", "/itemBonuses/melee", "/itemBonuses/armor",
      "/itemBonuses/Ring", "/itemBonuses/Wrist",  "/itemBonuses/Neck"};
  for (const char* p : pointers) {
    Json doc = minimalProgressionJson();
    Json::json_pointer pointer(p);
    // Erases the last key from its parent object; for "/tokens/bossKill" that removes "bossKill"
    // from the "tokens" object.
    doc[pointer.parent_pointer()].erase(pointer.back());
    LoadedProgression l = loadProgressionDoc(doc);
    EXPECT_FALSE(l.ok) << p;
    // Builds the dotted path the message uses from the pointer: "/itemBonuses/Ring" becomes
    // "itemBonuses.Ring".
    std::string path = std::string(p).substr(1);
    std::replace(path.begin(), path.end(), '/', '.');
    // The message ends with the json library's out_of_range 403 text, which quotes only the last
    // key.
    EXPECT_EQ(l.error, "progression.json: \"" + path + "\": [json.exception.out_of_range.403] key '" +
                           pointer.back() + "' not found");
  }
}

TEST(LoadProgression, ReadsRulesAndCatalogue) {
  Json doc = minimalProgressionJson();
  // The second run skill has no perRank, which is expected to read as 0 rather than fail.
  doc["runSkills"] =
      Json::parse(R"([{"id": 7, "effect": "speed", "perRank": 0.01}, {"id": 8, "effect": "melee"}])");
  // A milestone without a skill is expected to read its skill as 0.
  doc["tokens"]["milestones"] = Json::parse(R"([{"minute": 5, "attribute": 1}])");
  // The "default" key goes to defaultWeapon and is not kept in classWeapons, as the check further
  // down expects.
  doc["classWeapons"] = Json::parse(R"({"default": 300, "War Mage": 400})");
  // wcid 3 is listed under both rare and legendary and is expected to end up legendary (rarity 2).
  // wcid 77 matches no item, and the load still succeeds.
  doc["rarity"] = Json::parse(R"({"rare": [2, 3, 77], "legendary": [3]})");
  // pyrealIcon is a bare hex string. The price keys are read as numbers: " 13x" is expected to
  // give 13, and 60.7 to give 60.
  doc["shop"] = Json::parse(R"({"pyrealIcon": "0600229E", "priceOverrides": {"12": 50, " 13x": 60.7}})");
  // spellLevelSkill keeps fractional values, such as 20.5.
  doc["spellLevelSkill"] = Json::parse("[10, 20.5]");
  // A setup or icon may be a "0x" hex string, a plain number or null, which reads as 0. The Wand's
  // 33554688 is 0x02000100, the same value as the Hat's string. The repeated wcid 1 is kept as a
  // separate entry.
  Json items = Json::parse(R"({"items": [
    {"wcid": 1, "name": "Hat", "setup": "0x02000100", "icon": 100663296, "validLocations": 1},
    {"wcid": 2, "name": "Wand", "setup": 33554688, "icon": null, "validLocations": 16777216},
    {"wcid": 3, "name": "Blade", "setup": null, "icon": "06000001", "validLocations": 1048576, "damage": 9.9},
    {"wcid": 1, "name": "Second hat", "setup": 1, "icon": 1}
  ]})");
  LoadedProgression l = loadProgressionDoc(doc, items);
  ASSERT_TRUE(l.ok) << l.error;
  const ProgressionRules& r = l.rules;
  ASSERT_EQ(r.runSkills.size(), 2u);
  EXPECT_EQ(r.runSkills[1].perRank, 0.0f);
  ASSERT_EQ(r.tokens.milestones.size(), 1u);
  EXPECT_EQ(r.tokens.milestones[0].skill, 0);
  EXPECT_EQ(r.defaultWeapon, 300u);
  EXPECT_EQ(r.classWeapons, (std::map<std::string, uint32_t>{{"War Mage", 400}}));
  EXPECT_EQ(r.shop.pyrealIcon, 0x0600229Eu);
  EXPECT_EQ(r.shop.priceOverrides, (std::map<uint32_t, int32_t>{{12, 50}, {13, 60}}));
  EXPECT_EQ(r.spellLevelSkill, (std::vector<float>{10.0f, 20.5f}));
  // All four entries stay, including the second wcid 1, so the catalogue does not drop duplicates.
  ASSERT_EQ(r.items.size(), 4u);
  EXPECT_EQ(r.items[0].setup, 0x02000100u);
  EXPECT_EQ(r.items[1].setup, 0x02000100u);
  EXPECT_EQ(r.items[1].icon, 0u);
  EXPECT_EQ(r.items[2].setup, 0u);
  // The damage of 9.9 is expected to arrive as 9.
  EXPECT_EQ(r.items[2].damage, 9);
  EXPECT_EQ(r.items[0].rarity, 0);
  EXPECT_EQ(r.items[1].rarity, 1);
  EXPECT_EQ(r.items[2].rarity, 2);  // listed in both: legendary
  EXPECT_TRUE(r.items[1].caster);
  EXPECT_TRUE(r.items[2].melee);
  // With wcid 1 listed twice, findItem returns the first entry, "Hat"; a wcid that is absent gives
  // nullptr.
  EXPECT_EQ(r.findItem(1)->name, "Hat");
  EXPECT_EQ(r.findItem(99), nullptr);
}

// The slot tests run in a fixed order, so a mask with several bits takes the first slot that
// matches. 0x201 holds both the Head bit 0x1 and the Chest bit 0x200 and gives Head. A mask of 0
// falls through to Ring.
TEST(SlotFromLocations, FirstMatchingTestWins) {
  const std::pair<uint32_t, EquipSlot> cases[] = {
      {0x100000, EquipSlot::Weapon}, {0x400000, EquipSlot::Weapon}, {0x1000000, EquipSlot::Weapon},
      {0x1, EquipSlot::Head},        {0x201, EquipSlot::Head},      {0x200, EquipSlot::Chest},
      {0x20, EquipSlot::Hands},      {0x4000, EquipSlot::Legs},     {0x100, EquipSlot::Feet},
      {0x8000, EquipSlot::Neck},     {0x10000, EquipSlot::Wrist},   {0x40000, EquipSlot::Ring},
      {0, EquipSlot::Ring},
  };
  // On failure the mask is printed in hex, so it can be matched against the table above.
  for (auto [mask, slot] : cases) EXPECT_EQ(slotFromLocations(mask), slot) << std::hex << mask;
}

// Each case writes value at pointer into the minimal progression document and loads it against its
// own items document. Setting /schemaVersion to 2 leaves progression.json loadable, so those cases
// fail on items.json.
TEST(LoadProgression, ErrorTexts) {
  struct Case {
    const char* pointer;
    const char* value;
    const char* items;
    const char* error;
  };
  const char* okItems = R"({"items": []})";
  // Messages about items name "items.json" without its vem/ folder and index arrays as items[0]. A
  // bare number where an item belongs fails on wcid, the first key read. "invalid stoul argument"
  // is the text of the std::invalid_argument that std::stoul throws.
  const Case cases[] = {
      {"/fallbackAbility", "3", okItems,
       "progression.json: \"fallbackAbility\": [json.exception.type_error.302] type must be string, but is "
       "number"},
      {"/shop", R"({"pyrealIcon": 100663455})", okItems,
       "progression.json: \"shop.pyrealIcon\": [json.exception.type_error.302] type must be string, but is "
       "number"},
      {"/shop", R"({"priceOverrides": {"x": 1}})", okItems,
       "progression.json: \"shop.priceOverrides.x\": invalid stoul argument"},
      {"/runSkills", R"([{"id": 1}])", okItems,
       "progression.json: \"runSkills[0].effect\": [json.exception.out_of_range.403] key 'effect' not found"},
      {"/drops/chestXp", R"("lots")", okItems,
       "progression.json: \"drops.chestXp\": [json.exception.type_error.302] type must be number, but is "
       "string"},
      {"/schemaVersion", "2", R"({"items": [{"wcid": 1, "name": "x", "setup": 1}]})",
       "items.json: \"items[0].icon\": [json.exception.out_of_range.403] key 'icon' not found"},
      {"/schemaVersion", "2", R"({"items": [{"wcid": 1, "name": "x", "setup": "zz", "icon": 1}]})",
       "items.json: \"items[0].setup\": invalid stoul argument"},
      {"/schemaVersion", "2", R"({"items": [{"wcid": 1, "name": 5, "setup": 1, "icon": 1}]})",
       "items.json: \"items[0].name\": [json.exception.type_error.302] type must be string, but is number"},
      {"/schemaVersion", "2", R"({"items": [4]})",
       "items.json: \"items[0].wcid\": [json.exception.type_error.304] cannot use at() with number"},
      {"/schemaVersion", "2", R"({})",
       "items.json: \"items\": [json.exception.out_of_range.403] key 'items' not found"},
  };
  for (const Case& c : cases) {
    Json doc = minimalProgressionJson();
    // Non-const operator[] with a pointer creates a missing member, so "/schemaVersion" is added
    // rather than required.
    doc[Json::json_pointer(c.pointer)] = Json::parse(c.value);
    LoadedProgression l = loadProgressionDoc(doc, Json::parse(c.items));
    EXPECT_FALSE(l.ok) << c.pointer << " " << c.items;
    EXPECT_EQ(l.error, c.error) << c.pointer << " " << c.items;
  }
}

// progression.json is opened before vem/items.json, so the second message appears only once the
// first file exists. The same rules and error objects are reused, and each failure overwrites
// error.
TEST(LoadProgression, MissingFilesUseShortNames) {
  TempFolder temp;
  ProgressionRules rules;
  std::string error;
  EXPECT_FALSE(loadProgression(temp.path(), rules, &error));
  EXPECT_EQ(error, "cannot open progression.json");
  temp.write("progression.json", minimalProgressionJson().dump());
  EXPECT_FALSE(loadProgression(temp.path(), rules, &error));
  EXPECT_EQ(error, "cannot open vem/items.json");
}

}  // namespace
}  // namespace ve
