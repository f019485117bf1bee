// The changes the sheet's tabs make to a character: applied locally at once, then posted with
// Hub::act. Each checks again that the change still applies, so a stale click does nothing, and
// keeps the record the service confirmed, for a change it does not take.
#include <filesystem>
#include <system_error>

#include "gamedata/build_export.hpp"
#include "gamedata/character_build.hpp"
#include "platform/file_io.hpp"
#include "ui/hub/hub.hpp"
#include "ui/hub/hub_texts.hpp"
#include "ui/hub/shop_rules.hpp"

namespace ve {

// Each change first rejects a stale or impossible click and returns false, leaving the record
// untouched; only then does it change the record and post the change. Here that means an index
// outside the attribute table, an attribute already unlocked, or no attribute token left.
bool Hub::unlockAttribute(HubData& data, CharacterRecord& character, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kAttributeCount)) return false;
  const size_t i = static_cast<size_t>(index);
  if (character.attributeUnlocked[i] != 0 || character.attributeTokens <= 0) return false;
  // Called before any field changes, so it sees the record as it stood before this click.
  keepConfirmed(data, character);
  character.attributeUnlocked[i] = 1;
  character.attributeTokens -= 1;
  act(data, character, "unlockAttribute", "attribute", index, std::string(kAttributeNames[i]) + " unlocked");
  return true;
}

bool Hub::unlockSkill(HubData& data, CharacterRecord& character, const SkillTableEntry& skill) {
  auto it = character.skills.find(skill.id);
  const int32_t cost = skillUnlockCost(character, skill.id, *data.rules);
  // The skills map holds 0 for a listed but locked skill, 1 once unlocked and 2 once specialized.
  // A skill missing from the map can never be unlocked. The cost comes from the character and the
  // rules, so with 3 tokens and a cost of 4 the click does nothing.
  if (it == character.skills.end() || it->second != 0 || character.skillTokens < cost) return false;
  keepConfirmed(data, character);
  character.skillTokens -= cost;
  it->second = 1;
  act(data, character, "unlockSkill", "skill", skill.id, skill.name + " unlocked");
  return true;
}

bool Hub::specializeSkill(HubData& data, CharacterRecord& character, const SkillTableEntry& skill) {
  auto it = character.skills.find(skill.id);
  const int32_t cost = data.rules->specializeCost;
  // Only an unlocked skill (1) can be specialized. It costs the flat rule cost, paid from its own
  // token pool rather than skill tokens.
  if (it == character.skills.end() || it->second != 1 || character.specTokens < cost) return false;
  keepConfirmed(data, character);
  character.specTokens -= cost;
  it->second = 2;
  act(data, character, "specializeSkill", "skill", skill.id, skill.name + " specialized");
  return true;
}

bool Hub::equipItem(HubData& data, CharacterRecord& character, const ItemDef& item) {
  const size_t slot = static_cast<size_t>(item.slot);
  // The new item replaces whatever the slot held. The replaced item stays in the collection.
  if (!character.collection.contains(item.wcid) || slot >= kEquipSlotCount) return false;
  keepConfirmed(data, character);
  character.equipped[slot] = item.wcid;
  act(data, character, "equip", "wcid", item.wcid, item.name + " equipped");
  return true;
}

bool Hub::unequipSlot(HubData& data, CharacterRecord& character, int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(kEquipSlotCount)) return false;
  // A reference into the record, so writing 0 below empties the slot itself.
  uint32_t& held = character.equipped[static_cast<size_t>(slot)];
  // An empty slot, or one holding an item the rules do not know, is left alone; the Items tab
  // shows such a slot as empty too.
  if (held == 0 || !data.rules->findItem(held)) return false;
  keepConfirmed(data, character);
  held = 0;
  // Posted with the slot index rather than an item id, and with no toast text.
  act(data, character, "unequip", "slot", slot, {});
  return true;
}

bool Hub::buyItem(HubData& data, CharacterRecord& character, const ItemDef& item) {
  const int32_t price = item.price(*data.rules);
  // A second copy is never bought. Pyreals exactly equal to the price are enough and leave 0.
  if (character.collection.contains(item.wcid) || character.pyreals < price) return false;
  keepConfirmed(data, character);
  character.pyreals -= price;
  character.collection.insert(item.wcid);
  act(data, character, "buy", "wcid", item.wcid, "Bought " + item.name);
  return true;
}

bool Hub::tinkerItem(HubData& data, CharacterRecord& character, const ItemDef& item) {
  if (!character.collection.contains(item.wcid) || !data.rules->findItem(item.wcid)) return false;
  const int32_t level = itemLevel(character, item.wcid);
  const int32_t cost = tinkerCost(*data.rules, level);
  // A negative cost from tinkerCost is refused, so the item is not raised past the last level the
  // rules price. At level 2 with enough pyreals, the item becomes +3.
  if (cost < 0 || character.pyreals < cost) return false;
  keepConfirmed(data, character);
  character.pyreals -= cost;
  character.itemLevels[item.wcid] = level + 1;
  act(data, character, "tinker", "wcid", item.wcid, "Tinkered " + item.name + " to +" + std::to_string(level + 1));
  return true;
}

void Hub::exportSnapshot(HubData& data, const CharacterRecord& character) {
  std::error_code ignored;
  // A failure here is not reported on its own; it shows up as the write failing and the "Could not
  // write" toast.
  std::filesystem::create_directories(data.snapshotsFolder, ignored);
  const std::filesystem::path path = data.snapshotsFolder / snapshotFileName(character);
  // A FIFO in the file's place that nobody reads fails at once instead of freezing the game.
  if (writeWholeFile(path, exportCharacterJson(character, *data.config, *data.rules)))
    showToast("Snapshot written to " + path.string());
  else
    showToast("Could not write snapshot");
}

void Hub::updatePitRefresh(HubData& data, const CharacterRecord& character, float dt, bool refreshClicked) {
  // Counted down every frame by the frame time, so after 30 seconds the list is requested again
  // even without a click.
  pitRefreshSeconds -= dt;
  const bool changed = character.id != pitListCharacterId_;
  // A click refreshes only when the service is there, but the timer running out or another
  // character being shown refreshes in any case. Each refresh restarts the 30-second wait.
  if ((data.api() && refreshClicked) || pitRefreshSeconds <= 0.0f || changed) {
    pitRefreshSeconds = 30.0f;
    // The old list belongs to another character, so it is marked as not received until a new reply
    // comes.
    if (changed) pitListReceived_ = false;
    requestPitList(data, character);
  }
}

CharacterRecord* Hub::selectedCharacter(const HubData& data) const {
  if (!data.roster || selected < 0 || selected >= static_cast<int32_t>(data.roster->size())) return nullptr;
  // A pointer into the roster vector, so it goes stale if the roster is resized.
  return &(*data.roster)[static_cast<size_t>(selected)];
}

// Matched by heritage name; the first heritage with that name wins. Null when there is no list or
// no match.
const Heritage* findHeritage(const HubData& data, const CharacterRecord& character) {
  if (!data.heritages) return nullptr;
  for (const Heritage& heritage : *data.heritages)
    if (heritage.name == character.heritage) return &heritage;
  return nullptr;
}

uint32_t Hub::previewSetupId(const HubData& data) const {
  // The create form previews its chosen heritage and gender. It falls back to the heritage's
  // default setup, then to kFallbackSetupId, when the chosen gender has no setup or is out of
  // range.
  if (mode == HubMode::Create) {
    if (!data.heritages || createHeritage < 0 || createHeritage >= static_cast<int32_t>(data.heritages->size()))
      return kFallbackSetupId;
    const Heritage& heritage = (*data.heritages)[static_cast<size_t>(createHeritage)];
    if (createGender >= 0 && createGender < static_cast<int32_t>(heritage.genderSetups.size()) &&
        heritage.genderSetups[static_cast<size_t>(createGender)] != 0)
      return heritage.genderSetups[static_cast<size_t>(createGender)];
    return heritage.defaultSetupId != 0 ? heritage.defaultSetupId : kFallbackSetupId;
  }
  const CharacterRecord* character = selectedCharacter(data);
  // With no selected character there is nothing to preview, so 0 is returned here rather than the
  // fallback.
  if (!character) return 0;
  const Heritage* heritage = findHeritage(data, *character);
  // Here a missing gender setup goes straight to kFallbackSetupId; the heritage's default setup is
  // used only in the create form.
  if (heritage && character->gender >= 0 && character->gender < static_cast<int32_t>(heritage->genderSetups.size())) {
    const uint32_t id = heritage->genderSetups[static_cast<size_t>(character->gender)];
    return id != 0 ? id : kFallbackSetupId;
  }
  return kFallbackSetupId;
}

void Hub::selectRow(int32_t index) {
  selected = index;
  mode = HubMode::Sheet;
}

void Hub::openCreateForm() {
  mode = HubMode::Create;
  // Only the name is cleared; heritage, gender and template stay as last chosen and are clamped
  // when the form is drawn.
  createName[0] = '\0';
}

}  // namespace ve
