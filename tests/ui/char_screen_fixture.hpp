#pragma once
// The character screens over the sample set's legacy layouts, drawn in the headless Dear ImGui
// harness at 1600x900 (scale 1.5, layout origin at x 200).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dat/char_gen.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "dat/spell_skill_tables.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/sample_archives.hpp"
#include "ui/legacy/char_screen_data.hpp"
#include "ui/legacy/ui_catalog.hpp"
#include "ui/kit/ui_context.hpp"
#include "ui/legacy/ui_painter.hpp"
#include "ui/legacy/ui_startup.hpp"

namespace ve::test {

class CharScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::filesystem::path folder = sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(folder.empty()) << error;
    set = std::make_unique<DatSet>(folder);
    ASSERT_TRUE(set->portal);
    cache = std::make_unique<DatCache>(set.get());
    catalog = std::make_unique<UiCatalog>(cache.get());
    painter = std::make_unique<UiPainter>(catalog.get(), &ui);
    loadUiFonts(ui, *cache);
    preloadLegacyUi(ImGui::GetIO().Fonts, *cache, *catalog, *painter);
    heritages = readCharGen(*set->portal->read(kCharGenId));
    skills = readSkillTable(*set->portal->read(0x0E000004));
    config.classTemplate = "War Mage";
    data = {.catalog = catalog.get(), .painter = painter.get(), .ui = &ui, .config = &config, .rules = &rules,
            .heritages = &heritages, .skills = &skills, .swatchColors = {}};
  }

  // What a frame drew, spaces left out (they draw no glyph).
  std::string drawnText() const { return test::drawnText(harness.lists()); }

  // A layout point on the screen.
  static ImVec2 at(float x, float y) { return {200.0f + 1.5f * x, 1.5f * y}; }

  ImGuiHarness harness{ImVec2(1600, 900)};
  UiContext ui;
  std::unique_ptr<DatSet> set;
  std::unique_ptr<DatCache> cache;
  std::unique_ptr<UiCatalog> catalog;
  std::unique_ptr<UiPainter> painter;
  std::vector<Heritage> heritages;
  std::vector<SkillTableEntry> skills;
  GameConfig config;
  ProgressionRules rules;
  CharScreenData data;
};

}  // namespace ve::test
