#include "net/service_requests.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "gamedata/character_json.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/clone_snapshot_json.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"

namespace ve {
namespace {

using Json = nlohmann::json;
using test::TempFolder;
using test::TestService;

TEST(ServiceRequestsTest, CloneIdsAndInviteFlag) {
  EXPECT_EQ(cloneId(7, 42), "a7:42");
  EXPECT_EQ(cloneId(0, -3), "a0:-3");
  const std::pair<const char*, bool> cases[] = {
      {R"({"ok":true,"inviteRequired":false})", false},
      {R"({"inviteRequired": false})", true},
      {R"({"inviteRequired":true})", true},
      {R"({"ok":true})", true},
      {"", true},
  };
  for (auto [body, required] : cases) EXPECT_EQ(healthRequiresInvite(body), required) << body;
}

// Each request goes to the loopback service as a logged-in player would send it.
class ServiceRequestsWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    accountId = service.addAccount("ann", "pw");
    const ServerConfig config = test::configFor(service);
    api = std::make_unique<ServerApi>(config, folder.path(), test::trustingTransport(config, service));
    std::string password = "pw";
    bool done = false;
    api->login("ann", password, false, [&](const ApiReply&) { done = true; });
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
    ASSERT_TRUE(api->hasToken());
    service.clearRequests();
  }

  ApiReply send(const ServiceRequest& request) {
    ApiReply got;
    bool done = false;
    enqueueRequest(*api, request, [&](const ApiReply& reply) { got = reply, done = true; });
    EXPECT_TRUE(test::pumpUntil(*api, [&] { return done; }));
    return got;
  }

  // The wire form of the last request the service saw.
  void expectSent(const std::string& method, const std::string& target, const std::string& body) {
    const auto seen = service.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, method);
    EXPECT_EQ(seen.back().target, target);
    EXPECT_EQ(seen.back().body, body);
    EXPECT_EQ(seen.back().header("Content-Type"), "application/json");
    EXPECT_EQ(seen.back().header("Authorization").rfind("Bearer access-", 0), 0u);
  }

  int64_t createCharacter(const char* name) {
    const ApiReply reply = send(createCharacterRequest("Warrior", 1, "Aluvian", name));
    EXPECT_EQ(reply.status, 201) << reply.body;
    return Json::parse(reply.body)["id"].get<int64_t>();
  }

  TestService service;
  TempFolder folder;
  std::unique_ptr<ServerApi> api;
  int64_t accountId = 0;
};

TEST_F(ServiceRequestsWireTest, Characters) {
  ApiReply reply =
      send(createCharacterRequest("Warrior", 1, "Aluvian", "Tess", Json{{"hair", 2}, {"eyes", 1}}));
  expectSent(
      "POST", "/v1/characters",
      R"({"appearance":{"eyes":1,"hair":2},"class":"Warrior","gender":1,"heritage":"Aluvian","name":"Tess"})");
  EXPECT_EQ(reply.status, 201);
  const Json created = Json::parse(reply.body);
  EXPECT_EQ(created["name"], "Tess");
  const int64_t id = created["id"];

  reply = send(listCharactersRequest());
  expectSent("GET", "/v1/characters", "");
  EXPECT_EQ(Json::parse(reply.body)["characters"].size(), 1u);

  reply = send(deleteCharacterRequest(id));
  expectSent("DELETE", "/v1/characters/" + std::to_string(id), "");
  EXPECT_EQ(reply.status, 200);
  reply = send(deleteCharacterRequest(id));
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.error, "character not found");
}

TEST_F(ServiceRequestsWireTest, CharacterActions) {
  const int64_t id = createCharacter("Tess");
  const std::string path = "/v1/characters/" + std::to_string(id) + "/action";
  struct Case {
    const char* op;
    const char* key;
    int64_t value;
    const char* body;
    int status;
  };
  const Case cases[] = {
      {"unlockAttribute", "attribute", 2, R"({"attribute":2,"op":"unlockAttribute"})", 200},
      {"unlockSkill", "skill", 6, R"({"op":"unlockSkill","skill":6})", 200},
      {"specializeSkill", "skill", 6, R"({"op":"specializeSkill","skill":6})", 409},  // no tokens left
      {"buy", "wcid", 29262, R"({"op":"buy","wcid":29262})", 200},
      {"equip", "wcid", 29262, R"({"op":"equip","wcid":29262})", 200},
      {"tinker", "wcid", 29262, R"({"op":"tinker","wcid":29262})", 200},
      {"unequip", "slot", 0, R"({"op":"unequip","slot":0})", 200},
  };
  for (const Case& c : cases) {
    const ApiReply reply = send(characterActionRequest(id, c.op, c.key, c.value));
    expectSent("POST", path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.op << " " << reply.body;
  }
  // A refusal carries the service's current character, and its error text.
  const ApiReply refused = send(characterActionRequest(id, "unlockAttribute", "attribute", 3));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.error, "no attribute tokens");
  EXPECT_EQ(Json::parse(refused.body)["character"]["id"], id);
}

TEST_F(ServiceRequestsWireTest, RunAndPitResults) {
  const int64_t id = createCharacter("Tess");
  const std::string run =
      R"({"characterId":)" + std::to_string(id) +
      R"(,"seed":9,"seconds":301.5,"kills":40,"level":7,"victory":true,"bossKilled":true,)"
      R"("loot":{"attributeTokens":1,"specTokens":0,"items":[]},"build":{"schema":2},"pyrealsSpent":0})";
  ApiReply reply = send(postRunRequest(id, run));
  expectSent("POST", "/v1/characters/" + std::to_string(id) + "/run", run);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(Json::parse(reply.body)["stats"][0], 1);

  reply = send(pitResultRequest(id, "a9:3", true));
  expectSent("POST", "/v1/characters/" + std::to_string(id) + "/pit", R"({"opponent":"a9:3","won":true})");
  const Json pit = Json::parse(reply.body);
  EXPECT_EQ(pit["character"]["pit"][0], 1);
  EXPECT_TRUE(pit.contains("item"));
  EXPECT_EQ(pit["pyreals"], 50);
}

TEST_F(ServiceRequestsWireTest, ImportClonesAndGameSession) {
  const std::string legacy = R"({"id":0,"name":"Old Timer","heritage":"Sho","class":"Mage"})";
  ApiReply reply = send(importRequest({legacy, R"({"name":""})"}));
  expectSent("POST", "/v1/import", "{\"characters\":[" + legacy + R"(,{"name":""}]})");
  const Json imported = Json::parse(reply.body);
  EXPECT_EQ(imported["imported"].size(), 1u);
  EXPECT_EQ(imported["rejected"][0]["name"], "");
  EXPECT_EQ(imported["rejected"][0]["error"], "name required");

  reply = send(cloneListRequest(7, 42));
  expectSent("GET", "/v1/clones?limit=80&full=1&exclude=a7:42", "");
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(Json::parse(reply.body)["clones"].is_array());

  reply = send(gameSessionRequest());
  expectSent("POST", "/v1/game/session", "{}");
  const Json session = Json::parse(reply.body);
  EXPECT_EQ(session["key"].get<std::string>().size(), 64u);
  EXPECT_EQ(session["port"], 0);
  EXPECT_TRUE(session["session"].is_number_unsigned());
}

TEST_F(ServiceRequestsWireTest, HealthNeedsNoSession) {
  bool done = false;
  ApiReply got;
  api->health([&](const ApiReply& reply) { got = reply, done = true; });
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return done; }));
  EXPECT_FALSE(healthRequiresInvite(got.body));
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/v1/health");
  EXPECT_FALSE(seen[0].hasHeader("Authorization"));
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// A name, heritage or class the service sends is cut where the reply is read, at a whole
// character, so no toast or line drawn every frame carries a megabyte; the record stays whole
// otherwise and usable.
TEST_F(ServiceRequestsWireTest, LongNamesInRepliesAreCutWhenRead) {
  std::string huge = "A";
  while (huge.size() < (size_t{1} << 20)) huge += "\xc3\xa9";  // é: a cut at 64 bytes splits one
  const std::string cut = "A" + std::string(huge.begin() + 1, huge.begin() + 63);
  ASSERT_EQ(cut.size(), 63u);

  CharacterRecord character;
  character.id = 42;
  character.name = character.heritage = character.className = huge;
  const std::string characterJson = characterRecordToJson(character);
  CloneSnapshot clone;
  clone.id = "a9:3";
  clone.name = clone.heritage = clone.className = huge;
  const std::string cloneJson = cloneSnapshotToJson(clone);

  struct Case {
    ServiceRequest request;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {listCharactersRequest(), 200, R"({"characters":[)" + characterJson + "]}"},
      {createCharacterRequest("Warrior", 1, "Aluvian", "Tess"), 201, characterJson},
      {characterActionRequest(42, "buy", "wcid", 1), 409,
       R"({"error":"no","character":)" + characterJson + "}"},
      {postRunRequest(42, "{}"), 200, characterJson},
      {cloneListRequest(7, 42), 200, R"({"clones":[)" + cloneJson + "]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.method + " " + c.request.path);
    service.forceReply(c.request.method, c.request.path.substr(0, c.request.path.find('?')), c.status,
                       c.body);
    const ApiReply reply = send(c.request);
    EXPECT_EQ(reply.status, c.status);
    if (c.request.path.starts_with("/v1/clones")) {
      ASSERT_EQ(reply.clones.size(), 1u);
      const CloneSnapshot& read = reply.clones[0];
      EXPECT_EQ(read.id, "a9:3");
      EXPECT_TRUE(read.name == cut) << read.name.size() << " bytes";
      EXPECT_TRUE(read.heritage == cut) << read.heritage.size() << " bytes";
      EXPECT_TRUE(read.className == cut) << read.className.size() << " bytes";
    } else {
      ASSERT_EQ(reply.characters.size(), 1u);
      const CharacterRecord& read = reply.characters[0];
      EXPECT_EQ(read.id, 42);
      EXPECT_TRUE(read.name == cut) << read.name.size() << " bytes";
      EXPECT_TRUE(read.heritage == cut) << read.heritage.size() << " bytes";
      EXPECT_TRUE(read.className == cut) << read.className.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace ve
