/*
 * Tests loadBiome, which fills a Biome from a JSON file or returns false with a message naming the
 * file, the member path and the cause. Most tests start from minimalBiomeJson, change one member
 * by JSON pointer, and load the result through loadBiomeDoc as biomes/grassland.json in a
 * TempFolder. Messages either pass on the JSON library's exception text or state the range a value
 * must lie in. parseScatterCategory is tested on its own for exact names.
 */
#include "gamedata/biome.hpp"

#include <gtest/gtest.h>

#include "tests/gamedata/rule_files.hpp"

namespace ve {
namespace {

using test::minimalBiomeJson;
using test::TempFolder;

// Result of one load: the return value, the error text and the biome filled in.
struct LoadedBiome {
  bool ok = false;
  std::string error;
  Biome biome;
};

LoadedBiome loadBiomeDoc(const Json& doc) {
  TempFolder temp;
  LoadedBiome l;
  // The file name grassland.json is what every error message begins with.
  l.ok = loadBiome(temp.write("biomes/grassland.json", doc.dump()), l.biome, &l.error);
  return l;
}

TEST(LoadBiome, RequiredObjectsOnlyLeaveTheDefaults) {
  LoadedBiome l = loadBiomeDoc(minimalBiomeJson());
  ASSERT_TRUE(l.ok) << l.error;
  Biome expected;
  // Only the chest and shrine ids differ from a default Biome. The lifestone is absent, so its id
  // stays 0, and the landmark count defaults to 3 to 6.
  expected.interactables.chest.id = 0x02000A00;
  expected.interactables.shrine.id = 0x02000B00;
  EXPECT_EQ(l.biome, expected);
  EXPECT_EQ(l.biome.interactables.lifestone.id, 0u);
  EXPECT_EQ(l.biome.landmarks.count, (std::array<uint32_t, 2>{3, 6}));
}

TEST(LoadBiome, ReadsTablesAndPairs) {
  Json doc = minimalBiomeJson();
  doc["name"] = "grassland";
  doc["terrain"]["layers"] = Json::parse(R"([{"name": "grass", "terrainType": "LushGrass"}])");
  doc["scatter"] = Json::parse(R"([{"category": "Tree", "spacing": 9, "collide": true, "models": [
      {"id": "0x02000C01"}, {"id": "02000C02", "weight": 2, "scale": [0.8, 1.3]}]}])");
  doc["landmarks"] = Json::parse(R"({"count": [1, 2], "templates": [
      {"name": "ruin", "parts": [{"id": "0x01000D01", "at": [4, -2]}, {"id": "0x01000D02", "at": [0, 1], "yaw": 90}]}]})");
  doc["interactables"]["lifestone"] = Json::parse(R"({"id": "0x02000E00", "count": 4})");
  doc["bossArena"] = Json::parse(R"({"distance": [0.5, 0.7], "ring": "0x02000F00"})");
  doc["fog"] = Json::parse(R"({"color": [0.1, 0.2, 0.3]})");
  LoadedBiome l = loadBiomeDoc(doc);
  ASSERT_TRUE(l.ok) << l.error;
  const Biome& b = l.biome;
  EXPECT_EQ(b.name, "grassland");
  ASSERT_EQ(b.terrain.layers.size(), 1u);
  EXPECT_EQ(b.terrain.layers[0].terrainType, "LushGrass");
  ASSERT_EQ(b.scatter.size(), 1u);
  // Category matching is exact, so "Tree" becomes Other and keeps its text in categoryName.
  EXPECT_EQ(b.scatter[0].category, ScatterCategory::Other);
  EXPECT_EQ(b.scatter[0].categoryName, "Tree");
  EXPECT_TRUE(b.scatter[0].collide);
  ASSERT_EQ(b.scatter[0].models.size(), 2u);
  EXPECT_EQ(b.scatter[0].models[0].scale, (std::array<float, 2>{1.0f, 1.0f}));
  EXPECT_EQ(b.scatter[0].models[1].scale, (std::array<float, 2>{0.8f, 1.3f}));
  EXPECT_EQ(b.scatter[0].models[1].id, 0x02000C02u);
  ASSERT_EQ(b.landmarks.templates.size(), 1u);
  // Values missing from the document keep their defaults: template radius 12, part yaw 0 and fog
  // start 90.
  EXPECT_EQ(b.landmarks.templates[0].radius, 12.0f);
  EXPECT_EQ(b.landmarks.templates[0].parts[0].yaw, 0.0f);
  EXPECT_EQ(b.landmarks.templates[0].parts[0].at, (std::array<float, 2>{4.0f, -2.0f}));
  EXPECT_EQ(b.landmarks.templates[0].parts[1].yaw, 90.0f);
  EXPECT_EQ(b.interactables.lifestone.count, 4u);
  EXPECT_EQ(b.bossArena.ring, 0x02000F00u);
  EXPECT_EQ(b.fog.color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(b.fog.start, 90.0f);
}

TEST(ParseScatterCategory, ExactNames) {
  EXPECT_EQ(parseScatterCategory("tree"), ScatterCategory::Tree);
  EXPECT_EQ(parseScatterCategory("rock"), ScatterCategory::Rock);
  EXPECT_EQ(parseScatterCategory("bush"), ScatterCategory::Bush);
  EXPECT_EQ(parseScatterCategory("Tree"), ScatterCategory::Other);
}

TEST(LoadBiome, ErrorTexts) {
  struct Case {
    const char* pointer;  // JSON pointer of the member to set; value null removes it
    const char* value;
    const char* error;
  };
  // Type and key errors carry the JSON library's exception text after the quoted member path, with
  // array indices in brackets, and a pair lacking its second item fails on index 1. Range rules
  // state the allowed span: spacing 0 and 0.001 both fail 1..600. An id of "x" fails in the
  // string-to-number conversion.
  const Case cases[] = {
      {"/terrain", nullptr,
       "grassland.json: \"terrain\": [json.exception.out_of_range.403] key 'terrain' not found"},
      {"/interactables/shrine", nullptr,
       "grassland.json: \"interactables.shrine\": [json.exception.out_of_range.403] key 'shrine' not found"},
      {"/interactables/chest/id", "33554433",
       "grassland.json: \"interactables.chest.id\": [json.exception.type_error.302] type must be string, but "
       "is number"},
      {"/interactables/lifestone", "{}",
       "grassland.json: \"interactables.lifestone.id\": [json.exception.out_of_range.403] key 'id' not "
       "found"},
      {"/scatter", R"([{"category": "rock", "models": [{"id": 5}]}])",
       "grassland.json: \"scatter[0].models[0].id\": [json.exception.type_error.302] type must be string, "
       "but is number"},
      {"/scatter", R"([{"category": "rock", "collide": 1, "models": []}])",
       "grassland.json: \"scatter[0].collide\": [json.exception.type_error.302] type must be boolean, but is "
       "number"},
      {"/landmarks/templates", "[3]",
       "grassland.json: \"landmarks.templates[0].name\": [json.exception.type_error.304] cannot use at() "
       "with number"},
      {"/landmarks/templates", R"([{"name": "a", "parts": [{"id": "01", "at": 3}]}])",
       "grassland.json: \"landmarks.templates[0].parts[0].at\": [json.exception.type_error.305] cannot use "
       "operator[] with a numeric argument "
       "with number"},
      {"/landmarks/templates", R"([{"name": "a", "parts": [{"id": "01", "at": [3]}]}])",
       "grassland.json: \"landmarks.templates[0].parts[0].at\": [json.exception.out_of_range.401] array "
       "index 1 is out of range"},
      {"/landmarks/count", "[2]",
       "grassland.json: \"landmarks.count\": [json.exception.out_of_range.401] array index 1 is out of "
       "range"},
      {"/fog", R"({"color": 1})",
       "grassland.json: \"fog.color\": [json.exception.type_error.302] type must be array, but is number"},
      {"/sun", R"({"direction": [0, 1]})",
       "grassland.json: \"sun.direction\": [json.exception.out_of_range.401] array index 2 is out of range"},
      {"/interactables/chest/id", R"("x")",
       "grassland.json: \"interactables.chest.id\": invalid stoul argument"},
      // Values map generation would divide by or loop on.
      {"/scatter", R"([{"category": "rock", "spacing": 0, "models": []}])",
       "grassland.json: \"scatter[0].spacing\" must lie in 1..600"},
      {"/terrain/pathWidth", "0", "grassland.json: \"terrain.pathWidth\" must lie in 0.5..50"},
      {"/terrain/rockSlopeFull", "0.55",
       "grassland.json: terrain \"rockSlopeFull\" must differ from \"rockSlopeStart\""},
      {"/heightmap/flattenBlend", "0", "grassland.json: \"heightmap.flattenBlend\" must lie in 0.1..500"},
      {"/landmarks/count", "[4, 3]", "grassland.json: landmarks \"count\" least must not exceed most"},
      // Values that would make map generation run for ever or fill memory.
      {"/heightmap/baseOctaves", "1e9", "grassland.json: \"heightmap.baseOctaves\" must lie in 0..16"},
      {"/heightmap/ridgeOctaves", "17", "grassland.json: \"heightmap.ridgeOctaves\" must lie in 0..16"},
      {"/scatter", R"([{"category": "rock", "spacing": 0.001, "models": []}])",
       "grassland.json: \"scatter[0].spacing\" must lie in 1..600"},
      {"/landmarks/count", "[3, 1000000000]", "grassland.json: \"landmarks.count[1]\" must lie in 0..64"},
      {"/interactables/chest/spacing", "0.01", "grassland.json: chest \"spacing\" must be at least 1"},
      {"/interactables/shrine/spacing", "0.5", "grassland.json: shrine \"spacing\" must be at least 1"},
      {"/interactables/lifestone", R"({"id": "01", "count": 4000000000})",
       "grassland.json: \"interactables.lifestone.count\" must lie in 0..64"},
      {"/interactables/lifestone", R"({"id": "01", "pitCount": 65})",
       "grassland.json: \"interactables.lifestone.pitCount\" must lie in 0..64"},
  };
  // Each case starts from a fresh minimal document, so only the one member differs.
  for (const Case& c : cases) {
    Json doc = minimalBiomeJson();
    Json::json_pointer pointer(c.pointer);
    if (c.value) {
      doc[pointer] = Json::parse(c.value);
    } else {
      // A null value removes the member by erasing the pointer's last token from its parent.
      doc[pointer.parent_pointer()].erase(pointer.back());
    }
    LoadedBiome l = loadBiomeDoc(doc);
    EXPECT_FALSE(l.ok) << c.pointer;
    EXPECT_EQ(l.error, c.error) << c.pointer;
  }
}

TEST(LoadBiome, UnreadableFileLeavesTheBiomeAsItWas) {
  TempFolder temp;
  Biome biome;
  biome.name = "kept";
  std::string error;
  const auto missing = temp.path() / "none.json";
  EXPECT_FALSE(loadBiome(missing, biome, &error));
  // A missing file fails before any parsing, with its path in the message.
  EXPECT_EQ(error, "cannot open " + missing.string());
  // Unparsable JSON fails and leaves the biome untouched.
  EXPECT_FALSE(loadBiome(temp.write("bad.json", "{"), biome, &error));
  EXPECT_EQ(biome.name, "kept");
  EXPECT_FALSE(loadBiome(temp.write("empty.json", "{}"), biome, &error));
  EXPECT_EQ(biome.name, "");  // reset once parsed, then failed on "terrain"
}

}  // namespace
}  // namespace ve
