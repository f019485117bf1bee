// fuzz_seeds OUT: writes a seed corpus for every fuzz target, OUT/<target>/<n>, from the test record
// and archive writers, so the fuzzers start from well-formed records of every shape.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/archive_writer.hpp"
#include "tests/support/record_writers.hpp"

namespace ve {
namespace {

using test::Bytes;
using Corpus = std::map<std::string, std::vector<Bytes>>;

// Takes the first buffer by value and appends the second to it. The UI layout seeds need this
// because the fuzz_ui_layout target reads a master property table and then a layout from one
// reader, in that order.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// paletteId defaults to 0. Only the two indexed-format seeds below pass 0x04000001.
RenderSurface surfaceOf(uint32_t format, int32_t width, int32_t height, Bytes data, uint32_t paletteId = 0) {
  RenderSurface s;
  s.format = format;
  s.width = width;
  s.height = height;
  s.data = std::move(data);
  s.paletteId = paletteId;
  return s;
}

// Each uncompressed seed's data is exactly width x height x bytes per pixel. For example, R8G8B8
// at 2 x 2 gives 2 x 2 x 3 = 12 bytes, and Index16 at 2 x 1 gives 4 bytes.
void addTextures(Corpus& c) {
  auto& seeds = c["fuzz_render_surface"];
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kR8G8B8, 2, 2, Bytes(12, 0x40))));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kA8R8G8B8, 2, 1, Bytes(8, 0x80))));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kR5G6B5, 2, 2, {0, 0xF8, 0xE0, 0x07, 0x1F, 0, 0, 0})));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kA4R4G4B4, 1, 2, {0x12, 0x34, 0x56, 0x78})));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kP8, 4, 1, {0, 3, 7, 200}, 0x04000001)));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kIndex16, 2, 1, {1, 0, 9, 1}, 0x04000001)));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kL8, 3, 1, {1, 2, 3})));
  // DXT1 stores 8 bytes per 4 x 4 block. A 6 x 6 image rounds up to 2 x 2 blocks, so four copies
  // of one block fill it and the edge blocks are only partly inside the image.
  Bytes dxt1;
  for (int i = 0; i < 4; ++i) dxt1.insert(dxt1.end(), {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x6C, 0xE4, 0x39});
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kDxt1, 6, 6, dxt1)));
  Bytes dxt5;
  // DXT5 blocks are 16 bytes each, and 8 x 8 needs four of them. The DXT3 seed below reuses the
  // first 32 bytes, two blocks, for its 8 x 4 image.
  for (int i = 0; i < 4; ++i) {
    dxt5.insert(dxt5.end(), {0xFF, 0x10, 0x88, 0x46, 0x3A, 0xA4, 0x91, 0x2C, 0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x6C, 0xE4, 0x39});
  }
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kDxt5, 8, 8, dxt5)));
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kDxt3, 8, 4, Bytes(dxt5.begin(), dxt5.begin() + 32))));
  // The smallest JPEG stb accepts is long; its markers are enough to reach the decoder.
  seeds.push_back(test::renderSurfaceRecord(surfaceOf(PixelFormat::kJpeg, 1, 1, {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00})));
}

// Gives two surfaces of different types: one carrying texture, palette and translucency, the other
// only a colour. It also gives a texture list with two entries and one with none.
void addSurfaces(Corpus& c) {
  Surface textured;
  textured.type = 6;
  textured.textureId = 0x05000001;
  textured.paletteId = 0x04000001;
  textured.translucency = 0.5f;
  Surface swatch;
  swatch.type = 1;
  swatch.colour = 0x80FF0000;
  c["fuzz_surface"] = {test::surfaceRecord(textured), test::surfaceRecord(swatch)};
  c["fuzz_surface_texture"] = {test::surfaceTextureRecord({0x05000001, 2, 1, {0x06000001, 0x06000002}}),
                               test::surfaceTextureRecord({0x05000002, 0, 0, {}})};
  c["fuzz_palette"] = {test::paletteRecord({0x04000001, {0xFF000000, 0xFFFF0000, 0xFF00FF00}})};
  c["fuzz_palette_set"] = {test::paletteSetRecord({0x04000001, 0x04000002, 0x04000003})};
}

// The origin's components differ by one so frames built from different x stay distinct. Four
// components of 0.5 make a unit quaternion, since 4 x 0.25 = 1.
PartFrame frameAt(float x) {
  PartFrame f;
  f.origin = {x, x + 1, x + 2};
  f.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
  return f;
}

// Polygon q is copied from p and then loses both UV index lists, so one object has polygons with
// and without UV indices. Only the first of the three vertices carries UVs.
void addModels(Corpus& c) {
  GfxObj g;
  g.id = 0x01000042;
  g.flags = 1 | 2 | 8;
  g.surfaces = {0x08000001, 0x08000002};
  g.vertexIds = {0, 1, 2};
  g.vertices.resize(3);
  g.vertices[0].uvs = {{0.5f, 0.25f}, {1, 0}};
  g.physicsPolygonCount = 2;
  GfxPolygon p;
  p.key = 7;
  p.sidesType = 2;
  p.posSurface = 1;
  p.negSurface = 0;
  p.vertexIndices = {0, 1, 2};
  p.posUvIndices = {0, 0, 0};
  p.negUvIndices = {1, 1, 1};
  GfxPolygon q = p;
  q.key = 8;
  q.stippling = 4;
  q.sidesType = 1;
  q.posUvIndices.clear();
  q.negUvIndices.clear();
  g.polygons = {p, q};
  g.degradeId = 0x11000005;
  GfxObj plain;
  plain.id = 0x01000001;
  c["fuzz_gfx_obj"] = {test::gfxObjRecord(g), test::gfxObjRecord(plain)};

  Animation a;
  a.id = 0x03000007;
  a.flags = 1;
  a.partCount = 2;
  a.positionFrames = {frameAt(9)};
  a.frames.resize(1);
  a.frames[0].partFrames = {frameAt(1), frameAt(2)};
  // Types 0 to 26 inclusive give the frame 27 hooks, each with value type x 10.
  for (uint32_t type = 0; type <= 26; ++type) a.frames[0].hooks.push_back({type, type * 10});
  c["fuzz_animation"] = {test::animationRecord(a)};

  // The first part's parent is 0xFFFFFFFF and the second's is 0. Location maps are keyed by -1 and
  // 4, and there is one placement pose.
  Setup s;
  s.id = 0x02000001;
  s.flags = 3;
  s.parts = {0x01000001, 0x01000002};
  s.parents = {0xFFFFFFFF, 0};
  s.scales = {{1, 1, 1}, {2, 2, 2}};
  s.locationsFirst[-1] = {1, frameAt(3)};
  s.locationsSecond[4] = {0, frameAt(4)};
  AnimFrame pose;
  pose.partFrames = {frameAt(5), frameAt(6)};
  pose.hooks = {{1, 2}, {5, 0}};
  s.placements[101] = pose;
  s.cylSphereCount = 2;
  s.sphereCount = 1;
  s.lightCount = 1;
  s.defaultMotionTable = 0x09000010;
  c["fuzz_setup"] = {test::setupRecord(s)};

  // One MotionData instance fills a cycle, a modifier and a nested link entry, so all three tables
  // are written with content.
  MotionTable m;
  m.id = 0x09000001;
  m.defaultStyle = 0x3D;
  m.styleDefaults = {{0x3D, 3}, {0x3C, 5}};
  MotionData d;
  d.bits = 3;
  d.anims.push_back({0x03000001, 0, -1, 30.0f});
  m.cycles[0x003D0003] = d;
  m.modifiers[0x0000000D] = d;
  m.links[0x003D0003][0x10000062] = d;
  c["fuzz_motion_table"] = {test::motionTableRecord(m)};
}

void addTables(Corpus& c) {
  std::vector<SpellTableEntry> spells;
  // Four spells whose id equals their kind (1, 2, 7, 12), all with the same name, description and
  // kindValue.
  for (uint32_t kind : {1u, 2u, 7u, 12u}) {
    SpellTableEntry s;
    s.id = kind;
    s.name = "Bolt";
    s.description = "Burns.";
    s.kind = kind;
    s.kindValue = 3.25;
    spells.push_back(s);
  }
  c["fuzz_spell_table"] = {test::spellTableRecord(spells)};
  SkillTableEntry skill;
  skill.id = 6;
  skill.name = "Melee Defense";
  skill.description = "Avoids blows.";
  skill.divisor = 3;
  // The second skill entry is default-constructed, so the table has one filled record and one
  // empty one.
  c["fuzz_skill_table"] = {test::skillTableRecord({skill, SkillTableEntry{}})};

  LookDesc look;
  look.basePalette = 0x04000100;
  look.subPalettes = {{0x04012345, 24, 2048}, {0x04000123, 0, 8}};
  look.textureChanges = {{3, 0x05000010, 0x05009000}};
  look.partChanges = {{9, 0x01000077}};
  Heritage h;
  h.name = "Aluvian";
  HeritageTemplate t;
  t.name = "Bow Hunter";
  t.trainedSkills = {1, 2};
  t.specializedSkills = {3};
  h.templates = {t};
  // The strips mix a filled LookDesc, an empty one and empty second looks. Both genders are the
  // same SexCG copied.
  SexCG sex;
  sex.name = "Male";
  sex.baseLook = look;
  sex.hairColors = {0x0F000002};
  sex.hairStyles = {{1, 2, true, look}};
  sex.eyeColors = {0x04000005};
  sex.eyeStrips = {{5, 6, look, look}};
  sex.noseStrips = {{7, 0, look, {}}};
  sex.mouthStrips = {{8, 0, LookDesc{}, {}}};
  sex.headgear = {{"Cap", 0x10000001, 1}};
  sex.clothingColors = {5, 6};
  h.genders = {sex, sex};
  c["fuzz_char_gen"] = {test::charGenRecord({h})};

  ClothingTable clothing;
  clothing.partChanges[0x02000002] = {{1, 0x01000001, {{0x05000001, 0x05000002}}}};
  clothing.paletteEffects[9] = {{{{0, 8}, {24, 8}}, 0x0F000009}};
  c["fuzz_clothing_table"] = {test::clothingTableRecord(clothing)};

  // 256 heights of 1.0. The second record takes the writer's options (partMask 0x213, dayGroups 2)
  // for a different layout of the same region.
  Region r;
  r.id = kRegionId;
  r.name = "Velmora";
  r.heights.assign(256, 1.0f);
  r.skyTimes = {SkyTime{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  r.sceneTypes = {{1, 2}, {}};
  r.terrainTypes = {{"Grassland", 3, {0, 1}}, {"Dirt", 4, {}}};
  r.alphaMaps[2] = {{5, 0x06000005}};
  r.terrainTextures = {{0, 0x05000010, 1, 2, 3}, {1, 0x05000011, 0, 0, 0}};
  c["fuzz_region"] = {test::regionRecord(r), test::regionRecord(r, {.partMask = 0x213, .dayGroups = 2})};
}

void addInterface(Corpus& c) {
  std::vector<std::pair<uint32_t, uint8_t>> types;
  // Each type 1 to 18 is registered twice, under id t and id 1000 + t, giving 36 type entries.
  // Only ids 1 and 2 get names.
  for (uint8_t t = 1; t <= 18; ++t) {
    types.emplace_back(t, t);
    types.emplace_back(1000u + t, t);
  }
  const Bytes master = test::masterPropertyRecord({{1, "UICore_Text_entry"}, {2, "Two"}}, types);
  c["fuzz_master_property"] = {master};

  UiLayoutDesc layout;
  layout.id = 0x21000001;
  layout.width = 800;
  layout.height = 600;
  UiElementDesc root;
  root.elementId = 0x10;
  // Per the flags comment on UiStateDesc, 0x3E is 0x2 | 0x4 | 0x8 | 0x10 | 0x20, so x, y, width,
  // height and optionalWord5 all follow.
  root.baseState.flags = 0x3E;
  // The property ids match the master table's entries of the same type: 1017 is 1000 + 17 with
  // type 17, 4 is type 4, and 2 is type 2 (named "Two"). This lets the reader look each one up.
  UiProperty array;
  array.id = 1017;
  array.type = 17;
  array.items = {{2, 10}, {2, 11}};
  UiProperty floating;
  floating.id = 4;
  floating.type = 4;
  floating.floatValue = 0.5f;
  UiProperty integer;
  integer.id = 2;
  integer.type = 2;
  integer.value = -7;
  root.baseState.properties = {integer, array, floating};
  // Three media entries: one with only value, one with value2 and a list of values, and one with
  // every field zero.
  root.baseState.media = {{2, 0x06000042, 0, {}}, {3, 0, 5, {0x06000001, 0x06000002}}, {1, 0, 0, {}}};
  UiStateDesc hover;
  hover.stateId = 6;
  root.states = {hover};
  UiElementDesc child;
  child.elementId = 0x20;
  root.children = {child};
  layout.elements = {root};
  // Elements nested as deep as allowed, each claiming 255 children, once made the parser reserve
  // the rest of the record again at every level.
  c["fuzz_ui_layout"] = {concat(master, test::uiLayoutRecord(layout)),
                         concat(master, test::deepLayoutRecord(false, 8 * 1024))};

  // One glyph has a negative field and the other is mostly zero. The string table's three strings
  // include an empty one and a character outside the 16-bit range, which takes two UTF-16 code
  // units.
  DatFont font;
  font.id = 0x40000009;
  font.maxGlyphHeight = 16;
  font.glyphImageId = 0x06000100;
  font.glyphs = {{'A', 10, 20, 6, 14, -1, 1, 2}, {'b', 0, 0, 5, 9, 0, 1, 0}};
  c["fuzz_font"] = {test::fontRecord(font)};
  c["fuzz_string_table"] = {test::stringTableRecord(0x23000001, 5, {{7, u"Hello"}, {8, u""}, {9, u"\u00e9\U0001F600"}})};
}

// The small archive includes an entry with no bytes.
void addArchives(Corpus& c) {
  auto& seeds = c["fuzz_archive"];
  test::ArchiveWriter small(64);
  small.add(0x06000001, Bytes(100, 1)).add(0x01000002, Bytes(3, 2)).add(0x0E000002, {});
  seeds.push_back(small.build());
  // Enough files for inner directory nodes.
  test::ArchiveWriter tree(256);
  // Ids step by 7 from 0x05000000 and sizes cycle from 0 to 8 bytes. The fuzz_archive target reads
  // at most the first 64 of the 130 entries.
  for (uint32_t i = 0; i < 130; ++i) tree.add(0x05000000 + i * 7, Bytes(i % 9, static_cast<uint8_t>(i)));
  seeds.push_back(tree.build());
  test::ArchiveWriter scattered(32);
  scattered.scatterBlocks = true;
  scattered.add(7, Bytes(90, 7)).add(3, Bytes(5, 3));
  seeds.push_back(scattered.build());
}

// Changes to the shipped rule files: a file digit, then a JSON merge patch; several are joined by
// NUL bytes. One value of each kind the loaders and map generation read.
void addRulePatches(Corpus& c) {
  using namespace std::string_literals;  // the literals hold NUL bytes
  auto& seeds = c["fuzz_rule_files"];
  // The first character picks the file as its byte value modulo 6. '0' is 48 and 48 % 6 = 0
  // (game.json); '5' is 53 and 53 % 6 = 5 (vem/spells.json).
  const std::vector<std::string> patches = {
      "0{\"runSeconds\":60,\"bossAtSecond\":30}"s,
      "0{\"boss\":{\"ringCount\":20,\"summonCount\":12}}"s,
      "0{\"xp\":{\"first\":5,\"growth\":1.1,\"flat\":2}}"s,
      "1{\"waves\":[{\"minute\":0,\"spawnPerSecond\":3,\"maxAlive\":50,\"mix\":{\"brute\":1},\"group\":2}]}"s,
      "2{\"heightmap\":{\"baseOctaves\":5,\"ridgeOctaves\":2}}"s,
      "2{\"landmarks\":{\"count\":[1,2]},\"interactables\":{\"chest\":{\"spacing\":40}}}"s,
      "3{\"drops\":{\"eliteItemChance\":0.5}}"s,
      "4{}"s,
      "5{}"s + '\0' + "2{\"terrain\":{\"pathWidth\":6}}"s,
      // Values that once hung or crashed a run; each is refused at load now.
      "0{\"runSeconds\":-1e308}"s,
      "0{\"overtime\":{\"spawnPerMinute\":1e39}}"s,
      "0{\"abilities\":[{\"key\":\"a\",\"kind\":\"streak\",\"startUnlocked\":true,\"spells\":[27],\"sprite\":1,"
      "\"trail\":4294967295}]}"s,
      "1{\"waves\":[{\"spawnPerSecond\":1e10,\"mix\":{\"swarmer\":1}}]}"s,
      "2{\"heightmap\":{\"baseAmplitude\":1e9}}"s,
      "2{\"scatter\":[{\"category\":\"tree\",\"spacing\":1e308,\"density\":1e308,\"maxSlope\":1e308,"
      "\"models\":[{\"id\":\"0x02000D01\",\"weight\":1e308,\"scale\":[1e308,1e308]}]}]}"s,
      "3{\"lockedAttributeBase\":4294967295}"s,
  };
  // The s literals keep embedded NUL bytes in the string, so copying by iterator range puts the
  // separator into the seed.
  for (const std::string& patch : patches) seeds.emplace_back(patch.begin(), patch.end());
  // Raw files: a million brackets, and a valid file past the size bound.
  const std::vector<std::string> rawFiles = {"\x80\x14["s, "\x81\x17{\"a\":[1,2,3]}"s, "\x80\x06null"s};
  for (const std::string& file : rawFiles) seeds.emplace_back(file.begin(), file.end());
}

// Service replies: ordinary ones of each kind, and the shapes that once hurt the client.
void addReplies(Corpus& c) {
  // The fuzz_service_replies target feeds each body as both a 200 and a 409 answer.
  auto& seeds = c["fuzz_service_replies"];
  // Besides well-formed bodies, this gives 200 balanced nested brackets, an unterminated body
  // opening 100 arrays, an array of empty objects and a body that is not JSON at all.
  const std::vector<std::string> replies = {
      R"({"characters":[{"id":1,"name":"Ann","level":3,"skills":{"6":2},"equipped":[0,0,0,0,0,0,0,0,0]}]})",
      R"({"clones":[{"characterId":7,"name":"Bea","abilities":[{"key":"bolt","level":2}]}]})",
      R"({"error":"not enough pyreals","character":{"id":2,"name":"Cy"}})",
      R"({"token":"t","refresh":"r","username":"u","account":12.0})",
      R"({"key":"00ff","port":0,"session":4294967295})",
      std::string(200, '[') + std::string(200, ']'),
      R"({"characters":[)" + std::string(100, '['),
      // One character wider than the member bound: once seconds of insertion-ordered reading.
      [] {
        // Appends 3000 members named x0 to x2999 after the character's real fields.
        std::string wide = R"({"characters":[{"id":1,"name":"Ann")";
        for (int i = 0; i < 3000; ++i) wide += ",\"x" + std::to_string(i) + "\":0";
        return wide + "}]}";
      }(),
      "[{},{},{},{},{},{},{},{}]",
      "not json",
  };
  for (const std::string& reply : replies) seeds.emplace_back(reply.begin(), reply.end());
}

}  // namespace
}  // namespace ve

// A wrong argument count prints usage and returns 2 before anything is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  // Each add function fills only its own target names, so the order of these calls does not change
  // what is written.
  ve::Corpus corpus;
  ve::addTextures(corpus);
  ve::addSurfaces(corpus);
  ve::addModels(corpus);
  ve::addTables(corpus);
  ve::addInterface(corpus);
  ve::addArchives(corpus);
  ve::addRulePatches(corpus);
  ve::addReplies(corpus);
  const std::filesystem::path out = argv[1];
  // The corpus is a std::map, so targets are written in name order. Each seed goes to
  // <target>/seed<i>, replacing any file of that name while leaving other files in the folder
  // alone.
  for (const auto& [target, seeds] : corpus) {
    std::filesystem::create_directories(out / target);
    for (size_t i = 0; i < seeds.size(); ++i) {
      std::ofstream file(out / target / ("seed" + std::to_string(i)), std::ios::binary);
      file.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
  }
  return 0;
}
