// Skinned baking of a generated creature: 10 parts of 25 two-sided quads (250 polygons, 1000
// triangles), two 64 x 64 textures, five clips of one second (300 rows in all), from a real archive. Cold: a
// fresh object cache every time, so record parsing and texture decoding count; warm: the records cached.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/motion_index.hpp"
#include "render/baked_model.hpp"
#include "render/skinned_baking.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

// A creature archive is built once and kept in a function-local static, so neither benchmark times
// its making. Its constructor writes every record into one archive writer, then writes the archive
// set into the temp folder, and only then opens a DatSet on that folder. The folder member is
// declared before the set, so the set is destroyed first. bakeOnce bakes from a DatCache and
// MotionIndex that the caller owns. That ownership is the only difference between the cold and
// warm runs: the cold run builds the pair inside the loop, and the warm run builds it once
// outside.
constexpr uint32_t kSetupId = 0x02000001;
constexpr uint32_t kTableId = 0x09000001;
constexpr uint32_t kParts = 10;
constexpr uint32_t kGrid = 5;  // a part is a kGrid x kGrid sheet of quads
constexpr uint32_t kStyle = 0x3D;
constexpr uint32_t kFrames = 30;

// The style sits in the high 16 bits and the command in the low ones, so key(3) is 0x3D0003.
uint32_t key(uint16_t command) { return (kStyle << 16) | command; }

// Front and back of each quad show different surfaces.
ve::GfxObj partMesh(uint32_t id, uint32_t part) {
  // Each part has (kGrid + 1)² = 36 vertices and kGrid² = 25 quads. The vertex ids simply count 0
  // to 35.
  ve::GfxObj g;
  g.id = id;
  g.flags = 2;
  g.surfaces = {0x08000001, 0x08000002};
  for (uint32_t y = 0; y <= kGrid; ++y) {
    for (uint32_t x = 0; x <= kGrid; ++x) {
      ve::GfxVertex v;
      // The sheet spans 0 to 0.5 m in x and y, and each part is set 0.2 m further along z by its
      // index, so the parts stack rather than overlap.
      v.position = {static_cast<float>(x) * 0.1f, static_cast<float>(y) * 0.1f,
                    static_cast<float>(part) * 0.2f};
      v.normal = {0.0f, 0.0f, 1.0f};
      // The UVs run 0 to 1 across the sheet. The all-zero UV indices below pick each vertex's
      // first and only UV set.
      v.uvs = {{static_cast<float>(x) / kGrid, static_cast<float>(y) / kGrid}};
      g.vertexIds.push_back(static_cast<uint16_t>(g.vertices.size()));
      g.vertices.push_back(v);
    }
  }
  for (uint32_t y = 0; y < kGrid; ++y) {
    for (uint32_t x = 0; x < kGrid; ++x) {
      // at(cx, cy) = cy * 6 + cx, so the quad at (0, 0) uses vertices 0, 1, 7 and 6. The largest
      // index, 35, fits int16_t.
      const auto at = [](uint32_t cx, uint32_t cy) { return static_cast<int16_t>(cy * (kGrid + 1) + cx); };
      ve::GfxPolygon p;
      p.sidesType = 2;
      p.posSurface = 0;
      // These are indices into g.surfaces, so the front uses 0x08000001 and the back uses
      // 0x08000002.
      p.negSurface = 1;
      p.vertexIndices = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
      p.posUvIndices = {0, 0, 0, 0};
      p.negUvIndices = {0, 0, 0, 0};
      g.polygons.push_back(p);
    }
  }
  return g;
}

void addTexture(ve::test::ArchiveWriter& portal, uint32_t surfaceId, uint32_t seed) {
  // Only the low 16 bits of the surface id are kept. For example, 0x08000001 gives texture
  // 0x05000001 and render surface 0x06000001, so the two surfaces never share records.
  const uint32_t textureId = 0x05000000 | (surfaceId & 0xFFFF);
  const uint32_t renderSurfaceId = 0x06000000 | (surfaceId & 0xFFFF);
  ve::RenderSurface rs;
  rs.width = 64;
  rs.height = 64;
  rs.format = ve::PixelFormat::kA8R8G8B8;
  // The loop writes 64 * 64 * 4 = 16384 bytes, four per texel. The bytes are i * seed truncated to
  // 8 bits, so seeds 7 and 13 give the two textures different contents.
  for (uint32_t i = 0; i < 64 * 64 * 4; ++i) rs.data.push_back(static_cast<uint8_t>(i * seed));
  portal.add(renderSurfaceId, ve::test::renderSurfaceRecord(rs));
  ve::SurfaceTexture t;
  t.id = textureId;
  t.renderSurfaces = {renderSurfaceId};
  portal.add(textureId, ve::test::surfaceTextureRecord(t));
  ve::Surface s;
  s.type = 2;
  s.textureId = textureId;
  portal.add(surfaceId, ve::test::surfaceRecord(s));
}

struct CreatureArchive {
  CreatureArchive() {
    ve::test::ArchiveWriter portal(1024);
    ve::Setup setup;
    setup.id = kSetupId;
    setup.height = 1.8f;
    setup.radius = 0.5f;
    // This ties the setup to the motion table written further down.
    setup.defaultMotionTable = kTableId;
    for (uint32_t p = 0; p < kParts; ++p) {
      setup.parts.push_back(0x01000001 + p);
      portal.add(0x01000001 + p, ve::test::gfxObjRecord(partMesh(0x01000001 + p, p)));
    }
    portal.add(kSetupId, ve::test::setupRecord(setup));
    addTexture(portal, 0x08000001, 7);
    addTexture(portal, 0x08000002, 13);

    ve::MotionTable table;
    table.id = kTableId;
    table.defaultStyle = kStyle;
    // The style's default, 3, is one of the commands that gets a cycle below.
    table.styleDefaults[kStyle] = 3;
    uint32_t animId = 0x03000001;
    // Each call writes a fresh animation record with the next id, from 0x03000001 up to 0x03000005
    // over the five calls. It has kFrames frames of kParts part frames, and entry k of the given
    // map is set to play it.
    const auto addMotion = [&](ve::MotionDataMap& map, uint32_t k) {
      ve::Animation a;
      a.id = animId++;
      a.partCount = kParts;
      for (uint32_t f = 0; f < kFrames; ++f) {
        ve::AnimFrame frame;
        for (uint32_t p = 0; p < kParts; ++p) {
          // cos² + sin² = 1, so every rotation has unit length. Each part's origin rises 0.01 per
          // frame.
          const float angle = 0.05f * static_cast<float>(f + p);
          ve::PartFrame part;
          part.origin = {0.0f, 0.01f * static_cast<float>(f), 0.2f * static_cast<float>(p)};
          part.rotation = {std::cos(angle), std::sin(angle), 0.0f, 0.0f};
          frame.partFrames.push_back(part);
        }
        a.frames.push_back(frame);
      }
      portal.add(a.id, ve::test::animationRecord(a));
      map[k].anims = {{a.id, 0, -1, 30.0f}};
    };
    // These three cycles get the keys 0x3D0003, 0x3D0005 and 0x3D0007.
    for (const uint16_t command : {3, 5, 7}) addMotion(table.cycles, key(command));
    addMotion(table.links[key(3)], key(17));    // Dead
    addMotion(table.links[key(3)], key(0x62));  // AttackHigh1
    portal.add(kTableId, ve::test::motionTableRecord(table));
    // Only the first slot of the set gets an archive.
    ve::test::writeArchiveSet(folder.path(), {&portal, nullptr, nullptr, nullptr});
    set = std::make_unique<ve::DatSet>(folder.path());
  }
  ve::test::TempFolder folder;
  std::unique_ptr<ve::DatSet> set;
};

const CreatureArchive& creatureArchive() {
  static const CreatureArchive instance;
  return instance;
}

void bakeOnce(benchmark::State& state, ve::DatCache& cache, ve::MotionIndex& index) {
  ve::BakedModel model;
  std::string error;
  if (!ve::bakeSkinnedModel(cache, index, kSetupId, "Bench", model, &error, 0, false, nullptr)) {
    state.SkipWithError(error.c_str());
    return;
  }
  benchmark::DoNotOptimize(model.animation.rows.data());
  // These counters come from the last bake.
  state.counters["rows"] = model.animation.rowCount;
  state.counters["triangles"] = static_cast<double>(model.indices.size() / 3);
  state.counters["layers"] = static_cast<double>(model.layers.size());
}

void BM_BakeCreatureCold(benchmark::State& state) {
  const CreatureArchive& archive = creatureArchive();
  for (auto _ : state) {
    // A fresh cache and index are built every iteration, so their construction is timed along with
    // the bake.
    ve::DatCache cache(archive.set.get());
    ve::MotionIndex index(&cache);
    bakeOnce(state, cache, index);
  }
}
BENCHMARK(BM_BakeCreatureCold)->Unit(benchmark::kMillisecond);

void BM_BakeCreatureWarm(benchmark::State& state) {
  const CreatureArchive& archive = creatureArchive();
  // The first iteration fills this cache, and every later one reuses it.
  ve::DatCache cache(archive.set.get());
  ve::MotionIndex index(&cache);
  for (auto _ : state) bakeOnce(state, cache, index);
}
BENCHMARK(BM_BakeCreatureWarm)->Unit(benchmark::kMillisecond);

}  // namespace
