#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/shell.hpp"
#include "gamedata/character_json.hpp"
#include "gamedata/legacy_save_read.hpp"
#include "net/server_api.hpp"
#include "net/server_config.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/game_characters.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

using nlohmann::json;

// A shell over in-memory tables; `connect` adds a logged-in client of the loopback service.
class ShellCharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.objects.saveFolder = folder.path();
    shell.objects.charScreens = &tables.data;
    bindHub();
    shell.charGen.reset(tables.data);
    shell.screen = Screen::Creation;
  }

  void bindHub() {
    shell.hubData.roster = &shell.roster;
    shell.hubData.api = api.get();
    shell.hubData.importLegacy = [this] { shell.importLegacyCharacters(); };
    shell.hubData.dismissImport = [this] { shell.dismissLegacyImport(); };
    shell.objects.serverApi = api.get();
  }

  void connect(test::TestServiceOptions options = {}) {
    service = std::make_unique<test::TestService>(std::move(options));
    service->addAccount("ayla", "secret-words");
    const ServerConfig config = test::configFor(*service);
    api = std::make_unique<ServerApi>(config, folder.path(), test::trustingTransport(config, *service));
    std::string password = "secret-words";
    bool loggedIn = false;
    api->login("ayla", password, false, [&](const ApiReply& reply) { loggedIn = reply.ok && reply.status == 200; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return loggedIn; }));
    bindHub();
  }

  // Pumps until no character request is in flight.
  void settle() {
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return shell.hub.pending == 0; }));
  }

  void name(const char* text) { std::strncpy(shell.charGen.name, text, sizeof shell.charGen.name - 1); }

  test::CharGenTables tables{2};
  test::TempFolder folder;
  std::unique_ptr<test::TestService> service;
  std::unique_ptr<ServerApi> api;
  Shell shell;
};

TEST_F(ShellCharactersTest, OfflineCreateAppendsSelectsAndShowsSelect) {
  name("Ayla");
  shell.charGen.templateIndex = 2;
  shell.createCharacter();
  ASSERT_EQ(shell.roster.size(), 1u);
  EXPECT_EQ(shell.roster[0].name, "Ayla");
  EXPECT_EQ(shell.roster[0].className, "Soldier");
  EXPECT_EQ(shell.roster[0].id, 1);
  EXPECT_EQ(shell.hub.selected, 0);
  EXPECT_EQ(shell.screen, Screen::Select);
  name("Bran");
  shell.createCharacter();
  EXPECT_EQ(shell.roster[1].id, 2);
  EXPECT_EQ(shell.hub.selected, 1);
}

TEST_F(ShellCharactersTest, AHeritageWithoutClassTemplatesMakesNoCharacter) {
  tables.heritages[1].templates.clear();
  name("Ayla");
  shell.charGen.heritageIndex = 1;
  shell.charGen.tab = 5;
  shell.createCharacter();
  EXPECT_TRUE(shell.roster.empty());
  EXPECT_EQ(shell.charGen.message, "This heritage has no profession. Please choose another heritage.");
  EXPECT_EQ(shell.screen, Screen::Creation);
  EXPECT_EQ(shell.charGen.tab, 5) << "the choices stay";
}

TEST_F(ShellCharactersTest, OfflineDeleteTable) {
  for (const char* who : {"Ayla", "Bran", "Cato"}) {
    name(who);
    shell.createCharacter();
  }
  shell.hub.selected = -1;
  shell.deleteCharacter();
  EXPECT_EQ(shell.roster.size(), 3u) << "no selection: nothing";
  shell.hub.selected = 3;
  shell.deleteCharacter();
  EXPECT_EQ(shell.roster.size(), 3u) << "a stale index: nothing";

  shell.hub.selected = 0;
  shell.deleteCharacter();
  ASSERT_EQ(shell.roster.size(), 2u);
  EXPECT_EQ(shell.roster[0].name, "Bran");
  EXPECT_EQ(shell.hub.selected, 0) << "one of several: the first is selected";

  // A new character never takes an id still in the roster.
  name("Dana");
  shell.createCharacter();
  EXPECT_NE(shell.roster[2].id, shell.roster[0].id);
  EXPECT_NE(shell.roster[2].id, shell.roster[1].id);

  shell.roster.resize(1);
  shell.hub.selected = 0;
  shell.deleteCharacter();
  EXPECT_TRUE(shell.roster.empty());
  EXPECT_EQ(shell.hub.selected, -1) << "the only one: no selection";
}

TEST_F(ShellCharactersTest, OnlineCreatePostsTheRequestAndResetsOnAcceptance) {
  connect();
  name("Ayla Stone");
  shell.charGen.heritageIndex = 1;
  shell.charGen.genderIndex = 1;
  shell.charGen.appearance.hair = 3;
  shell.charGen.tab = 5;
  shell.createCharacter();
  EXPECT_EQ(shell.hub.pending, 1);
  EXPECT_TRUE(shell.roster.empty()) << "nothing before the answer";
  settle();

  ASSERT_EQ(shell.roster.size(), 1u);
  EXPECT_EQ(shell.roster[0].name, "Ayla Stone");
  EXPECT_EQ(shell.hub.selected, 0);
  EXPECT_EQ(shell.hub.toast, "Welcome to Kyrnol, Ayla Stone.");
  EXPECT_FLOAT_EQ(shell.hub.toastSeconds, 5.0f);
  EXPECT_EQ(shell.screen, Screen::Select);
  EXPECT_EQ(shell.charGen.tab, 0) << "accepted: the creation state starts afresh";
  EXPECT_EQ(shell.charGen.nameText(), "");

  const std::vector<test::RecordedRequest> requests = service->requests();
  const auto sent = std::find_if(requests.begin(), requests.end(), [](const test::RecordedRequest& r) {
    return r.method == "POST" && r.target == "/v1/characters";
  });
  ASSERT_NE(sent, requests.end());
  const json body = json::parse(sent->body);
  EXPECT_EQ(body.at("name"), "Ayla Stone");
  EXPECT_EQ(body.at("heritage"), "Heritage 1");
  EXPECT_EQ(body.at("class"), "War Mage");
  EXPECT_EQ(body.at("gender"), 1);
  EXPECT_EQ(body.at("appearance").at("hair"), 3);
  EXPECT_TRUE(sent->hasHeader("Authorization"));
}

// The service applies the same creation rules as offline play: one choice, one character.
TEST_F(ShellCharactersTest, OnlineCreateGivesTheOfflineCharacter) {
  name("Ayla");
  shell.charGen.heritageIndex = 1;
  shell.charGen.templateIndex = 1;
  shell.charGen.genderIndex = 1;
  shell.charGen.appearance.hair = 3;
  shell.charGen.appearance.skinShade = 0.25f;
  const CharGenState choice = shell.charGen;
  shell.createCharacter();
  ASSERT_EQ(shell.roster.size(), 1u);
  CharacterRecord offline = shell.roster[0];

  test::TestServiceOptions byTheRules;
  byTheRules.makeCharacter = test::gameCharacterMaker(tables.heritages, tables.skills, tables.rules);
  connect(std::move(byTheRules));
  shell.roster.clear();
  shell.charGen = choice;
  shell.createCharacter();
  settle();
  ASSERT_EQ(shell.roster.size(), 1u) << shell.charGen.message;
  offline.id = shell.roster[0].id;
  EXPECT_EQ(characterRecordToJson(shell.roster[0]), characterRecordToJson(offline));
  EXPECT_EQ(shell.roster[0].className, "War Mage");
  EXPECT_EQ(shell.roster[0].attributeUnlocked, (std::array<uint8_t, 6>{1, 1, 0, 0, 0, 1}));
}

TEST_F(ShellCharactersTest, RefusedCreateShowsTheMessageOnTheSummary) {
  connect();
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  const Case cases[] = {{409, R"({"error":"That name is taken"})", "That name is taken"},
                        {201, "not a character", "The server refused the character"}};
  for (const Case& c : cases) {
    service->forceReply("POST", "/v1/characters", c.status, c.body);
    name("Ayla");
    shell.charGen.tab = 5;
    shell.createCharacter();
    settle();
    EXPECT_EQ(shell.charGen.message, c.message);
    EXPECT_EQ(shell.charGen.tab, 5) << "the choices stay";
    EXPECT_EQ(shell.charGen.nameText(), "Ayla");
    EXPECT_EQ(shell.screen, Screen::Creation);
    EXPECT_TRUE(shell.roster.empty());
  }
}

TEST_F(ShellCharactersTest, OnlineDeleteAsksTheServiceAndReloadsTheRoster) {
  connect();
  for (const char* who : {"Ayla", "Bran"}) {
    name(who);
    shell.createCharacter();
    settle();
  }
  ASSERT_EQ(shell.roster.size(), 2u);
  const int64_t doomed = shell.roster[0].id;
  shell.hub.selected = 0;
  shell.deleteCharacter();
  EXPECT_EQ(shell.roster.size(), 2u) << "untouched until the answer";
  settle();
  EXPECT_EQ(shell.hub.toast, "Character deleted");
  EXPECT_FLOAT_EQ(shell.hub.toastSeconds, 5.0f);
  EXPECT_EQ(service->characterJson(doomed), "");
  settle();  // the roster fetch
  ASSERT_EQ(shell.roster.size(), 1u);
  EXPECT_EQ(shell.roster[0].name, "Bran");

  service->forceReply("DELETE", "/v1/characters/" + std::to_string(shell.roster[0].id), 500,
                      R"({"error":"disk full"})");
  shell.hub.selected = 0;
  shell.deleteCharacter();
  settle();
  EXPECT_EQ(shell.hub.toast, "Delete failed: disk full");
  settle();
  EXPECT_EQ(shell.roster.size(), 1u);

  const size_t before = service->requests().size();
  shell.hub.selected = -1;
  shell.deleteCharacter();
  shell.hub.selected = 7;
  shell.deleteCharacter();
  EXPECT_EQ(shell.hub.pending, 0);
  EXPECT_EQ(service->requests().size(), before) << "no selection, stale index: no request";
}

TEST_F(ShellCharactersTest, ImportWithRefusedNamesWritesTheMarker) {
  connect();
  name("Ayla");
  shell.createCharacter();
  settle();
  shell.legacyCharacters.resize(3);
  shell.legacyCharacters[0].name = "Old Hand";
  shell.legacyCharacters[1].name = "Ayla";  // taken
  shell.legacyCharacters[2].name = "Veteran";
  shell.hubData.oldSaveCount = 3;
  shell.hubData.importLegacy();
  EXPECT_EQ(shell.hub.pending, 1);
  settle();
  EXPECT_EQ(shell.hub.toast, "Imported 2 characters, 1 refused (Ayla: name taken)");
  EXPECT_FLOAT_EQ(shell.hub.toastSeconds, 8.0f);
  EXPECT_EQ(shell.hubData.oldSaveCount, 0);

  std::ifstream marker(folder.path() / kLegacyImportMarker, std::ios::binary);
  ASSERT_TRUE(marker.good());
  std::stringstream text;
  text << marker.rdbuf();
  const std::string expectedHead = "imported into ayla on " + serverDisplayName(api->config()) + "\n";
  EXPECT_EQ(text.str().substr(0, expectedHead.size()), expectedHead);
  const json recorded = json::parse(text.str().substr(expectedHead.size()));
  EXPECT_EQ(recorded.at("imported").size(), 2u);
  EXPECT_EQ(text.str().back(), '\n');

  settle();  // the roster fetch brings the imported characters
  EXPECT_EQ(shell.roster.size(), 3u);
}

TEST_F(ShellCharactersTest, FailedImportKeepsTheOffer) {
  connect();
  shell.legacyCharacters.resize(1);
  shell.legacyCharacters[0].name = "Old Hand";
  shell.hubData.oldSaveCount = 1;
  service->forceReply("POST", "/v1/import", 503, R"({"error":"try later"})");
  shell.importLegacyCharacters();
  settle();
  EXPECT_EQ(shell.hub.toast, "Import failed: try later");
  EXPECT_EQ(shell.hubData.oldSaveCount, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker));

  service->forceReply("POST", "/v1/import", 200, R"({"imported":[9]})");
  shell.importLegacyCharacters();
  settle();
  EXPECT_EQ(shell.hub.toast, "Import finished");
  EXPECT_EQ(shell.hubData.oldSaveCount, 0) << "answered: the offer goes";
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker)) << "not read: no marker";
}

TEST_F(ShellCharactersTest, ImportAndDismissOffline) {
  shell.legacyCharacters.resize(1);
  shell.hubData.oldSaveCount = 1;
  shell.importLegacyCharacters();
  EXPECT_EQ(shell.hub.pending, 0);
  EXPECT_EQ(shell.hubData.oldSaveCount, 1);
  shell.hubData.dismissImport();
  EXPECT_EQ(shell.hubData.oldSaveCount, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kLegacyImportMarker));
}

}  // namespace
}  // namespace ve
