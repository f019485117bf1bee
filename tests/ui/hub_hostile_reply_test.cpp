// Service replies built to hurt the client: nested far deeper than any real one, or holding
// millions of values. Each is refused on the client's worker with a clear message, and the hub
// keeps what it had.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

class HubHostileReplyTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override { goOnline(); }
};

std::string nestedCharacterList(size_t depth) {
  return R"({"characters":[)" + std::string(depth, '[') + std::string(depth, ']') + "]}";
}

TEST_F(HubHostileReplyTest, ADeeplyNestedOrHugeCharacterListIsRefusedAndTheRosterStays) {
  const CharacterRecord ann = serviceCharacter("Ann");
  hub.resync(data);
  settle();
  ASSERT_EQ(roster.size(), 1u);

  const std::string valid = characterRecordToJson(ann);
  struct Case {
    std::string body;
    std::string refusal;
  } cases[] = {
      // The list itself nested 100,000 deep: once a stack overflow in the roster's copy.
      {nestedCharacterList(100000), "nested deeper than 64 levels"},
      // The nesting inside an unknown member of an otherwise valid character.
      {R"({"characters":[)" + valid.substr(0, valid.size() - 1) + R"(,"extra":)" + std::string(100000, '[') +
           std::string(100000, ']') + "}]}",
       "nested deeper than 64 levels"},
      // One character holding 100,000 extra members: few values, but reading it in the
      // record's insertion order took seconds on the main thread.
      {[&] {
         std::string list = R"({"characters":[)" + valid.substr(0, valid.size() - 1);
         for (int i = 0; i < 100000; ++i) list += ",\"x" + std::to_string(i) + "\":0";
         return list + "}]}";
       }(),
       "more than 2048 members in one object"},
      // Millions of empty objects: seconds of parsing and copying on the main thread.
      {[] {
         std::string list = R"({"characters":[)";
         for (int i = 0; i < 1000000; ++i) list += i ? ",{}" : "{}";
         return list + "]}";
       }(),
       "more than 250000 values"},
  };
  for (const Case& c : cases) {
    hub.toast.clear();
    service->forceReply("GET", "/v1/characters", 200, c.body);
    hub.resync(data);
    settle();
    EXPECT_EQ(hub.toast, "Could not load characters: GET /v1/characters: the service's reply was refused (" +
                             c.refusal + "); the service or something between it and the game is broken");
    ASSERT_EQ(roster.size(), 1u) << c.refusal;
    EXPECT_EQ(roster[0].name, "Ann");
  }
  // Depth 60 is within the bound: a reply taken, whose one element is no character.
  hub.toast.clear();
  service->forceReply("GET", "/v1/characters", 200, nestedCharacterList(60));
  hub.resync(data);
  settle();
  EXPECT_EQ(hub.toast, "Could not read the character list from the server");
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].name, "Ann");
}

// A refused reply is an answer, not an outage: the action's toast says what was refused.
TEST_F(HubHostileReplyTest, ARefusedActionReplyIsNamedNotTakenForAnOutage) {
  hub.resync(data);
  settle();
  roster = {serviceCharacter("Ann")};
  hub.selected = 0;
  const std::string path = "/v1/characters/" + std::to_string(roster[0].id) + "/action";
  service->forceReply("POST", path, 200, nestedCharacterList(100));
  hub.act(data, roster[0], "equip", "wcid", 100, "Wand equipped");
  settle();
  EXPECT_EQ(hub.toast, "POST " + path +
                           ": the service's reply was refused (nested deeper than 64 levels); the service or "
                           "something between it and the game is broken");
}

}  // namespace
}  // namespace ve
