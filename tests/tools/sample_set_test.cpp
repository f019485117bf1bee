// The generated sample archive set, read back through the game's own readers: every listed id
// resolves and parses, figures animate, tables, fonts and every pixel format decode.
#include "tools/sample_set.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/font_records.hpp"
#include "dat/motion_index.hpp"
#include "dat/region.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/sample_id_check.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

// The same source data folder feeds the generator and the expectations below (game config,
// progression rules, the grassland biome), so the archives and what they are checked against come
// from one set of files.
const fs::path kDataDir = fs::path(VE_SOURCE_DIR) / "data";
const fs::path kIdList = fs::path(VE_SOURCE_DIR) / "docs" / "legacy-ids.md";

// Every generating call in this file starts here, so the suite, the determinism test and the
// failure tests build from the same data folder and id list on top of the generator's defaults.
sample::SampleSetOptions sourceOptions() {
  sample::SampleSetOptions options = sample::defaultSampleSetOptions();
  options.dataDir = kDataDir;
  options.idList = kIdList;
  return options;
}

// Reads the whole file in binary mode so archive bytes compare exactly, with no newline
// translation.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archives are generated once per suite into a temporary folder. Each test then opens its own
// DatSet and DatCache over that folder and reloads the config, rules and biome, so no parsed state
// carries from one test to the next.
class SampleSet : public ::testing::Test {
 protected:
  // Suite hooks are static, so the folder, the outcome and the error text live in static members.
  // A failed generation is only recorded here and is reported by every test's SetUp.
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    std::string error;
    generated_ = sample::writeSampleSet(folder_->path(), sourceOptions(), error);
    error_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete error_;
  }
  // gtest streams a failure message only when the assertion fails, so problems.front() is read
  // only when the list is non-empty.
  void SetUp() override {
    ASSERT_TRUE(generated_) << *error_;
    set = std::make_unique<DatSet>(folder_->path());
    ASSERT_TRUE(set->problems.empty()) << set->problems.front();
    cache = std::make_unique<DatCache>(set.get());
    std::string error;
    ASSERT_TRUE(loadGameConfig(kDataDir, config, &error)) << error;
    ASSERT_TRUE(loadProgression(kDataDir, rules, &error)) << error;
    ASSERT_TRUE(loadBiome(kDataDir / "biomes" / "grassland.json", biome, &error)) << error;
  }
  // An id missing from the portal archive gives an empty byte vector rather than an empty
  // optional, so the table readers below always receive a vector.
  std::vector<uint8_t> portal(uint32_t id) const {
    auto bytes = set->portal->read(id);
    return bytes ? *bytes : std::vector<uint8_t>{};
  }

  static inline test::TempFolder* folder_ = nullptr;
  static inline bool generated_ = false;
  static inline std::string* error_ = nullptr;
  std::unique_ptr<DatSet> set;
  std::unique_ptr<DatCache> cache;
  GameConfig config;
  ProgressionRules rules;
  Biome biome;
};

TEST_F(SampleSet, EveryListedFileIdParses) {
  sample::LegacyIdList list;
  std::string error;
  ASSERT_TRUE(sample::readLegacyIdList(kIdList, list, error)) << error;
  auto listed = [](const auto& values, const auto& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
  };
  // Before walking the list, the ids that the game's own data names (player setup, pyreal icon,
  // class template, first terrain layer, spell 27, skill 34) must appear in it.
  ASSERT_TRUE(listed(list.fileIds, config.player.setup));
  ASSERT_TRUE(listed(list.fileIds, rules.shop.pyrealIcon));
  ASSERT_TRUE(listed(list.spells, 27u));
  ASSERT_TRUE(listed(list.skills, 34u));
  ASSERT_TRUE(listed(list.classTemplates, config.classTemplate));
  ASSERT_TRUE(listed(list.terrainTypes, biome.terrain.layers.front().terrainType));
  for (const uint32_t id : list.fileIds) {
    SCOPED_TRACE(hex8(id));
    // Images live in the highres archive; none may sit under a model's id.
    if ((id >> 24) == 0x01 || (id >> 24) == 0x02) {
      EXPECT_FALSE(set->highres && set->highres->contains(id));
    }
    // The top byte of an id selects the reader. For example, 0x02000ABC has top byte 0x02 and goes
    // through cache->setup, the same kind that the failure test's message calls a Setup.
    switch (id >> 24) {
      case 0x01: {
        const auto obj = cache->gfxObj(id);
        ASSERT_NE(obj, nullptr) << cache->errorFor(id);
        EXPECT_FALSE(obj->polygons.empty());
        for (const uint32_t s : obj->surfaces) EXPECT_NE(cache->surfaceImage(s), nullptr) << cache->errorFor(s);
        break;
      }
      case 0x02: {
        const auto setup = cache->setup(id);
        ASSERT_NE(setup, nullptr) << cache->errorFor(id);
        // A figure must have a real height, not a zero or near-zero default.
        EXPECT_GT(setup->height, 0.1f);
        for (const uint32_t part : setup->parts) {
          const auto obj = cache->gfxObj(part);
          ASSERT_NE(obj, nullptr) << cache->errorFor(part);
          for (const uint32_t s : obj->surfaces) EXPECT_NE(cache->surfaceImage(s), nullptr) << cache->errorFor(s);
        }
        break;
      }
      // A palette must hold at least 256 colours.
      case 0x04: EXPECT_GE(cache->palette(id)->colours.size(), 256u); break;
      case 0x06: EXPECT_NE(cache->image(id), nullptr) << cache->errorFor(id); break;
      case 0x10: EXPECT_FALSE(readClothingTable(portal(id)).paletteEffects.empty()); break;
      // Layouts and string tables are read from the local-language archive.
      case 0x21:
      case 0x23: EXPECT_TRUE(set->local && set->local->contains(id)); break;
      // Kinds without a reader here need only be present in the portal or highres archive.
      default: EXPECT_TRUE(set->portal->contains(id) || set->highres->contains(id)); break;
    }
  }
  // The generator's own check over the written folder must agree that no listed id is absent.
  EXPECT_TRUE(sample::missingLegacyIds(folder_->path(), list).empty());
}

TEST_F(SampleSet, TablesNameEveryRuleSpellSkillAndClass) {
  const auto spells = readSpellTable(portal(kSpellTableId));
  for (const SpellDef& def : config.spells) {
    // Rule spell ids are cast to uint32_t so they compare with the table's unsigned ids.
    const auto it = std::find_if(spells.begin(), spells.end(), [&](const auto& s) { return s.id == uint32_t(def.id); });
    ASSERT_NE(it, spells.end()) << def.id;
    EXPECT_EQ(it->name, def.name);
    EXPECT_GT(it->baseMana, 0u);
    EXPECT_NE(cache->image(it->iconId), nullptr);
  }
  const auto skills = readSkillTable(portal(kSkillTableId));
  std::set<uint32_t> skillIds;
  for (const SkillTableEntry& s : skills) {
    skillIds.insert(s.id);
    EXPECT_NE(cache->image(s.iconId), nullptr) << s.name;
  }
  // skillIds is a set, so a count of 1 means only "present". Every skill the run rules and the war
  // magic school use must be in the skill table.
  for (const RunSkillDef& s : rules.runSkills) EXPECT_EQ(skillIds.count(s.id), 1u) << s.id;
  EXPECT_EQ(skillIds.count(rules.magicSkills.war), 1u);

  const auto heritages = readCharGen(portal(kCharGenId));
  ASSERT_FALSE(heritages.empty());
  for (const Heritage& heritage : heritages) {
    std::set<std::string> names;
    for (const HeritageTemplate& t : heritage.templates) {
      names.insert(t.name);
      for (const uint32_t id : t.trainedSkills) EXPECT_EQ(skillIds.count(id), 1u) << t.name << " " << id;
      for (const uint32_t id : t.specializedSkills) EXPECT_EQ(skillIds.count(id), 1u) << t.name << " " << id;
    }
    // Each heritage must offer all six named templates, and also every class that the rules arm
    // with a weapon.
    for (const char* name : {"War Mage", "Life Caster", "Swashbuckler", "Bow Hunter", "Wayfarer", "Soldier"}) {
      EXPECT_EQ(names.count(name), 1u) << heritage.name << " " << name;
    }
    for (const auto& [name, weapon] : rules.classWeapons) EXPECT_EQ(names.count(name), 1u) << name;
    ASSERT_EQ(heritage.genders.size(), 2u);
    for (const SexCG& sex : heritage.genders) {
      EXPECT_NE(cache->setup(sex.setupId), nullptr);
      // Base palettes must reach 320 colours, more than the 256 required of palettes in general.
      EXPECT_GE(cache->palette(sex.basePaletteId)->colours.size(), 320u);
      EXPECT_FALSE(cache->paletteSet(sex.skinPaletteSetId).empty());
      for (const uint32_t set : sex.hairColors) EXPECT_FALSE(cache->paletteSet(set).empty());
      for (const HairStyle& h : sex.hairStyles) {
        for (const PartChange& p : h.look.partChanges) EXPECT_NE(cache->gfxObj(p.gfxObj), nullptr);
      }
      for (const FaceStrip& f : sex.eyeStrips) {
        for (const TextureChange& t : f.look.textureChanges) EXPECT_NE(cache->image(t.newTexture), nullptr);
      }
      // Each of the four gear lists must be non-empty. Every option's clothing table must change
      // parts for this sex's setup and give a palette effect for each clothing colour key.
      for (const auto* gear : {&sex.headgear, &sex.shirts, &sex.pants, &sex.footwear}) {
        ASSERT_FALSE(gear->empty());
        for (const GearOption& g : *gear) {
          const ClothingTable table = readClothingTable(portal(g.clothingTableId));
          EXPECT_EQ(table.partChanges.count(sex.setupId), 1u) << g.name;
          for (const uint32_t key : sex.clothingColors) {
            ASSERT_EQ(table.paletteEffects.count(key), 1u) << g.name;
            EXPECT_FALSE(cache->paletteSet(table.paletteEffects.at(key).front().paletteSet).empty());
          }
        }
      }
    }
  }
}

TEST_F(SampleSet, CreatureLooksRecolourFromTheirClothingTables) {
  for (const CreatureDef& c : config.creatures) {
    // A zero clothing base means the creature is not dressed from a table and is skipped.
    if (!c.clothingBase) continue;
    SCOPED_TRACE(c.name);
    const ClothingTable table = readClothingTable(portal(c.clothingBase));
    ASSERT_EQ(table.partChanges.count(c.setup), 1u);
    for (const ClothingPart& part : table.partChanges.at(c.setup)) EXPECT_NE(cache->gfxObj(part.gfxObj), nullptr);
    ASSERT_EQ(table.paletteEffects.count(c.paletteTemplate), 1u);
    const auto& effect = table.paletteEffects.at(c.paletteTemplate).front();
    // The shade picks one palette from the effect's palette set. The picked colours must differ
    // from the creature's base palette, or the recolouring would show no change.
    const uint32_t picked = pickByShade(cache->paletteSet(effect.paletteSet), c.shade);
    ASSERT_NE(cache->palette(picked), nullptr);
    EXPECT_NE(cache->palette(picked)->colours, cache->palette(c.paletteBase)->colours);
  }
}

TEST_F(SampleSet, FiguresHaveEveryMotionTheGamePlays) {
  std::set<uint32_t> figures = {config.player.setup};
  for (const CreatureDef& c : config.creatures) figures.insert(c.setup);
  MotionIndex index(cache.get());
  for (const uint32_t id : figures) {
    SCOPED_TRACE(hex8(id));
    const auto setup = cache->setup(id);
    ASSERT_NE(setup, nullptr);
    const auto candidates = index.candidates(*setup);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front(), setup->defaultMotionTable);
    const auto table = cache->motionTable(setup->defaultMotionTable);
    ASSERT_NE(table, nullptr);
    // The id that substate 3 resolves to is the starting state for the attack and link lookups
    // below.
    const uint32_t ready = table->resolveSubstate(3);
    // A zero key means the substate is missing. The cycles.at call that follows would throw on an
    // absent key, so the non-zero check comes first.
    for (const uint16_t substate : {3, 5, 7, 21}) {
      const uint32_t key = table->resolveSubstate(substate);
      ASSERT_NE(key, 0u) << substate;
      for (const AnimRef& ref : table->cycles.at(key).anims) {
        const auto anim = cache->animation(ref.animId);
        ASSERT_NE(anim, nullptr);
        // An animation must carry exactly as many parts as the setup it plays on.
        EXPECT_EQ(anim->partCount, setup->parts.size());
        EXPECT_FALSE(anim->frames.empty());
      }
    }
    // The cycle for substate 5 must move the figure along velocity[1] by more than 0.1.
    EXPECT_GT(table->cycles.at(table->resolveSubstate(5)).velocity[1], 0.1f);
    EXPECT_NE(table->findAttack(ready), nullptr);
    // From the ready state, each of these four commands must have a link. From the state that
    // substate 21 resolves to, links back to substates 3 and 7 must exist.
    for (const uint16_t command : {17, 211, 18, 21}) EXPECT_NE(table->findLink(ready, command), nullptr) << command;
    const uint32_t falling = table->resolveSubstate(21);
    EXPECT_NE(table->findLink(falling, 3), nullptr);
    EXPECT_NE(table->findLink(falling, 7), nullptr);
  }
}

TEST_F(SampleSet, FontsLoadWithMatchingSheets) {
  for (const uint32_t id : {0x40000008u, 0x40000009u, 0x4000000Fu}) {
    SCOPED_TRACE(hex8(id));
    const auto bytes = portal(id);
    DatReader r(bytes);
    const DatFont font = readDatFont(r);
    EXPECT_EQ(font.id, id);
    EXPECT_GT(font.maxGlyphHeight, font.baseline);
    const auto glyphs = cache->image(font.glyphImageId);
    const auto outline = cache->image(font.outlineImageId);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_NE(outline, nullptr);
    // Glyph atlas coordinates address both sheets, so the outline sheet must match the glyph sheet
    // in size.
    EXPECT_EQ(glyphs->rgba.width, outline->rgba.width);
    EXPECT_EQ(glyphs->rgba.height, outline->rgba.height);
    std::set<uint16_t> codes;
    for (const DatGlyph& g : font.glyphs) {
      codes.insert(g.codePoint);
      EXPECT_LE(g.atlasX + g.width, glyphs->rgba.width);
      EXPECT_LE(g.atlasY + g.height, glyphs->rgba.height);
    }
    // Each character is looked up as an unsigned byte, matching the 16-bit code points stored in
    // the set.
    for (const char c : std::string("Velmora's Stalwarts 0123456789")) EXPECT_EQ(codes.count(uint8_t(c)), 1u) << c;
    const auto a = std::find_if(font.glyphs.begin(), font.glyphs.end(), [](const DatGlyph& g) { return g.codePoint == 'A'; });
    // The letter has ink, and the outline covers at least as much as the glyph.
    uint32_t ink = 0, rim = 0;
    for (int y = a->atlasY; y < a->atlasY + a->height; ++y) {
      for (int x = a->atlasX; x < a->atlasX + a->width; ++x) {
        // Four bytes per pixel, rows of width pixels. For example, in a 256-wide sheet, pixel (3,
        // 2) starts at (2*256+3)*4 = 2060. Only the first byte of each pixel is tested against
        // 128.
        const size_t at = (static_cast<size_t>(y) * glyphs->rgba.width + x) * 4;
        ink += glyphs->rgba.pixels[at] > 128;
        rim += outline->rgba.pixels[at] > 128;
      }
    }
    EXPECT_GT(ink, 4u);
    // A strictly larger count for the outline shows it reaches beyond the glyph's own ink.
    EXPECT_GT(rim, ink);
  }
}

TEST_F(SampleSet, TexturesComeInSeveralFormatsAndAllDecode) {
  std::set<uint32_t> formats;
  // Every highres entry is both parsed for its format and decoded through the cache, so an
  // undecodable format fails here as well as being counted.
  for (const DatEntry& entry : set->highres->entries()) {
    const auto bytes = set->highres->read(entry.id);
    DatReader r(*bytes);
    formats.insert(readRenderSurface(r).format);
    EXPECT_NE(cache->image(entry.id), nullptr) << hex8(entry.id) << " " << cache->errorFor(entry.id);
  }
  // formats is a set, so each of these ten formats must occur at least once among the highres
  // textures.
  for (const uint32_t f : {PixelFormat::kJpeg, PixelFormat::kDxt1, PixelFormat::kDxt5, PixelFormat::kP8,
                           PixelFormat::kIndex16, PixelFormat::kR8G8B8, PixelFormat::kA8R8G8B8, PixelFormat::kR5G6B5,
                           PixelFormat::kA4R4G4B4, PixelFormat::kA8}) {
    EXPECT_EQ(formats.count(f), 1u) << pixelFormatName(f);
  }
}

TEST_F(SampleSet, RegionTexturesEveryBiomeLayer) {
  const Region region = readRegion(portal(kRegionId));
  for (const TerrainLayer& layer : biome.terrain.layers) {
    const auto it = std::find_if(region.terrainTypes.begin(), region.terrainTypes.end(),
                                 [&](const TerrainType& t) { return t.name == layer.terrainType; });
    ASSERT_NE(it, region.terrainTypes.end()) << layer.terrainType;
    // Terrain textures refer to a terrain type by its position in the region's list. For example,
    // the third type listed is number 2.
    const auto number = static_cast<uint32_t>(it - region.terrainTypes.begin());
    const auto texture = std::find_if(region.terrainTextures.begin(), region.terrainTextures.end(),
                                      [&](const TerrainTexture& t) { return t.terrainType == number; });
    ASSERT_NE(texture, region.terrainTextures.end());
    const auto image = cache->image(texture->textureId);
    ASSERT_NE(image, nullptr) << cache->errorFor(texture->textureId);
    EXPECT_EQ(image->rgba.width, 64);
  }
}

TEST_F(SampleSet, StringTablesLiveInTheLocalArchive) {
  for (const uint32_t id : {0x23000001u, 0x23000002u}) {
    const auto bytes = set->local->read(id);
    ASSERT_TRUE(bytes) << hex8(id);
    DatReader r(*bytes);
    EXPECT_FALSE(readStringTable(r).texts.empty());
  }
}

// A second generation from the same inputs must give byte-identical copies of all four archives.
TEST_F(SampleSet, SameRulesGiveIdenticalArchives) {
  test::TempFolder again;
  std::string error;
  ASSERT_TRUE(sample::writeSampleSet(again.path(), sourceOptions(), error)) << error;
  for (const char* name : {kPortalDatName, kCellDatName, kHighresDatName, kLocalDatName}) {
    EXPECT_TRUE(fileText(again / name) == fileText(folder_->path() / name)) << name;
  }
}

TEST(SampleSetFailures, AListedIdTheRulesDoNotNameFailsLoudly) {
  test::TempFolder folder;
  // The appended row copies the id list's table format and names an id the rules give nothing for,
  // so the tool must report it missing.
  const fs::path ids = folder.write("ids.md", fileText(kIdList) + "\n## Extra\n\n| `0x02000ABC` | nothing |\n");
  test::ProcessOptions options;
  options.args = {(folder / "out").string(), "--data", kDataDir.string(), "--ids", ids.string()};
  const test::ProcessResult result = test::runProcess(VE_SAMPLE_EXE, options);
  EXPECT_EQ(result.exitCode, 1);
  // Exit code 1 and the exact message are expected: the tool's name, then one indented line per
  // missing id with its kind.
  EXPECT_EQ(result.err, "make-sample-archives: the sample archives lack listed ids:\n  0x02000ABC (Setup): not found\n");
}

TEST(SampleSetFailures, AnOptionOrAMissingArgumentGivesTheUsage) {
  test::TempFolder folder;
  const std::string usage = "usage: make-sample-archives FOLDER [--data DIR] [--ids FILE] [--font FILE]\n";
  // The cases are: no arguments, the help option, an unknown option, an option with its value
  // missing (in the last position or alone), and two folders.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--help"},
      {"-x", (folder / "out").string()},
      {(folder / "out").string(), "--data"},
      {(folder / "out").string(), "--ids"},
      {"--font"},
      {(folder / "a").string(), (folder / "b").string()},
  };
  for (const auto& args : cases) {
    test::ProcessOptions options;
    options.args = args;
    const test::ProcessResult result = test::runProcess(VE_SAMPLE_EXE, options);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Every usage error exits with code 2 and prints only the usage line. The folder must stay
    // empty, so nothing is created before the arguments are checked.
    EXPECT_EQ(result.exitCode, 2) << joined;
    EXPECT_EQ(result.err, usage) << joined;
    EXPECT_TRUE(fs::is_empty(folder.path())) << joined << "wrote something";
  }
}

TEST(SampleSetFailures, OnlyTheLastFolderOfTheTargetIsCreated) {
  test::TempFolder folder;
  std::string error;
  // Two parents are missing, so creating only the last folder fails with the system's "No such
  // file or directory" text, and no parent is made.
  const fs::path deep = folder / "no" / "such" / "path";
  EXPECT_FALSE(sample::writeSampleSet(deep, sourceOptions(), error));
  EXPECT_EQ(error, "cannot create the folder " + deep.string() + ": No such file or directory");
  EXPECT_FALSE(fs::exists(folder / "no"));
  folder.write("file", "x");
  // A plain file at the target path is refused with the system's "File exists" text.
  EXPECT_FALSE(sample::writeSampleSet(folder / "file", sourceOptions(), error));
  EXPECT_EQ(error, "cannot create the folder " + (folder / "file").string() + ": File exists");
}

TEST(SampleSetFailures, MissingInputsAreNamed) {
  test::TempFolder folder;
  sample::SampleSetOptions options = sourceOptions();
  options.idList = folder / "none.md";
  std::string error;
  EXPECT_FALSE(sample::writeSampleSet(folder / "out", options, error));
  EXPECT_EQ(error, "cannot open " + (folder / "none.md").string());
  // The options are reset so that only the font file is missing, and the error names the font
  // rather than the id list.
  options = sourceOptions();
  options.fontFile = folder / "none.ttf";
  EXPECT_FALSE(sample::writeSampleSet(folder / "out", options, error));
  EXPECT_EQ(error, "cannot read the font " + (folder / "none.ttf").string());
}

}  // namespace
}  // namespace ve
