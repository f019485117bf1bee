#pragma once
// A hub over a small in-memory rule set, with or without a logged-in client of the loopback
// test service.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "gamedata/character_json.hpp"
#include "net/server_api.hpp"
#include "tests/net/service_test_helpers.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_service.hpp"
#include "ui/hub/hub.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve::test {

inline SkillTableEntry skillEntry(uint32_t id, const char* name) {
  SkillTableEntry entry;
  entry.id = id;
  entry.name = name;
  return entry;
}

inline RunSkillDef runSkill(uint32_t id) {
  RunSkillDef skill;
  skill.id = id;
  return skill;
}

inline ItemDef testItem(uint32_t wcid, const char* name, EquipSlot slot, int32_t armor = 0, int32_t damage = 0) {
  ItemDef item;
  item.wcid = wcid;
  item.name = name;
  item.slot = slot;
  item.armorLevel = armor;
  item.damage = damage;
  return item;
}

struct HubFixture {
  HubFixture() {
    rules.items = {testItem(100, "Wand", EquipSlot::Weapon, 0, 4), testItem(101, "Cap", EquipSlot::Head, 20),
                   testItem(102, "Staff", EquipSlot::Weapon, 0, 9), testItem(103, "Ring", EquipSlot::Ring)};
    skills.resize(3);
    skills[0] = skillEntry(6, "Melee Defense");
    skills[1] = skillEntry(34, "War Magic");
    skills[2] = skillEntry(12, "Run");
    Heritage heritage;
    heritage.name = "Aluvian";
    heritage.genderNames = {"Male", "Female"};
    heritage.genderSetups = {0x02000010, 0};
    heritage.defaultSetupId = 0x02000020;
    HeritageTemplate mage;
    mage.name = "War Mage";
    mage.strength = 10;
    mage.endurance = 20;
    mage.coordination = 30;
    mage.quickness = 40;
    mage.focus = 50;
    mage.self = 60;
    mage.specializedSkills = {34};
    mage.trainedSkills = {6};
    heritage.templates = {mage};
    heritages = {heritage};
    data.config = &config;
    data.rules = &rules;
    data.heritages = &heritages;
    data.skills = &skills;
    data.roster = &roster;
    data.snapshotsFolder = folder / "snapshots";
    data.offlineBots = &bots;
    data.ui = &ui;
    data.apiSlot = &apiInUse;
  }

  // Online: a client logged in as "ann".
  void goOnline() {
    service = std::make_unique<TestService>();
    accountId = service->addAccount("ann", "password1");
    const ServerConfig config = configFor(*service);
    api = std::make_unique<ServerApi>(config, folder / "save", trustingTransport(config, *service));
    std::string password = "password1";
    bool done = false;
    api->login("ann", password, false, [&](const ApiReply&) { done = true; });
    EXPECT_TRUE(pumpUntil(*api, [&] { return done; }));
    EXPECT_TRUE(api->hasToken());
    apiInUse = api.get();
    service->clearRequests();
  }

  // Waits until every counted request has its reply.
  void settle() {
    ASSERT_TRUE(pumpUntil(*api, [&] { return hub.pending == 0; }));
  }

  // A character made on the service (not yet in the roster).
  CharacterRecord serviceCharacter(const std::string& name) {
    CharacterRecord made;
    bool done = false;
    api->enqueue(
        "POST", "/v1/characters", nlohmann::json{{"name", name}, {"heritage", "Aluvian"}, {"class", "War Mage"}}.dump(),
        [&](const ApiReply& reply) {
          EXPECT_TRUE(parseCharacterRecord(reply.body, made));
          done = true;
        },
        true);
    EXPECT_TRUE(pumpUntil(*api, [&] { return done; }));
    service->clearRequests();
    return made;
  }

  // A client whose every request fails at once, for drawing the online hub.
  void goOnlineUnreachable() {
    api = std::make_unique<ServerApi>(ServerConfig{}, folder / "save", test::refusingTransport());
    apiInUse = api.get();
  }

  // Drawing: one hub frame in the headless harness; its action.
  HubAction drawFrame() {
    HubAction action = HubAction::Nothing;
    harness.frame([&] { action = hub.draw(data); });
    return action;
  }
  // Clicks the drawn label (two frames); the actions of both frames, the last that asked for one.
  HubAction clickText(std::string_view label, int skip = 0) {
    const auto at = textCentre(harness.lists(), label, skip);
    EXPECT_TRUE(at) << "not drawn: " << label;
    if (!at) return HubAction::Nothing;
    HubAction action = HubAction::Nothing;
    harness.click(*at, [&] {
      const HubAction a = hub.draw(data);
      if (a != HubAction::Nothing) action = a;
    });
    return action;
  }
  std::string text() const { return drawnText(harness.lists()); }

  std::vector<std::string> targets() const {
    std::vector<std::string> list;
    for (const auto& r : service->requests()) list.push_back(r.method + " " + r.target);
    return list;
  }

  ImGuiHarness harness;
  UiContext ui;
  TempFolder folder;
  GameConfig config;
  ProgressionRules rules;
  std::vector<SkillTableEntry> skills;
  std::vector<Heritage> heritages;
  std::vector<CharacterRecord> roster;
  std::vector<CloneSnapshot> bots;
  HubData data;
  Hub hub;
  std::unique_ptr<TestService> service;
  std::unique_ptr<ServerApi> api;
  ServerApi* apiInUse = nullptr;  // the slot the hub reads its client from
  int64_t accountId = 0;
};

}  // namespace ve::test
