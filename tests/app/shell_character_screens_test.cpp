// The character screens in the shell: their fallbacks when the legacy layouts are missing, and
// the real program on the sample set showing creation (with the preview inset) and select.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell.hpp"
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "tests/support/archive_writer.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sample_archives.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/ui/char_gen_fixture.hpp"
#include "ui/legacy/ui_catalog.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace ve {
namespace {

// A catalogue over an archive set without any layout.
class CharacterScreensWithoutLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ArchiveWriter portal;
    test::writeArchiveSet(folder.path(), {&portal, nullptr, nullptr, nullptr});
    set = std::make_unique<DatSet>(folder.path());
    cache = std::make_unique<DatCache>(set.get());
    catalog = std::make_unique<UiCatalog>(cache.get());
    tables.data.catalog = catalog.get();
    shell.context.objects.charScreens = &tables.data;
  }

  test::TempFolder folder;
  std::unique_ptr<DatSet> set;
  std::unique_ptr<DatCache> cache;
  std::unique_ptr<UiCatalog> catalog;
  test::CharGenTables tables;
  Shell shell;
};

TEST_F(CharacterScreensWithoutLayouts, SelectGivesWayToTheHub) {
  shell.menus.showScreen(Screen::Select);
  shell.menus.drawCharacterScreens();
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
}

TEST_F(CharacterScreensWithoutLayouts, CreationUsesTheHubsOwnForm) {
  shell.menus.showScreen(Screen::Creation);
  shell.menus.drawCharacterScreens();
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
  EXPECT_EQ(shell.menus.hub().mode, HubMode::Create);
  // The hub's own "New character" stays on its form instead of a blank creation screen.
  shell.menus.takeHubCreateMode();
  EXPECT_EQ(shell.menus.hub().mode, HubMode::Create);
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
  shell.menus.hub().mode = HubMode::Sheet;
  shell.menus.showScreen(Screen::Select);
  shell.menus.openCreation();
  EXPECT_EQ(shell.menus.screen(), Screen::Hub);
  EXPECT_EQ(shell.menus.hub().mode, HubMode::Create);
}

TEST(CharacterScreensWithLayouts, HubCreateModeOpensTheCreationScreenAfresh) {
  std::string error;
  const std::filesystem::path archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
  ASSERT_FALSE(archives.empty()) << error;
  DatSet set(archives);
  DatCache cache(&set);
  UiCatalog catalog(&cache);
  test::CharGenTables tables;
  tables.data.catalog = &catalog;
  Shell shell;
  shell.context.objects.charScreens = &tables.data;
  shell.menus.showScreen(Screen::Hub);
  shell.menus.creation().tab = 3;
  shell.menus.hub().mode = HubMode::Create;
  shell.menus.takeHubCreateMode();
  EXPECT_EQ(shell.menus.screen(), Screen::Creation);
  EXPECT_EQ(shell.menus.hub().mode, HubMode::Sheet);
  EXPECT_EQ(shell.menus.creation().tab, 0) << "reset on the way in";
}

// The real program on the sample set, offline, photographing its first screen.
class CharacterScreensProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    archives = test::sampleArchives(VE_SAMPLE_EXE, &error);
    ASSERT_FALSE(archives.empty()) << error;
  }

  // The screenshot's RGBA pixels; empty when the program did not write one.
  std::vector<uint8_t> shoot(std::vector<std::string> args) {
    const std::filesystem::path shot = output.path() / "shot.png";
    args.insert(args.end(), {"--dat", archives.string(), "--offline", "--hidden", "--size", "1600x900",
                             "--screenshot", shot.string(), "--shot-delay", "1"});
    test::ProcessOptions options = test::headlessGame(std::move(args));
    options.env.emplace_back("VE_SAVE_DIR", save.path().string());
    options.timeoutSeconds = 120.0;
    const test::ProcessResult result = test::runProcess(VE_GAME_EXE, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
    if (!pixels) return {};
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 900);
    std::vector<uint8_t> out(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return out;
  }

  static const uint8_t* pixel(const std::vector<uint8_t>& image, int x, int y) {
    return &image[(static_cast<size_t>(y) * 1600 + static_cast<size_t>(x)) * 4];
  }

  std::filesystem::path archives;
  test::TempFolder output;
  test::TempFolder save;
};

TEST_F(CharacterScreensProgram, AppearancePageDrawsThePreviewInItsInset) {
  const std::vector<uint8_t> image = shoot({"--menu", "create", "--creation-page", "3", "--look", "1,0,0,0"});
  ASSERT_FALSE(image.empty());
  // The inset: layout (440, 114) to (760, 514) at scale 1.5 from x 200. Its clear colour shows
  // at a corner; the model covers the middle.
  const uint8_t* corner = pixel(image, 866, 176);
  EXPECT_EQ(corner[0], 0x1A);
  EXPECT_EQ(corner[1], 0x1E);
  EXPECT_EQ(corner[2], 0x2A);
  int model = 0;
  for (int y = 300; y < 700; y += 4)
    for (int x = 1000; x < 1200; x += 4) {
      const uint8_t* p = pixel(image, x, y);
      if (p[0] != 0x1A || p[1] != 0x1E || p[2] != 0x2A) ++model;
    }
  EXPECT_GT(model, 100) << "the character stands in the inset";
}

TEST_F(CharacterScreensProgram, SelectScreenShowsTheLegacyLayout) {
  const std::vector<uint8_t> image = shoot({"--menu", "select"});
  ASSERT_FALSE(image.empty());
  // Outside the 800x600 layout (x below 200) the legacy screen is black.
  const uint8_t* margin = pixel(image, 100, 450);
  EXPECT_EQ(margin[0], 0);
  EXPECT_EQ(margin[1], 0);
  EXPECT_EQ(margin[2], 0);
  int painted = 0;
  for (int y = 0; y < 900; y += 10)
    for (int x = 200; x < 1400; x += 10) {
      const uint8_t* p = pixel(image, x, y);
      if (p[0] || p[1] || p[2]) ++painted;
    }
  EXPECT_GT(painted, 1000) << "the layout's art";
}

}  // namespace
}  // namespace ve
