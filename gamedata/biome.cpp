/*
 * Turns one biome rule file into a Biome. loadBiome reads the file, resets the target and hands
 * the document to readBiome, which walks it section by section with one helper per sub-struct.
 * Keys read with readIfPresent keep the struct's defaults when absent, while requiredValue and
 * readRequired sections must be there. A few values that would stall or break map generation are
 * refused through refuse. checkRuleRanges checks the whole document last, and loadBiome turns any
 * exception into error text.
 */
#include "gamedata/biome.hpp"

#include <cstdio>
#include <stdexcept>

#include "gamedata/data_folder.hpp"
#include "gamedata/rule_ranges.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

// A value map generation divides by or loops on; refused here so the error names it.
void refuse(const std::string& file, const std::string& what) {
  // Always throws, and callers rely on it not returning. The message reads as the file name, a
  // colon and the reason.
  throw std::runtime_error(file + ": " + what);
}

// %g drops trailing zeros, so a kMinPlacementSpacing of 1.0 reads as "must be at least 1".
std::string leastText(float least) {
  char text[48];
  std::snprintf(text, sizeof text, "must be at least %g", static_cast<double>(least));
  return text;
}

void readTerrain(const Json& o, Biome::Terrain& t, const std::string& file) {
  forEachEntry(requiredValue(o, "layers"), [&](const Json& e) {
    // The layer list is required, and each entry must give both a name and a terrainType; the
    // other terrain keys are optional.
    t.layers.push_back({readRequired(e, "name", jsonString), readRequired(e, "terrainType", jsonString)});
  });
  readIfPresent(o, "tileMeters", t.tileMeters);
  readIfPresent(o, "lushNoiseScale", t.lushNoiseScale);
  readIfPresent(o, "lushThreshold", t.lushThreshold);
  readIfPresent(o, "rockSlopeStart", t.rockSlopeStart);
  readIfPresent(o, "rockSlopeFull", t.rockSlopeFull);
  readIfPresent(o, "rockHeightStart", t.rockHeightStart);
  readIfPresent(o, "pathWidth", t.pathWidth);
  // The rock weight divides by their difference.
  if (t.rockSlopeFull == t.rockSlopeStart) {
    // The check runs after both reads, so a file giving only rockSlopeFull of 0.55 meets the
    // default start of 0.55 and is refused.
    refuse(file, "terrain \"rockSlopeFull\" must differ from \"rockSlopeStart\"");
  }
}

void readHeightmap(const Json& o, Biome::Heightmap& h) {
  readIfPresent(o, "baseScale", h.baseScale);
  readIfPresent(o, "baseOctaves", h.baseOctaves);
  readIfPresent(o, "baseAmplitude", h.baseAmplitude);
  readIfPresent(o, "ridgeScale", h.ridgeScale);
  readIfPresent(o, "ridgeOctaves", h.ridgeOctaves);
  readIfPresent(o, "ridgeAmplitude", h.ridgeAmplitude);
  readIfPresent(o, "ridgeMaskScale", h.ridgeMaskScale);
  readIfPresent(o, "detailScale", h.detailScale);
  readIfPresent(o, "detailAmplitude", h.detailAmplitude);
  readIfPresent(o, "spawnRadius", h.spawnRadius);
  readIfPresent(o, "arenaRadius", h.arenaRadius);
  readIfPresent(o, "flattenBlend", h.flattenBlend);
  readIfPresent(o, "edgeWidth", h.edgeWidth);
  readIfPresent(o, "edgeHeight", h.edgeHeight);
}

ScatterRule readScatterRule(const Json& e) {
  ScatterRule r;
  r.categoryName = readRequired(e, "category", jsonString);
  // The written name is kept beside the parsed category; any name other than tree, rock or bush
  // becomes Other rather than failing.
  r.category = parseScatterCategory(r.categoryName);
  readIfPresent(e, "spacing", r.spacing);
  readIfPresent(e, "density", r.density);
  readIfPresent(e, "maxSlope", r.maxSlope);
  readIfPresent(e, "collide", r.collide);
  // Every rule must carry a models list, and each model an id; weight and scale fall back to 1.
  forEachEntry(requiredValue(e, "models"), [&](const Json& m) {
    ScatterModel model;
    model.id = readRequired(m, "id", hexStringId);
    readIfPresent(m, "weight", model.weight);
    readIfPresent(m, "scale", model.scale);
    r.models.push_back(model);
  });
  return r;
}

void readLandmarks(const Json& o, Biome::Landmarks& l, const std::string& file) {
  readIfPresent(o, "count", l.count);
  // Checked right after the read, against the defaults when count is absent: [6, 6] passes and [8,
  // 6] is refused.
  if (l.count[0] > l.count[1]) refuse(file, "landmarks \"count\" least must not exceed most");
  readIfPresent(o, "minSpacing", l.minSpacing);
  forEachEntry(requiredValue(o, "templates"), [&](const Json& e) {
    LandmarkTemplate t;
    t.name = readRequired(e, "name", jsonString);
    readIfPresent(e, "radius", t.radius);
    forEachEntry(requiredValue(e, "parts"), [&](const Json& p) {
      LandmarkPart part;
      part.id = readRequired(p, "id", hexStringId);
      readRequired(p, "at", [&](const Json& at) { readFloatPair(at, part.at); });
      readIfPresent(p, "yaw", part.yaw);
      t.parts.push_back(part);
    });
    l.templates.push_back(std::move(t));
  });
}

// Chest and shrine sections are required. The lifestone section is optional, and when it is absent
// it keeps a zero id and zero counts.
void readInteractables(const Json& o, Biome::Interactables& i, const std::string& file) {
  const Json& chest = requiredValue(o, "chest");
  i.chest.id = readRequired(chest, "id", hexStringId);
  readIfPresent(chest, "spacing", i.chest.spacing);
  const Json& shrine = requiredValue(o, "shrine");
  i.shrine.id = readRequired(shrine, "id", hexStringId);
  readIfPresent(shrine, "spacing", i.shrine.spacing);
  readIfPresent(shrine, "scale", i.shrine.scale);
  if (const Json* lifestone = findKey(o, "lifestone")) {
    i.lifestone.id = readRequired(*lifestone, "id", hexStringId);
    readIfPresent(*lifestone, "count", i.lifestone.count);
    readIfPresent(*lifestone, "pitCount", i.lifestone.pitCount);
    readIfPresent(*lifestone, "scale", i.lifestone.scale);
  }
  // One candidate per spacing square of the map: a tiny spacing would try for ever (0 or less
  // places none).
  auto tiny = [](float spacing) { return spacing > 0.0f && spacing < kMinPlacementSpacing; };
  if (tiny(i.chest.spacing)) refuse(file, "chest \"spacing\" " + leastText(kMinPlacementSpacing));
  if (tiny(i.shrine.spacing)) refuse(file, "shrine \"spacing\" " + leastText(kMinPlacementSpacing));
}

// Required sections are terrain, heightmap, scatter, landmarks and interactables. Fog, sun, player
// and bossArena may be left out, and each of their fields then keeps its default.
void readBiome(const Json& doc, Biome& b, const std::string& file) {
  readIfPresent(doc, "name", b.name);
  readTerrain(requiredValue(doc, "terrain"), b.terrain, file);
  readHeightmap(requiredValue(doc, "heightmap"), b.heightmap);
  if (const Json* fog = findKey(doc, "fog")) {
    readIfPresent(*fog, "color", b.fog.color);
    readIfPresent(*fog, "start", b.fog.start);
    readIfPresent(*fog, "end", b.fog.end);
  }
  if (const Json* sun = findKey(doc, "sun")) {
    readIfPresent(*sun, "direction", b.sun.direction);
    readIfPresent(*sun, "ambient", b.sun.ambient);
    readIfPresent(*sun, "diffuse", b.sun.diffuse);
  }
  if (const Json* player = findKey(doc, "player")) {
    readIfPresent(*player, "maxSlope", b.player.maxSlope);
    readIfPresent(*player, "radius", b.player.radius);
  }
  forEachEntry(requiredValue(doc, "scatter"),
               [&](const Json& e) { b.scatter.push_back(readScatterRule(e)); });
  readLandmarks(requiredValue(doc, "landmarks"), b.landmarks, file);
  readInteractables(requiredValue(doc, "interactables"), b.interactables, file);
  if (const Json* arena = findKey(doc, "bossArena")) {
    readIfPresent(*arena, "distance", b.bossArena.distance);
    // ring is read only when present, so a missing one stays 0 instead of failing readRequired.
    if (findKey(*arena, "ring")) b.bossArena.ring = readRequired(*arena, "ring", hexStringId);
  }
  checkRuleRanges(doc, RuleFile::Biome, file);
}

}  // namespace

ScatterCategory parseScatterCategory(std::string_view text) {
  // Matches are exact and case-sensitive: "Tree" gives Other.
  if (text == "tree") return ScatterCategory::Tree;
  if (text == "rock") return ScatterCategory::Rock;
  if (text == "bush") return ScatterCategory::Bush;
  return ScatterCategory::Other;
}

bool loadBiome(const fs::path& path, Biome& biome, std::string* error) {
  // Only the file name, not the full path, goes into error messages.
  const std::string file = path.filename().string();
  // Declared outside the try so the catch can hand it to ruleFileErrorText; if readRuleFile itself
  // threw, it is still the empty default.
  Json doc;
  try {
    doc = readRuleFile(path);
    // The reset comes only after the file has been read. A file that fails to open or parse leaves
    // biome untouched, while a failure inside readBiome leaves it partly filled.
    biome = Biome{};
    readBiome(doc, biome, file);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = ruleFileErrorText(e, file, doc);
    return false;
  }
}

}  // namespace ve
